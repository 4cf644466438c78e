// Reading a whole message: the body to show, its plain text and the attachments.
#include "MimeMessage.h"
#include "MimeInternal.h"
#include "MimeTree.h"
#include "CidReferences.h"

#include "tessel/Log.h"
#include "tessel/SafeText.h"
#include "tessel/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace marrow::mime {

namespace {

// format=flowed text (RFC 3676): a line ending in a space continues on the next line of the same quote depth.
QString unflowed(const QString& text, bool delsp)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // A trailing line break would leave an empty last element after the split, so it is dropped
    // here and restored at the end only if the input had one.
    const bool endsWithBreak = text.endsWith(QLatin1Char('\n'));
    if (endsWithBreak)
        lines.removeLast();
    QString out;
    QString paragraph;
    int paragraphDepth = 0;
    bool open = false;
    // Writes the collected paragraph as one line, prefixed by its quote depth as ">" marks and a
    // blank (depth 2 gives ">> "), then starts an empty paragraph.
    auto closeParagraph = [&]() {
        if (paragraphDepth > 0)
            out += QString(paragraphDepth, QLatin1Char('>')) + QLatin1Char(' ');
        out += paragraph + QLatin1Char('\n');
        paragraph.clear();
        open = false;
    };
    for (const QString& line : lines) {
        int depth = 0;
        // Counts only adjacent ">" marks: ">> text" is depth 2, while "> > text" is depth 1 with
        // content "> text".
        while (depth < line.size() && line.at(depth) == QLatin1Char('>'))
            ++depth;
        QString content = line.mid(depth);
        if (content.startsWith(QLatin1Char(' ')))
            content.remove(0, 1); // space-stuffing, or the blank after the quote marks
        // The signature separator "-- " ends in a space but is a hard line, so the signature never
        // joins the line before it.
        const bool signatureSeparator = content == QLatin1String("-- ");
        const bool soft = !signatureSeparator && content.endsWith(QLatin1Char(' '));
        // A change of quote depth ends the paragraph even after a soft line, so quoted and
        // unquoted text never merge.
        if (open && depth != paragraphDepth)
            closeParagraph();
        // With DelSp the trailing space only marks the soft break and is removed: "Hel " then "lo"
        // gives "Hello"; without DelSp the result is "Hel lo".
        if (soft && delsp)
            content.chop(1);
        paragraph += content;
        paragraphDepth = depth;
        open = true;
        if (!soft)
            closeParagraph();
    }
    if (open)
        closeParagraph();
    if (!endsWithBreak && out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

QByteArray sniffHtmlCharset(const QByteArray& html)
{
    // Only the first 4096 bytes are searched, read as Latin-1 so each byte is one character
    // whatever the real charset; the first match wins, normalized, else empty.
    static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = meta.match(QString::fromLatin1(html.left(4096)));
    return m.hasMatch() ? normalizedCharset(m.captured(1)) : QByteArray();
}

// The HTML is text now, no longer bytes in its sending charset: a <meta> naming that charset would make
// anyone who writes the HTML out as UTF-8 (the reader, a saved copy) show it garbled.
QString withUtf8MetaCharset(QString html)
{
    static const QRegularExpression metaCharset(
        QStringLiteral("(<meta[^>]*charset\\s*=\\s*[\"']?\\s*)([A-Za-z0-9_.:-]+)"), QRegularExpression::CaseInsensitiveOption);
    // Only the head is relabelled: up to the first "<body", or the first 8192 characters when
    // there is none, so a "charset=" inside the shown text is left alone.
    const int headEnd = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    const int limit = headEnd < 0 ? qMin(html.size(), 8192) : headEnd;
    QRegularExpressionMatchIterator it = metaCharset.globalMatch(html.left(limit));
    QList<QPair<int, int>> spans;
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(2).compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0)
            spans.prepend(qMakePair(m.capturedStart(2), m.capturedLength(2)));
    }
    for (const auto& span : spans)
        html.replace(span.first, span.second, QStringLiteral("utf-8"));
    return html;
}

// The flags, not the strings, tell whether a body was found: an empty text part still counts, and
// a walk without decoding sets haveText with no text.
struct Body {
    QString html;
    QString text;
    QString charset;
    bool haveHtml = false;
    bool haveText = false;
    bool isEmpty() const { return !haveHtml && !haveText; }
};

struct FoundAttachment {
    const MimePart* part = nullptr;   // points into the tree the walk ran over
    AttachmentInfo info;
};

// Walks the part tree once; the same walk numbers the attachments for parse(), attachmentData() and
// extractAttachment(), so an index always means the same part of one raw message.
class Walker {
public:
    // wantBody false: the text parts are placed (so the attachments are numbered the same) but not decoded.
    Walker(const QByteArray& raw, const QString& hint, bool wantSizes, bool wantBody = true)
        : m_raw(raw), m_hint(hint), m_wantSizes(wantSizes), m_wantBody(wantBody) {}

    // The body to show, merged from every inline text part the walk reached, in the order met.
    Body body;
    QList<FoundAttachment> attachments;
    // Each problem once, in the order first met; parse() appends them to the message's error.
    QStringList problems;
    QStringList notices;     // problems the reader must see above the body: what is shown is not all there is

    void walk(const MimePart& root)
    {
        handle(root, 0, body);
        if (!body.isEmpty())
            return;
        // No body part at all: an inline text that carries a file name is what the sender meant to show.
        for (const FoundAttachment& f : attachments) {
            const PartInfo& info = f.part->info;
            // Only the first such part is used, and it stays in the attachment list as well.
            if (info.type == "text" && (info.subtype == "plain" || info.subtype == "html") && info.disposition != "attachment") {
                body = textBody(*f.part);
                break;
            }
        }
    }

private:
    // A reference: the raw bytes must outlive the walker, since every part is decoded from them.
    const QByteArray& m_raw;
    QString m_hint;
    bool m_wantSizes;
    bool m_wantBody;

    void problem(const QString& text)
    {
        // A text given twice is recorded once, so a flag set on many multiparts gives one line.
        if (!problems.contains(text))
            problems << text;
    }
    void notice(const QString& text)
    {
        // A notice is a problem too, so it appears both in the banner and in the error text.
        problem(text);
        if (!notices.contains(text))
            notices << text;
    }

    void handle(const MimePart& part, int depth, Body& into)
    {
        const PartInfo& info = part.info;
        if (info.type == "multipart") {
            if (part.unterminated)
                problem(QStringLiteral("The message is incomplete (it ends inside a part)."));
            if (part.tooDeep)
                notice(QStringLiteral("The message nests its parts too deeply; the innermost parts are left out."));
            if (part.tooMany)
                notice(QStringLiteral("The message has more than %1 parts; the rest are left out.").arg(kMaxMimeParts));
            // A part cut off for depth already has its notice and holds nothing to show; any other
            // empty multipart is decoded as plain text from a retyped copy, leaving the tree's
            // types unchanged.
            if (part.children.empty()) {
                if (part.tooDeep)
                    return;
                // A multipart without readable parts: show what it holds as text.
                problem(QStringLiteral("A multipart section has no readable parts."));
                MimePart asText = part;
                asText.info.type = "text";
                asText.info.subtype = "plain";
                addBody(into, textBody(asText));
                return;
            }
            // From here the multipart has at least one child, which handleRelated relies on when
            // it indexes its root.
            if (info.subtype == "alternative")
                handleAlternative(part.children, depth, into);
            else if (info.subtype == "related")
                handleRelated(part.children, info, depth, into);
            else
                for (const MimePart& child : part.children)
                    handle(child, depth + 1, into);
            return;
        }
        const bool isText = info.type == "text" && (info.subtype == "plain" || info.subtype == "html");
        // Only an unnamed, non-attachment text/plain or text/html is a body; a named text part,
        // every other type, and message/rfc822 (not walked into) are numbered as attachments.
        if (isText && info.disposition != "attachment" && info.fileName.trimmed().isEmpty()) {
            addBody(into, textBody(part));
            return;
        }
        addAttachment(part);
    }

    void handleAlternative(const std::vector<MimePart>& children, int depth, Body& into)
    {
        // Each child is walked into its own Body so alternatives do not merge into the target;
        // attachments inside a child are still numbered as the walk meets them.
        Body chosen;
        for (const MimePart& child : children) {
            Body one;
            handle(child, depth + 1, one);
            // The last child with HTML wins, and its charset is the one reported.
            if (one.haveHtml) {
                chosen.html = one.html;
                chosen.haveHtml = true;
                chosen.charset = one.charset;
            }
            // The plain text: a pure plain child, else the plain part of a nested alternative.
            if (one.haveText && (!one.haveHtml || !chosen.haveText)) {
                chosen.text = one.text;
                chosen.haveText = true;
                // The text's charset counts only while no HTML is chosen; a later HTML child
                // overwrites it.
                if (!chosen.haveHtml)
                    chosen.charset = one.charset;
            }
        }
        addBody(into, chosen);
    }

    void handleRelated(const std::vector<MimePart>& children, const PartInfo& info, int depth, Body& into)
    {
        // The root is the first child whose Content-ID equals the start parameter, else the first
        // child, also when start names no child.
        size_t rootIndex = 0;
        if (!info.start.isEmpty()) {
            for (size_t i = 0; i < children.size(); ++i) {
                if (children[i].info.contentId.toLatin1() == info.start) {
                    rootIndex = i;
                    break;
                }
            }
        }
        handle(children[rootIndex], depth + 1, into);
        for (size_t i = 0; i < children.size(); ++i) {
            if (i == rootIndex)
                continue;
            // Of the other children, nested multiparts are walked (their bodies can merge in), and
            // every single part is numbered as an attachment, text parts included.
            if (children[i].info.type == "multipart")
                handle(children[i], depth + 1, into);
            else
                addAttachment(children[i]);
        }
    }

    Body textBody(const MimePart& part)
    {
        const PartInfo& info = part.info;
        Body b;
        // Without decoding the part is only marked as a body, so walk() sees the same empty or
        // non-empty body a full parse would.
        if (!m_wantBody) {
            b.haveText = true;   // a body is there; its text is not needed
            return b;
        }
        bool encodingOk = true;
        const QByteArray bytes = decodedBody(m_raw, part, &encodingOk);
        if (!encodingOk)
            problem(QStringLiteral("Unknown transfer encoding; the text is shown as it was sent."));
        // The charset comes from the part's label, then (HTML only) a <meta> in the bytes, then
        // the message's raw hint, used only when the bytes are not valid UTF-8.
        QByteArray cs = info.charset;
        if (cs.isEmpty() && info.subtype == "html")
            cs = sniffHtmlCharset(bytes);
        if (cs.isEmpty() && !m_hint.isEmpty() && !isValidUtf8(bytes))
            cs = normalizedCharset(m_hint);
        bool known = true;
        bool clean = true;
        // known turns false when no converter has the charset; clean turns false when bytes could
        // not be mapped and became replacement characters.
        QString text = decodeTextChecked(bytes, QString::fromLatin1(cs), &known, &clean);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // A NUL would cut the text short wherever it goes next (the view, the text index).
        text.replace(QChar(0), QChar(QChar::ReplacementCharacter));
        // Unflowing runs after line ends are normalized, since it splits on "\n" alone and looks
        // for a trailing space before it.
        if (info.flowed && info.subtype == "plain")
            text = unflowed(text, info.delsp);
        if (!known) {
            problem(QStringLiteral("Unknown charset \"%1\"; the text is shown with a guessed one.")
                        .arg(QString::fromLatin1(cs)));
            // The reported charset becomes what the guess read the bytes as: UTF-8 when valid,
            // else a Latin-1 label.
            cs = isValidUtf8(bytes) ? QByteArray("utf-8") : QByteArray("iso-8859-1");
        } else if (!clean) {
            problem(QStringLiteral("The text has bytes that are not valid in its charset \"%1\"; they are shown as replacement characters.")
                        .arg(QString::fromLatin1(cs.isEmpty() ? QByteArray("utf-8") : cs)));
        }
        // Example: a part labelled us-ascii holding the lone byte 0xE9 is not valid UTF-8, so
        // "iso-8859-1" is reported; a us-ascii part with only 7-bit bytes keeps its label.
        if (cs.isEmpty() || cs == "us-ascii") {
            // Report what the unlabelled bytes were read as.
            const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) == 0; });
            if (!(cs == "us-ascii" && ascii))
                cs = isValidUtf8(bytes) ? QByteArray("utf-8") : QByteArray("iso-8859-1");
        }
        b.charset = QString::fromLatin1(cs);
        if (info.subtype == "html") {
            // HTML from a part gets its <meta> charset relabelled as UTF-8, since the text is
            // already decoded.
            b.html = withUtf8MetaCharset(text);
            b.haveHtml = true;
        } else {
            b.text = text;
            b.haveText = true;
        }
        return b;
    }

    static void addBody(Body& into, const Body& more)
    {
        // The first body found is taken whole, charset included; later bodies never change the
        // charset.
        if (more.isEmpty())
            return;
        if (into.isEmpty()) {
            into = more;
            return;
        }
        // A second inline text after the first (mailers that interleave text and attachments).
        const QString moreText = more.haveText ? more.text : Html2Text(more.html);
        into.text = into.haveText ? into.text + QStringLiteral("\n\n") + moreText : moreText;
        into.haveText = into.haveText || more.haveText;
        // The HTML side takes the second body as HTML, converting plain text with
        // plainTextToHtml() when it has none.
        if (into.haveHtml)
            into.html += more.haveHtml ? more.html : plainTextToHtml(more.text);
        else if (more.haveHtml) {
            into.html = plainTextToHtml(into.text) + more.html;
            into.haveHtml = true;
        }
    }

    void addAttachment(const MimePart& part)
    {
        const PartInfo& info = part.info;
        FoundAttachment found;
        found.part = &part;
        AttachmentInfo& a = found.info;
        // The index is the list position, so parts are numbered 0, 1, 2 in walk order; changing
        // the walk order changes which index means which part.
        a.index = attachments.size();
        a.contentType = QString::fromLatin1(info.type + '/' + info.subtype);
        a.contentId = info.contentId;
        QString name = info.fileName;
        // An unnamed forwarded message is named after its own Subject, read from at most its first
        // 64 KiB: Subject "Report" gives "Report.eml".
        if (name.trimmed().isEmpty() && info.type == "message" && info.subtype == "rfc822") {
            const RawHeaders inner = splitHeaders(decodedBody(m_raw, part).left(64 * 1024));
            const QString subject = decodeHeaderTextWithHint(inner.value("Subject"), m_hint);
            if (!subject.isEmpty())
                name = subject + QStringLiteral(".eml");
        }
        // Empty fallback, so a name that cleans to nothing falls through to the numbered name
        // below.
        a.name = SafeFileName(name, QString());
        if (a.name.isEmpty()) {
            // Numbered from 1: the attachment at index 2 of type image/png becomes
            // "attachment-3.png"; a type without a known suffix gets none.
            a.name = QStringLiteral("attachment-%1").arg(a.index + 1);
            QString suffix;
            if (info.type == "message" && info.subtype == "rfc822")
                suffix = QStringLiteral("eml");
            else
                suffix = QMimeDatabase().mimeTypeForName(a.contentType).preferredSuffix();
            if (!suffix.isEmpty())
                a.name += QLatin1Char('.') + suffix;
        }
        // Sizes cost a decode of each part, so only parse() asks for them.
        if (m_wantSizes)
            a.size = decodedBodySize(m_raw, part);
        attachments.append(found);
    }
};

// Writes data into folder under name, or "stem (2).ext", ... when taken; never replaces a file and never
// follows a planted link. The full path, empty on failure. `next` carries, per folder and name, the
// number to try first: the names before it were found taken, so many parts of one name cost one try
// each instead of a walk past all earlier ones.
QString writeFreeFile(const QString& folder, const QString& name, const QByteArray& data, QHash<QString, int>* next)
{
    // A leading dot is not a suffix: ".profile" is all stem, while "report.pdf" goes on as "report
    // (2).pdf", "report (3).pdf".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    // Keyed by folder and requested name, so different names in one folder number independently.
    const QString key = folder + QLatin1Char('/') + name;
    const int first = next ? next->value(key, 1) : 1;
    // At most 9999 candidates, starting from the number stored for this name.
    for (int n = first; n < 10000; ++n) {
        const QString candidate = n == 1 ? name : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
        const QString path = folder + QLatin1Char('/') + candidate;
        // A candidate whose parent is not exactly folder, such as a name carrying a separator,
        // stops the whole write; folder must therefore be canonical, as extract() passes it.
        if (QFileInfo(path).absolutePath() != folder) {
            LOG_ERROR(1, "mime: refused a name outside %s: %s", folder.toUtf8().constData(), name.toUtf8().constData());
            return QString();
        }
        QFile file(path);
        // NewOnly (O_EXCL): never replaces a file and never follows a planted link.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Stored once the file is created: the next call for this name starts after the number
            // just used.
            if (next)
                next->insert(key, n + 1);
            // A short write or failed flush removes the file this call just created and reports
            // failure.
            if (file.write(data) != data.size() || !file.flush()) {
                LOG_ERROR(1, "mime: writing %s failed: %s", path.toUtf8().constData(),
                          file.errorString().toUtf8().constData());
                file.close();
                file.remove();
                return QString();
            }
            file.close();
            return path;
        }
        const QFileInfo existing(path);
        // Failing while nothing is at the path means an error other than a taken name
        // (permissions, a full disk), so further numbers would not help; a taken name or a
        // dangling link moves on.
        if (!existing.exists() && !existing.isSymLink()) {
            LOG_ERROR(1, "mime: cannot create %s: %s", path.toUtf8().constData(), file.errorString().toUtf8().constData());
            return QString();
        }
    }
    LOG_ERROR(1, "mime: no free name for %s in %s", name.toUtf8().constData(), folder.toUtf8().constData());
    return QString();
}

const MimePart* findContentId(const MimePart& part, const QByteArray& cid)
{
    // Depth first in document order, starting with the part given: the first part with that
    // Content-ID wins, whether body, multipart or attachment.
    if (part.info.contentId.toUtf8() == cid)
        return &part;
    for (const MimePart& child : part.children)
        if (const MimePart* found = findContentId(child, cid))
            return found;
    return nullptr;
}

} // namespace

ParsedMail parse(const QByteArray& raw)
{
    ParsedMail mail;
    try {
        const RawHeaders h = splitHeaders(raw);
        // Unusable headers return at once with what headersFrom() filled in, no body or
        // attachments.
        mail = headersFrom(raw, h);
        if (!mail.ok)
            return mail;
        const QString hint = rawCharsetHint(raw, h);
        const MimePart tree = parseMimeTree(raw, h, hint);
        Walker walker(raw, hint, true);
        walker.walk(tree);
        const Body& body = walker.body;
        const QStringList& problems = walker.problems;
        // Copied in walk order, so mail.attachments[i] is the part MessageParts numbers i for the
        // same raw bytes.
        for (const FoundAttachment& f : walker.attachments)
            mail.attachments.append(f.info);
        // Both forms are filled whenever a body exists: missing text comes from the HTML, missing
        // HTML from the text.
        if (body.haveHtml) {
            mail.htmlBody = body.html;
            mail.textBody = body.haveText ? body.text : Html2Text(body.html);
        } else if (body.haveText) {
            mail.textBody = body.text;
            mail.htmlBody = plainTextToHtml(body.text);
        }
        mail.charset = body.charset;
        // Each notice becomes an escaped, framed block put in front of everything in htmlBody,
        // also when that is empty.
        if (!walker.notices.isEmpty()) {
            QString notice;
            for (const QString& n : qAsConst(walker.notices))
                notice += QStringLiteral("<div style=\"border: 1px solid #e0c060; background: #fff8dc; padding: 4px; "
                                         "margin-bottom: 8px;\">")
                    + n.toHtmlEscaped() + QStringLiteral("</div>");
            mail.htmlBody = notice + mail.htmlBody;
        }
        // Inline flags are set only for HTML the message carried, not HTML made from plain text;
        // inlineParts() gets ids and types in attachment order and its answers are read by the
        // same index.
        if (body.haveHtml) {
            QStringList ids;
            QStringList types;
            for (const AttachmentInfo& a : qAsConst(mail.attachments)) {
                ids << a.contentId;
                types << a.contentType;
            }
            const QList<bool> inlined = inlineParts(body.html, ids, types);
            for (int i = 0; i < mail.attachments.size(); ++i)
                mail.attachments[i].isInline = inlined.at(i);
        }
        // Appended after any error headersFrom() left, blanks between.
        if (!problems.isEmpty())
            mail.error = (mail.error + QLatin1Char(' ') + problems.join(QLatin1Char(' '))).trimmed();
        if (!mail.error.isEmpty())
            LOG_INFO(1, "mime: %s (message-id %s)", mail.error.toUtf8().constData(), mail.messageId.toUtf8().constData());
    } catch (const std::exception& e) {
        // An exception keeps the fields filled before it and replaces the error with the failure
        // message.
        mail.error = QStringLiteral("The message body could not be read: %1").arg(QString::fromLocal8Bit(e.what()));
        LOG_ERROR(1, "mime: %s", mail.error.toUtf8().constData());
    } catch (...) {
        mail.error = QStringLiteral("The message body could not be read.");
        LOG_ERROR(1, "mime: %s", mail.error.toUtf8().constData());
    }
    return mail;
}

struct MessageParts::Private {
    // decodedBody() reads every part from these bytes.
    QByteArray raw;
    MimePart tree;
    // Valid only while tree is not copied or reassigned after the constructor.
    QList<FoundAttachment> attachments;   // point into tree
    bool ok = false;
    QHash<QString, int> nextFree;         // writeFreeFile's numbers to try next, per folder and name
};

MessageParts::MessageParts(const QByteArray& raw) : d(new Private)
{
    // Stored before parsing so the tree, the walker and later decodes all use the same bytes.
    d->raw = raw;
    try {
        const RawHeaders h = splitHeaders(d->raw);
        // Not mail: ok stays false and count() is 0, so every index is out of range.
        if (!h.looksLikeMail)
            return;
        const QString hint = rawCharsetHint(d->raw, h);
        d->tree = parseMimeTree(d->raw, h, hint);
        // No sizes and no body decoding: only the numbering is needed, and it matches parse()
        // because the walk is the same.
        Walker walker(d->raw, hint, false, false);
        walker.walk(d->tree);
        d->attachments = walker.attachments;
        d->ok = true;
    } catch (...) {
        // Any failure leaves no attachments, so count() is 0 rather than a partial list.
        d->attachments.clear();
        d->ok = false;
    }
}

MessageParts::~MessageParts() = default;

int MessageParts::count() const
{
    return d->attachments.size();
}

QByteArray MessageParts::data(int index) const
{
    // Each call decodes the part anew; a bad index or a failing decode both give empty bytes.
    if (index < 0 || index >= d->attachments.size())
        return QByteArray();
    try {
        return decodedBody(d->raw, *d->attachments.at(index).part);
    } catch (...) {
        return QByteArray();
    }
}

QByteArray MessageParts::byContentId(const QString& cid, QString* contentType) const
{
    // Cleared first so every failure path leaves it empty.
    if (contentType)
        contentType->clear();
    if (!d->ok)
        return QByteArray();
    try {
        QString id = cid.trimmed();
        // Accepts the "cid:" URL form used in HTML, percent-decoded: "cid:img%401" looks for
        // "img@1".
        if (id.startsWith(QLatin1String("cid:"), Qt::CaseInsensitive))
            id = QUrl::fromPercentEncoding(id.mid(4).toUtf8());
        const QByteArray wanted = stripAngles(id.toUtf8());
        if (wanted.isEmpty())
            return QByteArray();
        // The whole tree is searched, not only numbered attachments, so a part the walk took as a
        // body can be returned too.
        const MimePart* found = findContentId(d->tree, wanted);
        if (!found)
            return QByteArray();
        if (contentType)
            *contentType = QString::fromLatin1(found->info.type + '/' + found->info.subtype);
        return decodedBody(d->raw, *found);
    } catch (...) {
        return QByteArray();
    }
}

QString MessageParts::extract(int index, const QString& dir) const
{
    if (index < 0 || index >= d->attachments.size()) {
        LOG_ERROR(1, "mime: attachment %d not found for extraction", index);
        return QString();
    }
    try {
        const FoundAttachment& found = d->attachments.at(index);
        // Decoded before the folder is made, so a part that cannot be decoded creates no folder.
        const QByteArray data = decodedBody(d->raw, *found.part);
        if (dir.isEmpty() || !QDir().mkpath(dir)) {
            LOG_ERROR(1, "mime: cannot create folder %s", dir.toUtf8().constData());
            return QString();
        }
        // The canonical path, links resolved, is what writeFreeFile checks each candidate's parent
        // against.
        const QString folder = QFileInfo(dir).canonicalFilePath();
        if (folder.isEmpty()) {
            LOG_ERROR(1, "mime: folder %s cannot be resolved", dir.toUtf8().constData());
            return QString();
        }
        // The name came out of the message: clean it again, whatever the walker did.
        const QString name = SafeFileName(found.info.name, QStringLiteral("attachment-%1").arg(index + 1));
        // nextFree lives in this object, so several parts of one name extracted through one
        // MessageParts number on; the free functions below build a new object each call and start
        // from the name itself.
        return writeFreeFile(folder, name, data, &d->nextFree);
    } catch (const std::exception& e) {
        LOG_ERROR(1, "mime: attachment %d could not be extracted: %s", index, e.what());
    } catch (...) {
        LOG_ERROR(1, "mime: attachment %d could not be extracted", index);
    }
    return QString();
}

QByteArray attachmentData(const QByteArray& raw, int index)
{
    // Each call parses the whole message again; to read many parts of one message, keep one
    // MessageParts.
    return MessageParts(raw).data(index);
}

QByteArray partByContentId(const QByteArray& raw, const QString& cid, QString* contentType)
{
    return MessageParts(raw).byContentId(cid, contentType);
}

QString extractAttachment(const QByteArray& raw, int index, const QString& dir)
{
    return MessageParts(raw).extract(index, dir);
}

} // namespace marrow::mime
