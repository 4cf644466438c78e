/*
 * Generates mail messages from one 64-bit Mersenne Twister: every random choice, from a word's
 * rank to an attachment's bytes, is drawn from m_rng in program order. Text comes from a
 * vocabulary ranked by Zipf weights (word, sentence, paragraphText, latinText) or from a list of
 * Han characters (cjkText). message() picks a charset, subject, sender, date and MIME shape, then
 * hands the text to encodedSubject, bodyPart and attachmentPart for encoding. The generator and
 * the remembered subjects persist between calls, so a message's bytes depend on every earlier call
 * on the same object: the same corpus comes back only when the same seed makes the same sequence
 * of calls. Markers are placed by carries() from i alone, so their counts stay known whatever the
 * generator draws.
 */
#include "RealisticMail.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTextCodec>
#include <algorithm>

namespace {
// Syllables of the made-up vocabulary; none holds a 'q' or 'z', so no made-up word equals a marker.
const char* kSyllables[] = {"ba", "be", "bi", "bo", "ca", "ce", "co", "da", "de", "di", "do", "fa", "fe", "fi", "ga",
                            "ge", "go", "ha", "he", "hi", "ja", "ka", "ke", "ki", "la", "le", "li", "lo", "ma", "me",
                            "mi", "mo", "na", "ne", "ni", "no", "pa", "pe", "pi", "po", "ra", "re", "ri", "ro", "sa",
                            "se", "si", "so", "ta", "te", "ti", "to", "va", "ve", "vi", "wa", "we", "ya", "yo", "ment",
                            "tion", "ing", "er", "est", "al", "ous", "ship", "ness"};
// Real words that take the first, and so the most frequent, ranks of the vocabulary.
const char* kCommon[] = {"the", "and", "for", "with", "this", "that", "have", "from", "will", "your", "meeting", "invoice",
                         "project", "report", "budget", "travel", "schedule", "review", "release", "customer",
                         "contract", "update", "weekly", "summary", "design", "server", "order", "payment",
                         "question", "team", "plan", "draft", "offer", "shipment", "ticket", "agenda", "please",
                         "thanks", "regards", "attached", "tomorrow", "deadline", "results", "proposal"};
// Accented words that latinText mixes into the text of iso-8859-1 messages.
const char* kLatin[] = {"café", "crème", "naïve", "façade", "Müller", "Größe", "señor", "déjà", "élève", "Ångström",
                        "résumé", "über", "fiancée", "São", "Zürich", "piñata", "garçon", "Œuvre"};
// Common Chinese characters (all in GB2312).
const char* kHan = "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面"
                   "而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把"
                   "性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质"
                   "气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活"
                   "设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则"
                   "任取据处队南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交受联什认六共权收证改清己美"
                   "再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议声报斗完类八离华名确才科张信马节话米整空元"
                   "况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布复容儿须际商非验连断深难近矿千周委"
                   "素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标写存候毛亲快效斯院查江"
                   "型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严";
// Sender names: the first and last word of a name make its address, and a name with a non-ASCII
// character goes into From as an encoded word.
const char* kNames[] = {"Alice Smith", "Bob Jones", "Carol White", "Dan Brown", "Eve Black", "Frank Green", "Grace Hall",
                        "Henry King", "Ivy Lee", "Jack Moore", "Kate Young", "Liam Scott", "Wang Wei", "Li Na",
                        "Zhang Min", "José García", "Renée Dubois", "Jürgen Weiß", "Søren Olsen", "Chen Jie"};

// The C locale keeps day and month names in English whatever the machine's locale, and the time is
// turned to UTC first so the fixed +0000 zone is right.
QString rfcDate(const QDateTime& t)
{
    return QLocale::c().toString(t.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")) + QStringLiteral(" +0000");
}

// Cuts data into lines of width bytes, each ended by CRLF, the last one shorter; empty data gives
// an empty result. The reserve counts two bytes per full line plus two for the last.
QByteArray wrapped(const QByteArray& data, int width = 76)
{
    QByteArray out;
    out.reserve(data.size() + data.size() / width * 2 + 2);
    for (int k = 0; k < data.size(); k += width)
        out += data.mid(k, width) + "\r\n";
    return out;
}

// Quoted-printable encoding that keeps each CRLF pair as a hard line break and starts the column
// count again after it; a lone '\r' is escaped like any other control byte.
QByteArray quotedPrintable(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size() * 3 / 2);
    int col = 0;
    for (int i = 0; i < in.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') {
            out += "\r\n";
            ++i;
            col = 0;
            continue;
        }
        QByteArray piece;
        // Printable ASCII other than '=' goes as is; a space is literal only when a byte other
        // than '\r' follows, so a space at the end of the input or before a line break becomes
        // =20. Everything else becomes '=' and two upper-case hex digits: a tab (9) becomes =09,
        // byte 0xE9 becomes =E9.
        if ((c >= 33 && c <= 126 && c != '=') || (c == ' ' && i + 1 < in.size() && in[i + 1] != '\r'))
            piece = QByteArray(1, char(c));
        else
            piece = "=" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        // A soft break ("=" and CRLF) comes before any piece that would take the line past 75
        // columns, so no encoded line is longer than 76 with its '=', and an =XX escape is never
        // split.
        if (col + piece.size() > 75) {
            out += "=\r\n";
            col = 0;
        }
        out += piece;
        col += piece.size();
    }
    return out;
}
}

QString RealisticMail::cjkMarker()
{
    return QStringLiteral("销售额");
}

RealisticMail::RealisticMail(quint64 seed)
    : m_rng(seed)
{
    // A vocabulary of common words and made-up ones, used with Zipf's law as real text is.
    for (const char* w : kCommon)
        m_vocabulary << QString::fromLatin1(w);
    const int syllables = int(sizeof(kSyllables) / sizeof(*kSyllables));
    // Made-up words of two to four syllables fill the vocabulary up to 30000 entries; a word drawn
    // twice is kept twice, each copy with its own rank.
    while (m_vocabulary.size() < 30000) {
        QString w;
        const int parts = 2 + bounded(3);
        for (int p = 0; p < parts; ++p)
            w += QString::fromLatin1(kSyllables[bounded(syllables)]);
        m_vocabulary << w;
    }
    double sum = 0;
    m_cumulative.reserve(m_vocabulary.size());
    // Entry k holds the sum of 1/1 through 1/(k+1), rank k weighing 1/(k+1): 1, 1.5, about 1.833
    // for the first three. The total is about 10.9, so the top word is about 9% of all words
    // drawn.
    for (int k = 0; k < m_vocabulary.size(); ++k) {
        sum += 1.0 / (k + 1);
        m_cumulative << sum;
    }
}

// Draws x uniformly below the total weight and takes the first rank whose running sum reaches it:
// x = 1.2 passes 1 and stops at 1.5, giving rank 1. The min keeps the index inside the vocabulary.
QString RealisticMail::word()
{
    const double x = unit() * m_cumulative.last();
    const int k = int(std::lower_bound(m_cumulative.cbegin(), m_cumulative.cend(), x) - m_cumulative.cbegin());
    return m_vocabulary[std::min(k, m_vocabulary.size() - 1)];
}

// Joins the drawn words with spaces, capitalizes the first letter and ends with a period; zero
// words give just ".".
QString RealisticMail::sentence(int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << word();
    QString s = out.join(QLatin1Char(' '));
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s + QLatin1Char('.');
}

// Adds paragraphs of a few sentences, each ended by a blank line, until the length in UTF-16
// characters reaches bytes; the last paragraph can take it well past that.
QString RealisticMail::paragraphText(int bytes)
{
    QString out;
    while (out.size() < bytes) {
        QString line;
        for (int s = 0; s < 2 + bounded(4); ++s)
            line += sentence(6 + bounded(14)) + QLatin1Char(' ');
        out += line.trimmed() + QStringLiteral("\r\n\r\n");
    }
    return out;
}

// Draws Han characters, with a full-width comma after every 23rd and a full-width stop and CRLF
// after every 70th; a final stop and CRLF always close it. For chars = 70, commas follow the 23rd,
// 46th and 69th characters and two stops end the text.
QString RealisticMail::cjkText(int chars)
{
    const QString han = QString::fromUtf8(kHan);
    QString out;
    // Room for the punctuation on top of the characters.
    out.reserve(chars + chars / 20);
    for (int i = 0; i < chars; ++i) {
        out += han[bounded(han.size())];
        if (i % 23 == 22)
            out += QStringLiteral("，");
        if (i % 70 == 69)
            out += QStringLiteral("。\r\n");
    }
    return out + QStringLiteral("。\r\n");
}

// Lines of twelve words, each one an accented word with chance 1 in 4 and a vocabulary word
// otherwise, ended by a period and CRLF; lines are added until the length reaches bytes.
QString RealisticMail::latinText(int bytes)
{
    QString out;
    const int n = int(sizeof(kLatin) / sizeof(*kLatin));
    while (out.size() < bytes) {
        QStringList line;
        for (int k = 0; k < 12; ++k)
            line << (bounded(4) == 0 ? QString::fromUtf8(kLatin[bounded(n)]) : word());
        out += line.join(QLatin1Char(' ')) + QStringLiteral(".\r\n");
    }
    return out;
}

// All-ASCII subjects stay as they are two times in three; the rest, and every subject with a
// non-ASCII character, become one RFC 2047 encoded word, base64 or Q with even odds. A us-ascii
// charset is replaced by utf-8 for both the encoding and the label.
QByteArray RealisticMail::encodedSubject(const QString& subject, const QByteArray& charset)
{
    bool ascii = true;
    for (QChar c : subject)
        ascii = ascii && c.unicode() < 128;
    if (ascii && bounded(3) != 0)
        return subject.toLatin1();
    QTextCodec* codec = QTextCodec::codecForName(charset == "us-ascii" ? QByteArray("utf-8") : charset);
    const QByteArray bytes = codec->fromUnicode(subject);
    const QByteArray cs = charset == "us-ascii" ? QByteArray("utf-8") : charset;
    if (bounded(2) == 0)
        return "=?" + cs + "?B?" + bytes.toBase64() + "?=";
    // Q encoding: a space becomes '_', and '=', '?' and '_' are escaped along with every
    // non-printable byte, as they carry meaning inside an encoded word; "a b?" becomes "a_b=3F".
    QByteArray q;
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ')
            q += '_';
        else if (c >= 33 && c <= 126 && c != '=' && c != '?' && c != '_')
            q += char(c);
        else
            q += "=" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
    }
    return "=?" + cs + "?Q?" + q + "?=";
}

// Encodes text in charset (us-ascii through the latin-1 codec), then picks the transfer encoding:
// base64 wrapped at 76 when asked, raw 7bit for us-ascii, quoted-printable otherwise. The part
// ends with its body; multipart callers add the CRLF before the next boundary.
QByteArray RealisticMail::bodyPart(const QString& text, const QByteArray& type, const QByteArray& charset, bool base64)
{
    QTextCodec* codec = QTextCodec::codecForName(charset == "us-ascii" ? QByteArray("latin1") : charset);
    const QByteArray bytes = codec->fromUnicode(text);
    QByteArray part = "Content-Type: " + type + "; charset=" + charset + "\r\n";
    if (base64)
        return part + "Content-Transfer-Encoding: base64\r\n\r\n" + wrapped(bytes.toBase64());
    if (charset == "us-ascii")
        return part + "Content-Transfer-Encoding: 7bit\r\n\r\n" + bytes;
    return part + "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + quotedPrintable(bytes);
}

QByteArray RealisticMail::attachmentPart(int i)
{
    static const char* kinds[][2] = {{"application/pdf", "pdf"},
                                     {"image/jpeg", "jpg"},
                                     {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
                                     {"application/zip", "zip"},
                                     {"image/png", "png"}};
    // One of the five kinds, each equally likely, gives both the content type and the file
    // extension.
    const int kind = bounded(5);
    // Sizes spread as real attachments do: many small ones, a few large.
    const int size = int(4096 + 90000 * unit() * unit());
    // Sizes run from 4096 up to below 94096: draws of 0.5 and 0.5 give 4096 + 22500 = 26596 bytes.
    // The bytes come from one 64-bit draw per 8, lowest byte first, the last draw cut short when
    // size is not a multiple of 8.
    QByteArray data(size, Qt::Uninitialized);
    for (int k = 0; k < size; k += 8) {
        const quint64 v = m_rng();
        for (int b = 0; b < 8 && k + b < size; ++b)
            data[k + b] = char(v >> (8 * b));
    }
    // A vocabulary word, the message number and the kind's extension, such as "report-12.pdf"; the
    // same encoded value goes into both name= and filename=.
    const QString name = word() + QLatin1Char('-') + QString::number(i) + QLatin1Char('.')
        + QString::fromLatin1(kinds[kind][1]);
    QByteArray encodedName = name.toUtf8();
    if (bounded(4) == 0)   // a Chinese file name as an RFC 2047 word
        encodedName = "=?utf-8?B?" + (QStringLiteral("报告") + name).toUtf8().toBase64() + "?=";
    QByteArray part = "Content-Type: " + QByteArray(kinds[kind][0]) + "; name=\"" + encodedName + "\"\r\n";
    part += "Content-Disposition: attachment; filename=\"" + encodedName + "\"\r\n";
    part += "Content-Transfer-Encoding: base64\r\n\r\n" + wrapped(data.toBase64());
    return part;
}

QByteArray RealisticMail::message(int i)
{
    // Character set of the text: mostly utf-8, then us-ascii, latin-1 and the two Chinese sets.
    static const char* charsets[] = {"utf-8", "utf-8", "utf-8", "us-ascii", "us-ascii", "iso-8859-1", "gbk", "gb2312"};
    // utf-8 has 3 chances in 8, us-ascii 2, each of the others 1. Chinese bodies are base64 two
    // times in three, all others one time in three.
    const QByteArray charset = charsets[bounded(8)];
    const bool chinese = charset == "gbk" || charset == "gb2312";
    const bool base64 = chinese ? bounded(3) != 0 : bounded(3) == 0;

    // Subject: new, or a reply to an earlier one (threads).
    QString subject;
    // A reply needs at least one remembered subject, then comes one time in three.
    const bool reply = !m_subjects.isEmpty() && bounded(3) == 0;
    // A reply copies a remembered subject behind "Re: "; a new Chinese subject is 12 to 17
    // characters of Han text with its line breaks taken out; any other new subject is a 3 to 8
    // word sentence without its period.
    if (reply)
        subject = QStringLiteral("Re: ") + m_subjects[bounded(m_subjects.size())];
    else if (chinese)
        subject = cjkText(6 + bounded(10)).left(12 + bounded(6)).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    else
        subject = sentence(3 + bounded(6)).chopped(1);
    // Up to 2000 new subjects are kept in order; after that each new one overwrites a random slot,
    // so replies draw from a bounded pool that keeps changing.
    if (!reply) {
        if (m_subjects.size() < 2000)
            m_subjects << subject;
        else
            m_subjects[bounded(2000)] = subject;
    }
    // The marker is not kept for replies: its count stays known.
    if (carries(i, 1000, 7))
        subject += QLatin1Char(' ') + subjectMarker();

    // Text: 1 to 12 KB, in the message's language.
    const int textBytes = 1000 + int(11000 * unit() * unit() * 1.6);
    // Chinese messages mix Han text of textBytes / 3 characters with vocabulary text of textBytes
    // / 4; latin-1 messages get accented text; the others get vocabulary text, which is all ASCII
    // and so fits us-ascii.
    QString text = chinese ? cjkText(textBytes / 3) + paragraphText(textBytes / 4)
                           : charset == "iso-8859-1" ? latinText(textBytes) : paragraphText(textBytes);
    // Each marker goes on a line of its own; the body marker lands in i = 3, 1000, 1997 and so on,
    // matching bodyHits.
    if (carries(i, 997, 3))
        text += QStringLiteral("The secret word is %1 today.\r\n").arg(bodyMarker());
    if (carries(i, 503, 13))
        text += QStringLiteral("本季度%1增长明显。\r\n").arg(cjkMarker());
    if (carries(i, 211, 17))
        text += QStringLiteral("Adresse: %1 12.\r\n").arg(accentMarker());
    const bool cjkBody = chinese || carries(i, 503, 13);
    // The text's charset moves to utf-8 when the chosen one cannot hold a marker the text now
    // carries: us-ascii holds neither ß nor Han, latin-1 holds no Han.
    QByteArray textCharset = charset;
    if (charset == "us-ascii" && (carries(i, 211, 17) || cjkBody))
        textCharset = "utf-8";
    if (charset == "iso-8859-1" && cjkBody)
        textCharset = "utf-8";
    if (chinese && carries(i, 211, 17))   // the Chinese sets have no ß
        textCharset = "utf-8";

    const QString name = QString::fromUtf8(kNames[bounded(int(sizeof(kNames) / sizeof(*kNames)))]);
    const QString address = carries(i, 1009, 11) ? senderMarker()
                                                 : name.section(QLatin1Char(' '), 0, 0).toLower()
            + QLatin1Char('.') + name.section(QLatin1Char(' '), -1).toLower() + QStringLiteral("@example.com");
    // Message i falls in its own 900-second slot, so dates rise strictly with i: message 4 lies
    // 3600 to 4499 seconds after the start.
    const QDateTime date = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(i) * 900 + bounded(900));

    QByteArray h;
    bool asciiName = true;
    for (QChar c : name)
        asciiName = asciiName && c.unicode() < 128;
    // A name with a non-ASCII character goes into From as a base64 UTF-8 encoded word.
    h += "From: " + (asciiName ? name.toUtf8() : "=?utf-8?B?" + name.toUtf8().toBase64() + "?=") + " <"
        + address.toLatin1() + ">\r\n";
    h += "To: me@example.com\r\n";
    if (bounded(5) == 0)
        h += "Cc: team@example.com, " + word().toLatin1() + "@example.net\r\n";
    // Chinese messages encode their subject in their own charset, all others in utf-8.
    h += "Subject: " + encodedSubject(subject, chinese ? charset : QByteArray("utf-8")) + "\r\n";
    h += "Date: " + rfcDate(date).toLatin1() + "\r\n";
    h += "Message-ID: <gen-" + QByteArray::number(i) + "@example.com>\r\n";
    // The parent is any earlier message number, drawn apart from the subject copied above.
    if (reply && i > 0) {
        const QByteArray parent = "<gen-" + QByteArray::number(bounded(i)) + "@example.com>";
        h += "In-Reply-To: " + parent + "\r\nReferences: " + parent + "\r\n";
    }
    h += "MIME-Version: 1.0\r\n";

    // Kind: 40% plain, 30% alternative, 10% HTML only, 20% with attachments.
    const int kind = bounded(10);
    // Escapes the text for HTML, turns each blank line into a paragraph break and adds a signature
    // with the sender's name; each call builds it again from text.
    auto html = [&]() {
        QString body = text.toHtmlEscaped();
        body.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("</p>\r\n<p>"));
        return QStringLiteral("<html><head><style>p{font-family:Arial;margin:0 0 8px}</style></head><body><p>")
            + body + QStringLiteral("</p><div class=\"sig\">--<br>") + name.toHtmlEscaped()
            + QStringLiteral("</div></body></html>\r\n");
    };
    if (kind < 4)
        return h + bodyPart(text, "text/plain", textCharset, base64);
    // Both alternatives carry the same charset and transfer encoding, and the boundary carries i.
    if (kind < 7) {
        return h + "Content-Type: multipart/alternative; boundary=\"alt-" + QByteArray::number(i) + "\"\r\n\r\n--alt-"
            + QByteArray::number(i) + "\r\n" + bodyPart(text, "text/plain", textCharset, base64) + "\r\n--alt-"
            + QByteArray::number(i) + "\r\n" + bodyPart(html(), "text/html", textCharset, base64) + "\r\n--alt-"
            + QByteArray::number(i) + "--\r\n";
    }
    if (kind < 8)
        return h + bodyPart(html(), "text/html", textCharset, base64);
    QByteArray m = h + "Content-Type: multipart/mixed; boundary=\"mix-" + QByteArray::number(i) + "\"\r\n\r\n--mix-"
        + QByteArray::number(i) + "\r\n" + bodyPart(text, "text/plain", textCharset, base64);
    // One attachment, or two with chance 1 in 4, each drawn afresh by attachmentPart.
    const int attachments = 1 + (bounded(4) == 0);
    for (int a = 0; a < attachments; ++a)
        m += "\r\n--mix-" + QByteArray::number(i) + "\r\n" + attachmentPart(i);
    return m + "\r\n--mix-" + QByteArray::number(i) + "--\r\n";
}
