// Building outgoing messages and read receipts with vmime.
#include "MimeMessage.h"
#include "MimeInternal.h"
#include "LocalPictures.h"

#include "tessel/Log.h"
#include "tessel/SafeText.h"
#include "tessel/TextUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

#include <vmime/addressList.hpp>
#include <vmime/dateTime.hpp>
#include <vmime/contentDispositionField.hpp>
#include <vmime/contentTypeField.hpp>
#include <vmime/defaultAttachment.hpp>
#include <vmime/parameter.hpp>
#include <vmime/disposition.hpp>
#include <vmime/emptyContentHandler.hpp>
#include <vmime/header.hpp>
#include <vmime/htmlTextPart.hpp>
#include <vmime/mailbox.hpp>
#include <vmime/mailboxGroup.hpp>
#include <vmime/mdn/MDNHelper.hpp>
#include <vmime/message.hpp>
#include <vmime/messageBuilder.hpp>
#include <vmime/stringContentHandler.hpp>
#include <vmime/text.hpp>
#include <vmime/headerFieldFactory.hpp>
#include <vmime/utility/outputStreamStringAdapter.hpp>

#include <cctype>
#include <cstring>
#include <memory>

namespace marrow::mime {

namespace {

const char* const kMailer = "Zedo";

// Header text typed by a person or copied from another mail: one line, no room for a second header.
std::string headerSafe(const QString& text)
{
    return cleanHeaderText(text).toUtf8().toStdString();
}

// A display name as vmime writes it (address fields keep this form only where rewriteAddressField leaves
// them). Text of other scripts is one run of encoded words that holds the spaces too: a reader joins
// adjacent encoded words without the blank between them, so "Zoë Example" written word by word arrives
// as "ZoëExample", and a fold between a plain and an encoded word doubles a space.
vmime::text utf8Text(const QString& text)
{
    const std::string bytes = headerSafe(text);
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && (static_cast<unsigned char>(c) < 0x80);
    if (ascii)
        return vmime::text(bytes, vmime::charset("utf-8"));
    vmime::text words;
    words.appendWord(std::make_shared<vmime::word>(bytes, vmime::charset("utf-8")));
    return words;
}

struct SplitAddress {
    QString name;
    QString address;
};

// "Name <addr>", "\"Name\" <addr>" or "addr".
SplitAddress splitAddress(const QString& entry)
{
    SplitAddress out;
    const QString s = cleanHeaderText(entry);
    const int lt = s.lastIndexOf(QLatin1Char('<'));
    const int gt = s.lastIndexOf(QLatin1Char('>'));
    if (lt >= 0 && gt > lt) {
        out.address = s.mid(lt + 1, gt - lt - 1).trimmed();
        out.name = s.left(lt).trimmed();
        if (out.name.size() >= 2 && out.name.startsWith(QLatin1Char('"')) && out.name.endsWith(QLatin1Char('"')))
            out.name = out.name.mid(1, out.name.size() - 2).trimmed();
    } else {
        out.address = s;
    }
    return out;
}

std::shared_ptr<vmime::mailbox> toMailbox(const QString& entry)
{
    const SplitAddress a = splitAddress(entry);
    if (a.address.isEmpty())
        return nullptr;
    auto mbox = std::make_shared<vmime::mailbox>(vmime::emailAddress(a.address.toUtf8().toStdString()));
    if (!a.name.isEmpty() && a.name != a.address)
        mbox->setName(utf8Text(a.name));
    return mbox;
}

void appendAll(vmime::addressList& list, const QStringList& entries)
{
    for (const QString& e : entries)
        if (auto mbox = toMailbox(e))
            list.appendAddress(mbox);
}

vmime::datetime toVmimeDate(const QDateTime& when)
{
    const QDateTime local = (when.isValid() ? when : QDateTime::currentDateTime()).toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return vmime::datetime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), local.offsetFromUtc() / 60);
}

QString domainOf(const QString& from)
{
    const QString addr = splitAddress(from).address;
    const int at = addr.lastIndexOf(QLatin1Char('@'));
    QString domain = at >= 0 ? addr.mid(at + 1).trimmed() : QString();
    domain.remove(QLatin1Char('>'));
    domain.remove(QLatin1Char(' '));
    return domain.isEmpty() ? QStringLiteral("zedo.localhost") : domain;
}

QString newMessageId(const QString& from)
{
    return QStringLiteral("<%1@%2>").arg(QUuid::createUuid().toString(QUuid::WithoutBraces), domainOf(from));
}

// Ids keep their angle brackets; a bare id gets them.
QString bracketed(const QString& ids)
{
    const QString s = cleanHeaderText(ids);
    if (s.isEmpty() || s.contains(QLatin1Char('<')))
        return s;
    return QLatin1Char('<') + s + QLatin1Char('>');
}

// Base64 in lines of 76 characters.
std::string base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    std::string out;
    out.reserve(size_t(encoded.size()) + size_t(encoded.size()) / 76 * 2 + 2);
    for (int pos = 0; pos < encoded.size(); pos += 76) {
        if (pos > 0)
            out.append("\r\n");
        out.append(encoded.constData() + pos, size_t(qMin(76, encoded.size() - pos)));
    }
    return out;
}

void setRawField(vmime::header& header, const char* name, const QString& value)
{
    const std::string v = headerSafe(value);
    if (v.empty())
        return;
    auto field = vmime::headerFieldFactory::getInstance()->create(name);
    field->parse(v);
    header.appendField(field);
}

// --- encoded words (RFC 2047) --------------------------------------------------------------------

// The longest header line written, one under the 78 of RFC 5322 as vmime writes them, and the longest
// encoded word (RFC 2047).
const int kHeaderLineMax = 77;
const int kEncodedWordMax = 75;

// Text as encoded words of at most 75 characters (the first at most firstMax, so that it fits the line
// it starts on), cut between characters, never inside one or inside a surrogate pair: each word decodes
// to whole characters on its own, and the words together, with the blanks between them dropped as
// readers do, give the text with its own blanks. Q encoding for mostly Latin text, B for the rest (one
// Chinese character takes 9 characters in Q, 4 in B).
std::vector<std::string> encodedWords(const QString& text, int firstMax = kEncodedWordMax)
{
    int wide = 0;
    for (const QChar c : text)
        wide += c.unicode() >= 0x80;
    const bool base64 = wide * 2 > text.size();
    const std::string prefix = base64 ? "=?utf-8?B?" : "=?utf-8?Q?";
    const int frame = int(prefix.size()) + 2;   // the prefix and "?="
    // Room enough for one character of four bytes in either encoding.
    firstMax = qBound(frame + 12, firstMax, kEncodedWordMax);
    std::vector<std::string> words;
    QByteArray chunk;      // UTF-8 bytes of the word being filled
    std::string qText;     // its Q form
    // What the word being filled may hold: bytes in whole groups of three for B, characters for Q.
    auto room = [&]() {
        const int chars = (words.empty() ? firstMax : kEncodedWordMax) - frame;
        return base64 ? chars / 4 * 3 : chars;
    };
    auto flush = [&]() {
        if (chunk.isEmpty())
            return;
        words.push_back(prefix + (base64 ? chunk.toBase64().toStdString() : qText) + "?=");
        chunk.clear();
        qText.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, len).toUtf8();
        i += len - 1;
        std::string q;
        for (const char ch : bytes) {
            const unsigned char b = static_cast<unsigned char>(ch);
            if (b == ' ')
                q += '_';
            else if (b < 0x80 && (std::isalnum(b) || std::strchr("!*+-/", b)))
                q += char(b);
            else
                q += QStringLiteral("=%1").arg(b, 2, 16, QLatin1Char('0')).toUpper().toStdString();
        }
        const int filled = base64 ? chunk.size() + bytes.size() : int(qText.size() + q.size());
        if (filled > room())
            flush();
        chunk += bytes;
        qText += q;
    }
    flush();
    return words;
}

// A Content-Type "name" written as RFC 2047 words inside quotes. vmime would write any long or non-ASCII
// value as RFC 2231, which the mailers that need this parameter cannot read.
class LegacyNameParameter : public vmime::parameter {
public:
    explicit LegacyNameParameter(const QByteArray& utf8Name) : vmime::parameter("name")
    {
        bool ascii = true;
        for (char c : utf8Name)
            ascii = ascii && (c & 0x80) == 0 && c != '"' && c != '\\';
        if (ascii) {
            m_text = "name=\"" + utf8Name.toStdString() + "\"";
            return;
        }
        // Encoded words of at most 45 bytes, cut between characters, folded one per line.
        const QString name = QString::fromUtf8(utf8Name);
        QByteArray chunk;
        std::string words;
        auto flush = [&]() {
            if (chunk.isEmpty())
                return;
            if (!words.empty())
                words += "\r\n ";
            words += "=?UTF-8?B?" + chunk.toBase64().toStdString() + "?=";
            chunk.clear();
        };
        for (int i = 0; i < name.size(); ++i) {
            const int len = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
            const QByteArray ch = name.mid(i, len).toUtf8();
            if (chunk.size() + ch.size() > 45)
                flush();
            chunk += ch;
            i += len - 1;
        }
        flush();
        m_text = "name=\"" + words + "\"";
    }

    size_t getGeneratedSize(const vmime::generationContext&) override
    {
        const size_t firstLine = m_text.find('\r');
        return firstLine == std::string::npos ? m_text.size() : firstLine;
    }

protected:
    void generateImpl(const vmime::generationContext&, vmime::utility::outputStream& os, const size_t curLinePos,
                      size_t* newLinePos) const override
    {
        os << m_text;
        if (newLinePos) {
            const size_t lastLine = m_text.rfind('\n');
            *newLinePos = lastLine == std::string::npos ? curLinePos + m_text.size() : m_text.size() - lastLine - 1;
        }
    }

private:
    std::string m_text;
};

// --- address fields ------------------------------------------------------------------------------
// vmime encodes every word of a display name once one of them needs it and puts a blank between the
// encoded words, which readers drop: "Zoë Example" arrives as "ZoëExample". Address fields are written
// here instead: plain words stay plain, and each run of words that need encoding becomes encoded words
// that hold the blanks of the run.

bool isAtomWord(const QString& word)
{
    for (const QChar c : word) {
        const ushort u = c.unicode();
        if (u <= 0x20 || u >= 0x7F || QStringLiteral("()<>[]:;@\\,.\"").contains(c))
            return false;
    }
    return true;
}

// The tokens of a display name: words that may stand as they are, a quoted string, or encoded words.
std::vector<std::string> phraseTokens(const QString& name)
{
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<std::string> tokens;
    bool ascii = true;
    bool atoms = true;
    for (const QString& w : words) {
        for (const QChar c : w)
            ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
        atoms = atoms && isAtomWord(w);
    }
    if (ascii && !atoms) {
        QString quoted = words.join(QLatin1Char(' '));
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        tokens.push_back("\"" + quoted.toStdString() + "\"");
        return tokens;
    }
    QStringList run;
    auto flushRun = [&]() {
        if (run.isEmpty())
            return;
        for (std::string& w : encodedWords(run.join(QLatin1Char(' '))))
            tokens.push_back(std::move(w));
        run.clear();
    };
    for (const QString& w : words) {
        if (isAtomWord(w)) {
            flushRun();
            tokens.push_back(w.toStdString());
        } else {
            run << w;
        }
    }
    flushRun();
    return tokens;
}

// A header value written as the tokens given (plain words, encoded words, addresses), one blank
// between two, folded at those blanks; a token never breaks.
class TokenFieldValue : public vmime::headerFieldValue {
public:
    explicit TokenFieldValue(std::vector<std::string> tokens = {}) : m_tokens(std::move(tokens)) {}

    vmime::shared_ptr<vmime::component> clone() const override { return std::make_shared<TokenFieldValue>(m_tokens); }
    void copyFrom(const vmime::component& other) override
    {
        m_tokens = dynamic_cast<const TokenFieldValue&>(other).m_tokens;
    }
    const std::vector<vmime::shared_ptr<vmime::component>> getChildComponents() override { return {}; }

protected:
    void parseImpl(const vmime::parsingContext&, const vmime::string&, const size_t, const size_t end,
                   size_t* newPosition) override
    {
        if (newPosition)
            *newPosition = end;   // written only, never read back through this value
    }
    void generateImpl(const vmime::generationContext&, vmime::utility::outputStream& os, const size_t curLinePos,
                      size_t* newLinePos) const override
    {
        size_t pos = curLinePos;
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            const std::string& t = m_tokens[i];
            if (i > 0) {
                if (pos + 1 + t.size() > 76) {
                    os << "\r\n ";
                    pos = 1;
                } else {
                    os << " ";
                    ++pos;
                }
            }
            os << t;
            pos += t.size();
        }
        if (newLinePos)
            *newLinePos = pos;
    }

private:
    std::vector<std::string> m_tokens;
};

// Puts a field of the same name with these tokens in the field's place. vmime accepts only its own value
// types under a known name: the field is made under a name of its own, given the value, renamed and put
// in the old one's place.
void replaceFieldValue(vmime::header& header, const vmime::shared_ptr<vmime::headerField>& field,
                       const std::vector<std::string>& tokens)
{
    auto written = vmime::headerFieldFactory::getInstance()->create("X-Zedo-Tokens");
    written->setValue(vmime::shared_ptr<vmime::headerFieldValue>(std::make_shared<TokenFieldValue>(tokens)));
    written->setName(field->getName());
    header.insertFieldBefore(field, written);
    header.removeField(field);
}

// Writes the field's mailboxes here when a display name holds more than plain ASCII; else vmime's form stays.
void rewriteAddressField(vmime::header& header, const char* name, const QStringList& entries)
{
    auto field = header.findField(name);
    if (!field || entries.isEmpty())
        return;
    std::vector<std::vector<std::string>> boxes;
    bool needed = false;
    for (const QString& e : entries) {
        const SplitAddress a = splitAddress(e);
        if (a.address.isEmpty())
            continue;
        for (const QChar c : a.address)
            if (c.unicode() >= 0x7F)
                return;   // an address of other scripts: vmime's form
        std::vector<std::string> box;
        if (!a.name.isEmpty() && a.name != a.address) {
            for (const QChar c : a.name)
                needed = needed || c.unicode() >= 0x80;
            box = phraseTokens(a.name);
            box.push_back("<" + a.address.toStdString() + ">");
        } else {
            box.push_back(a.address.toStdString());
        }
        boxes.push_back(box);
    }
    if (!needed || boxes.empty())
        return;
    std::vector<std::string> tokens;
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (const std::string& t : boxes[i])
            tokens.push_back(t);
        if (i + 1 < boxes.size())
            tokens.back() += ",";
    }
    replaceFieldValue(header, field, tokens);
}

// Header text (a subject). Printable ASCII that vmime writes as it is, folded at its blanks, stays
// vmime's; other text is written here as one run of encoded words that holds the blanks too (see
// utf8Text), the first short enough to share its line with the field's name. vmime would cut its own
// encoded words one character longer than RFC 2047 allows.
void setTextField(vmime::header& header, const char* name, const QString& text)
{
    const QString clean = cleanHeaderText(text);
    // vmime encodes a word that does not fit a line (from about 73 characters) and a literal "=?".
    bool plain = !clean.contains(QLatin1String("=?"));
    int wordLength = 0;
    for (const QChar c : clean) {
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
        wordLength = c == QLatin1Char(' ') ? 0 : wordLength + 1;
        plain = plain && wordLength <= 70;
    }
    auto field = header.getField(name);
    field->setValue(vmime::text(clean.toUtf8().toStdString(), vmime::charset("utf-8")));
    if (!plain)
        replaceFieldValue(header, field, encodedWords(clean, kHeaderLineMax - int(std::strlen(name)) - 2));
}

// vmime names attachments with RFC 2231 only; mailers that predate it read the Content-Type "name",
// which gets the file name as RFC 2047 words (what widespread mailers write too).
void addLegacyNames(vmime::body& body)
{
    for (const auto& part : body.getPartList()) {
        const auto header = part->getHeader();
        const auto cdf = vmime::dynamicCast<vmime::contentDispositionField>(header->findField(vmime::fields::CONTENT_DISPOSITION));
        const auto ctf = vmime::dynamicCast<vmime::contentTypeField>(header->findField(vmime::fields::CONTENT_TYPE));
        if (cdf && ctf && !ctf->hasParameter("name")) {
            if (const auto filename = cdf->findParameter("filename"))
                ctf->appendParameter(std::make_shared<LegacyNameParameter>(QByteArray::fromStdString(filename->getValue().getBuffer())));
        }
        addLegacyNames(*part->getBody());
    }
}

// The text/html part the builder made: the message itself or one of its parts.
vmime::bodyPart* htmlPartOf(vmime::bodyPart& part)
{
    const auto ctf = vmime::dynamicCast<vmime::contentTypeField>(part.getHeader()->findField(vmime::fields::CONTENT_TYPE));
    if (ctf) {
        const auto type = ctf->getValue<vmime::mediaType>();
        if (type && type->getType() == vmime::mediaTypes::TEXT && type->getSubType() == vmime::mediaTypes::TEXT_HTML)
            return &part;
    }
    for (const auto& child : part.getBody()->getPartList())
        if (vmime::bodyPart* found = htmlPartOf(*child))
            return found;
    return nullptr;
}

// The HTML part becomes multipart/related (RFC 2387): the HTML first, then each picture it names by
// Content-ID. A reader that knows no related parts still finds the HTML where it was.
void relatePictures(vmime::bodyPart& html, const QList<EmbeddedPicture>& pictures)
{
    auto header = html.getHeader();
    auto body = html.getBody();
    auto text = std::make_shared<vmime::bodyPart>();
    for (const char* name : {vmime::fields::CONTENT_TYPE, vmime::fields::CONTENT_TRANSFER_ENCODING}) {
        if (auto field = header->findField(name)) {
            text->getHeader()->appendField(vmime::dynamicCast<vmime::headerField>(field->clone()));
            header->removeField(field);
        }
    }
    text->getBody()->setContents(body->getContents());
    body->setContents(std::make_shared<vmime::emptyContentHandler>());
    auto related = header->getField<vmime::contentTypeField>(vmime::fields::CONTENT_TYPE);
    related->setValue(vmime::mediaType(vmime::mediaTypes::MULTIPART, "related"));
    related->appendParameter(std::make_shared<vmime::parameter>("type", "text/html"));
    body->appendPart(text);
    for (const EmbeddedPicture& p : pictures) {
        auto part = std::make_shared<vmime::bodyPart>();
        auto h = part->getHeader();
        h->ContentType()->setValue(vmime::mediaType(p.contentType.toStdString()));
        h->ContentTransferEncoding()->setValue(vmime::encoding("base64"));
        h->ContentId()->setValue(vmime::messageId("<" + p.contentId.toStdString() + ">"));
        auto disposition = h->getField<vmime::contentDispositionField>(vmime::fields::CONTENT_DISPOSITION);
        disposition->setValue(vmime::contentDisposition(vmime::contentDispositionTypes::INLINE));
        const QString name = SafeFileName(p.name, QStringLiteral("picture"));
        disposition->setFilename(vmime::word(name.toUtf8().toStdString(), vmime::charset("utf-8")));
        part->getBody()->setContents(
            std::make_shared<vmime::stringContentHandler>(base64Lines(p.data), vmime::encoding("base64")));
        body->appendPart(part);
    }
}

QByteArray generate(const vmime::message& msg, size_t sizeHint = 0)
{
    std::string out;
    out.reserve(sizeHint + 64 * 1024); // one buffer instead of doubling copies for large attachments
    vmime::utility::outputStreamStringAdapter os(out);
    msg.generate(os);
    return QByteArray::fromStdString(out);
}

} // namespace

QByteArray build(const OutgoingMail& mail, QString* error, QStringList* picturesLeftOut)
{
    if (error)
        error->clear();
    if (picturesLeftOut)
        picturesLeftOut->clear();
    try {
        vmime::messageBuilder mb;
        auto from = toMailbox(mail.from);
        // vmime refuses a message without sender or recipients; drafts may have neither, so stand-ins
        // are used and removed again after construction.
        const bool noSender = !from;
        mb.setExpeditor(from ? *from : vmime::mailbox(vmime::emailAddress("draft@zedo.localhost")));
        appendAll(mb.getRecipients(), mail.to);
        appendAll(mb.getCopyRecipients(), mail.cc);
        const bool noRecipients = mb.getRecipients().isEmpty() && mb.getCopyRecipients().isEmpty();
        if (noRecipients)
            mb.getRecipients().appendAddress(std::make_shared<vmime::mailbox>(vmime::emailAddress("draft@zedo.localhost")));
        // Bcc recipients travel only in the envelope: the transport reads mail.bcc. The subject is
        // written after construction (setTextField).
        mb.setSubject(vmime::text());

        // Pictures the body shows from this computer go with it; no local path leaves it.
        const LocalPictures local = embedLocalPictures(mail.html, mail.pictureSources, domainOf(mail.from));
        for (const QString& url : local.refused)
            LOG_INFO(1, "mime: a local picture reference the mail carried is left out: %s",
                     SafeDisplayText(url.left(300)).toUtf8().constData());
        for (const QString& path : local.unreadable)
            LOG_ERROR(1, "mime: the picture %s cannot be read; it is left out", path.toUtf8().constData());
        if (picturesLeftOut)
            *picturesLeftOut = local.unreadable;
        mb.constructTextPart(vmime::mediaType(vmime::mediaTypes::TEXT, vmime::mediaTypes::TEXT_HTML));
        auto part = vmime::dynamicCast<vmime::htmlTextPart>(mb.getTextPart());
        part->setCharset(vmime::charset("utf-8"));
        part->setText(std::make_shared<vmime::stringContentHandler>(local.html.toUtf8().toStdString()));
        part->setPlainText(std::make_shared<vmime::stringContentHandler>(Html2Text(local.html).toUtf8().toStdString()));

        QMimeDatabase mimeDb;
        size_t sizeHint = size_t(mail.html.size()) * 6;
        for (const EmbeddedPicture& p : local.pictures)
            sizeHint += size_t(p.data.size()) / 3 * 4 + size_t(p.data.size()) / 38 + 512;
        for (const OutgoingAttachment& a : mail.attachments) {
            QFile file(a.path);
            if (!file.open(QIODevice::ReadOnly)) {
                const QString why = QStringLiteral("The attachment \"%1\" cannot be read: %2").arg(a.path, file.errorString());
                LOG_ERROR(1, "mime: %s", why.toUtf8().constData());
                if (error)
                    *error = why;
                return QByteArray();
            }
            const QByteArray data = file.readAll();
            sizeHint += size_t(data.size()) / 3 * 4 + size_t(data.size()) / 38 + 512;
            if (file.error() != QFileDevice::NoError) {
                if (error)
                    *error = QStringLiteral("The attachment \"%1\" cannot be read: %2").arg(a.path, file.errorString());
                return QByteArray();
            }
            const QString name = SafeFileName(a.name.isEmpty() ? QFileInfo(a.path).fileName() : a.name);
            const QString type = mimeDb.mimeTypeForFileNameAndData(name, data.left(4096)).name();
            const vmime::mediaType mt(type.isEmpty() ? std::string("application/octet-stream") : type.toStdString());
            // Encoded here: vmime's own base64 encoder takes seconds for a large file.
            auto att = std::make_shared<vmime::defaultAttachment>(
                std::make_shared<vmime::stringContentHandler>(base64Lines(data), vmime::encoding("base64")),
                vmime::encoding("base64"), mt, vmime::text(), vmime::word(name.toUtf8().toStdString(), vmime::charset("utf-8")));
            mb.appendAttachment(att);
        }

        auto msg = mb.construct();
        if (!local.pictures.isEmpty()) {
            vmime::bodyPart* html = htmlPartOf(*msg);
            if (!html) {
                if (error)
                    *error = QStringLiteral("The message could not be built: no HTML part for its pictures.");
                return QByteArray();
            }
            relatePictures(*html, local.pictures);
        }
        addLegacyNames(*msg->getBody());
        auto header = msg->getHeader();
        if (noSender)
            header->removeField(header->findField(vmime::fields::FROM));
        if (noRecipients) {
            header->removeField(header->findField(vmime::fields::TO));
            if (!mail.bcc.isEmpty())
                setRawField(*header, vmime::fields::TO, QStringLiteral("undisclosed-recipients:;"));
        }
        if (auto bcc = header->findField(vmime::fields::BCC))
            header->removeField(bcc);
        setTextField(*header, vmime::fields::SUBJECT, mail.subject);
        header->Date()->setValue(toVmimeDate(mail.date));
        const QString id = mail.messageId.trimmed().isEmpty() ? newMessageId(mail.from) : bracketed(mail.messageId);
        setRawField(*header, vmime::fields::MESSAGE_ID, id);
        setRawField(*header, vmime::fields::IN_REPLY_TO, bracketed(mail.inReplyTo));
        setRawField(*header, vmime::fields::REFERENCES, cleanHeaderText(mail.references));
        if (mail.requestReadReceipt && from)
            vmime::mdn::MDNHelper::attachMDNRequest(msg, *from);
        setRawField(*header, "X-Mailer", QString::fromLatin1(kMailer));
        if (!noSender) {
            rewriteAddressField(*header, vmime::fields::FROM, {mail.from});
            rewriteAddressField(*header, vmime::fields::DISPOSITION_NOTIFICATION_TO, {mail.from});
        }
        if (!noRecipients)
            rewriteAddressField(*header, vmime::fields::TO, mail.to);
        rewriteAddressField(*header, vmime::fields::CC, mail.cc);
        return generate(*msg, sizeHint);
    } catch (const std::exception& e) {
        const QString why = QStringLiteral("The message could not be built: %1").arg(QString::fromLocal8Bit(e.what()));
        LOG_ERROR(1, "mime: %s", why.toUtf8().constData());
        if (error)
            *error = why;
    } catch (...) {
        if (error)
            *error = QStringLiteral("The message could not be built.");
    }
    return QByteArray();
}

QByteArray buildReadReceipt(const QByteArray& original, const QString& from, QString* error)
{
    if (error)
        error->clear();
    try {
        const RawHeaders h = splitHeaders(original);
        if (!h.looksLikeMail) {
            if (error)
                *error = QStringLiteral("The original is not a mail message.");
            return QByteArray();
        }
        auto expeditor = toMailbox(from);
        if (!expeditor) {
            if (error)
                *error = QStringLiteral("No sender address for the read receipt.");
            return QByteArray();
        }
        // A receipt needs the original's header only; its body may be tens of megabytes.
        auto msg = std::make_shared<vmime::message>();
        const int headerEnd = h.bodyOffset < 0 ? original.size() : h.bodyOffset;
        msg->parse(original.mid(h.headerStart, headerEnd - h.headerStart).toStdString() + "\r\n");
        const std::vector<vmime::mdn::sendableMDNInfos> possible = vmime::mdn::MDNHelper::getPossibleMDNs(msg);
        if (possible.empty()) {
            if (error)
                *error = QStringLiteral("The original message asks for no read receipt.");
            return QByteArray();
        }
        const ParsedMail parsed = parseHeadersOnly(original);
        QString text = QStringLiteral("This is a receipt for the mail you sent to %1").arg(splitAddress(from).address);
        if (parsed.date.isValid())
            text += QStringLiteral(" at %1").arg(parsed.date.toLocalTime().toString(Qt::RFC2822Date));
        text += QStringLiteral(".\r\n\r\nSubject: %1\r\n\r\nThe mail was displayed on the recipient's computer. "
                               "This is no guarantee that it has been read or understood.\r\n")
                    .arg(parsed.subject);
        const vmime::disposition dispo("manual-action", "MDN-sent-manually", vmime::dispositionTypes::DISPLAYED,
                                       std::string());
        auto mdn = vmime::mdn::MDNHelper::buildMDN(possible.front(), text.toUtf8().toStdString(), vmime::charset("utf-8"),
                                                   *expeditor, dispo, kMailer);
        auto header = mdn->getHeader();
        // vmime also writes the disposition into the top header and names the original's sender as the
        // final recipient; the report must name us, the recipient who displayed the mail (RFC 8098).
        while (auto stray = header->findField("Disposition"))
            header->removeField(stray);
        if (mdn->getBody()->getPartCount() >= 2) {
            QString report = QStringLiteral("Reporting-UA: %1\r\n").arg(QString::fromLatin1(kMailer));
            const QByteArray originalRecipient = h.value("Original-Recipient");
            if (!originalRecipient.isEmpty())
                report += QStringLiteral("Original-Recipient: %1\r\n").arg(cleanHeaderText(decodeUnlabelled(originalRecipient)));
            report += QStringLiteral("Final-Recipient: rfc822; %1\r\n").arg(splitAddress(from).address);
            if (!parsed.messageId.isEmpty())
                report += QStringLiteral("Original-Message-ID: %1\r\n").arg(bracketed(parsed.messageId));
            report += QStringLiteral("Disposition: manual-action/MDN-sent-manually; displayed\r\n");
            mdn->getBody()->getPartAt(1)->getBody()->setContents(
                std::make_shared<vmime::stringContentHandler>(report.toUtf8().toStdString()));
        }
        setTextField(*header, vmime::fields::SUBJECT, QStringLiteral("Read: ") + parsed.subject);
        header->Date()->setValue(toVmimeDate(QDateTime()));
        if (auto old = header->findField(vmime::fields::MESSAGE_ID))
            header->removeField(old);
        setRawField(*header, vmime::fields::MESSAGE_ID, newMessageId(from));
        if (!parsed.messageId.isEmpty()) {
            if (auto old = header->findField(vmime::fields::IN_REPLY_TO))
                header->removeField(old);
            setRawField(*header, vmime::fields::IN_REPLY_TO, bracketed(parsed.messageId));
        }
        return generate(*mdn);
    } catch (const std::exception& e) {
        const QString why = QStringLiteral("The read receipt could not be built: %1").arg(QString::fromLocal8Bit(e.what()));
        LOG_ERROR(1, "mime: %s", why.toUtf8().constData());
        if (error)
            *error = why;
    } catch (...) {
        if (error)
            *error = QStringLiteral("The read receipt could not be built.");
    }
    return QByteArray();
}

} // namespace marrow::mime
