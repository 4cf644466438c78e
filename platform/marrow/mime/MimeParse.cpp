// Reading a whole message with vmime: the body to show, its plain text and the attachments.
#include "MimeMessage.h"
#include "MimeInternal.h"

#include "tessel/Log.h"
#include "tessel/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

#include <vmime/body.hpp>
#include <vmime/bodyPart.hpp>
#include <vmime/contentDisposition.hpp>
#include <vmime/contentDispositionField.hpp>
#include <vmime/contentHandler.hpp>
#include <vmime/contentTypeField.hpp>
#include <vmime/header.hpp>
#include <vmime/mediaType.hpp>
#include <vmime/message.hpp>
#include <vmime/parameter.hpp>
#include <vmime/utility/outputStreamStringAdapter.hpp>

#include <algorithm>
#include <memory>

namespace marrow::mime {

namespace {

using PartPtr = std::shared_ptr<const vmime::bodyPart>;

const int kMaxDepth = 40;

// Counts decoded bytes without keeping them (attachment sizes).
class CountingStream : public vmime::utility::outputStream {
public:
    qint64 count = 0;
    void flush() override {}

protected:
    void writeImpl(const vmime::byte_t* const, const size_t n) override { count += qint64(n); }
};

struct PartInfo {
    QByteArray type = "text";
    QByteArray subtype = "plain";
    QByteArray charset;
    QByteArray disposition;      // "inline", "attachment" or empty
    QString fileName;            // decoded, not yet sanitised
    QString contentId;           // without angle brackets
    QByteArray boundary;
    QByteArray start;            // multipart/related root
    bool flowed = false;         // text/plain; format=flowed (RFC 3676)
    bool delsp = false;
};

QString parameterText(const vmime::parameter& p, const QString& hint)
{
    const vmime::word& w = p.getValue();
    const QByteArray bytes = QByteArray::fromStdString(w.getBuffer());
    const QByteArray cs = QByteArray::fromStdString(w.getCharset().getName()).toLower();
    if (cs.isEmpty() || cs == "us-ascii") {
        // Many mailers put RFC 2047 words into quoted parameters, or raw bytes of the body charset.
        if (bytes.contains("=?"))
            return decodeHeaderTextWithHint(bytes, hint);
        if (!isValidUtf8(bytes) && !hint.isEmpty())
            return decodeText(bytes, hint);
        return decodeUnlabelled(bytes);
    }
    return decodeText(bytes, QString::fromLatin1(cs));
}

QByteArray stripAngles(QByteArray id)
{
    id = id.trimmed();
    if (id.startsWith('<'))
        id.remove(0, 1);
    if (id.endsWith('>'))
        id.chop(1);
    return id.trimmed();
}

PartInfo readPartInfo(const vmime::bodyPart& part, const QString& hint)
{
    PartInfo info;
    const auto header = part.getHeader();
    if (!header)
        return info;
    if (const auto ctf = vmime::dynamicCast<vmime::contentTypeField>(header->findField("Content-Type"))) {
        if (const auto mt = ctf->getValue<vmime::mediaType>()) {
            const QByteArray type = QByteArray::fromStdString(mt->getType()).toLower().trimmed();
            const QByteArray sub = QByteArray::fromStdString(mt->getSubType()).toLower().trimmed();
            if (!type.isEmpty()) {
                info.type = type;
                info.subtype = sub;
            }
        }
        if (const auto p = ctf->findParameter("charset"))
            info.charset = normalizedCharset(QString::fromLatin1(QByteArray::fromStdString(p->getValue().getBuffer())));
        if (const auto p = ctf->findParameter("boundary"))
            info.boundary = QByteArray::fromStdString(p->getValue().getBuffer());
        if (const auto p = ctf->findParameter("start"))
            info.start = stripAngles(QByteArray::fromStdString(p->getValue().getBuffer()));
        if (const auto p = ctf->findParameter("name"))
            info.fileName = parameterText(*p, hint);
        if (const auto p = ctf->findParameter("format"))
            info.flowed = qstricmp(p->getValue().getBuffer().c_str(), "flowed") == 0;
        if (const auto p = ctf->findParameter("delsp"))
            info.delsp = qstricmp(p->getValue().getBuffer().c_str(), "yes") == 0;
    }
    if (const auto cdf = vmime::dynamicCast<vmime::contentDispositionField>(header->findField("Content-Disposition"))) {
        if (const auto d = cdf->getValue<vmime::contentDisposition>())
            info.disposition = QByteArray::fromStdString(d->getName()).toLower().trimmed();
        if (const auto p = cdf->findParameter("filename")) {
            const QString name = parameterText(*p, hint);
            if (!name.trimmed().isEmpty())
                info.fileName = name;
        }
    }
    if (const auto cid = header->findField("Content-ID")) {
        if (const auto value = cid->getValue())
            info.contentId = QString::fromLatin1(stripAngles(QByteArray::fromStdString(value->generate())));
    }
    return info;
}

// The decoded content of a leaf part; an unknown transfer encoding gives the bytes as they stand.
QByteArray decodedBytes(const vmime::bodyPart& part, bool* encodingOk = nullptr)
{
    if (encodingOk)
        *encodingOk = true;
    const auto body = part.getBody();
    if (!body)
        return QByteArray();
    const auto contents = body->getContents();
    if (!contents)
        return QByteArray();
    std::string out;
    try {
        vmime::utility::outputStreamStringAdapter os(out);
        contents->extract(os);
        return QByteArray::fromStdString(out);
    } catch (...) {
    }
    if (encodingOk)
        *encodingOk = false;
    out.clear();
    try {
        vmime::utility::outputStreamStringAdapter os(out);
        contents->extractRaw(os);
    } catch (...) {
    }
    return QByteArray::fromStdString(out);
}

qint64 decodedSize(const vmime::bodyPart& part)
{
    const auto body = part.getBody();
    if (!body || !body->getContents())
        return 0;
    const auto contents = body->getContents();
    try {
        CountingStream os;
        contents->extract(os);
        return os.count;
    } catch (...) {
    }
    try {
        CountingStream os;
        contents->extractRaw(os);
        return os.count;
    } catch (...) {
    }
    return 0;
}

// format=flowed text (RFC 3676): a line ending in a space continues on the next line of the same quote depth.
QString unflowed(const QString& text, bool delsp)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    const bool endsWithBreak = text.endsWith(QLatin1Char('\n'));
    if (endsWithBreak)
        lines.removeLast();
    QString out;
    QString paragraph;
    int paragraphDepth = 0;
    bool open = false;
    auto closeParagraph = [&]() {
        if (paragraphDepth > 0)
            out += QString(paragraphDepth, QLatin1Char('>')) + QLatin1Char(' ');
        out += paragraph + QLatin1Char('\n');
        paragraph.clear();
        open = false;
    };
    for (const QString& line : lines) {
        int depth = 0;
        while (depth < line.size() && line.at(depth) == QLatin1Char('>'))
            ++depth;
        QString content = line.mid(depth);
        if (content.startsWith(QLatin1Char(' ')))
            content.remove(0, 1); // space-stuffing, or the blank after the quote marks
        const bool signatureSeparator = content == QLatin1String("-- ");
        const bool soft = !signatureSeparator && content.endsWith(QLatin1Char(' '));
        if (open && depth != paragraphDepth)
            closeParagraph();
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

struct Body {
    QString html;
    QString text;
    QString charset;
    bool haveHtml = false;
    bool haveText = false;
    bool isEmpty() const { return !haveHtml && !haveText; }
};

struct FoundAttachment {
    PartPtr part;
    AttachmentInfo info;
};

// Walks the part tree once; the same walk numbers the attachments for parse(), attachmentData() and
// extractAttachment(), so an index always means the same part of one raw message.
class Walker {
public:
    Walker(const QByteArray& raw, const QString& hint, bool wantSizes)
        : m_raw(raw), m_hint(hint), m_wantSizes(wantSizes) {}

    Body body;
    QList<FoundAttachment> attachments;
    QStringList problems;

    void walk(const PartPtr& root) { handle(root, 0, body); }

private:
    const QByteArray& m_raw;
    QString m_hint;
    bool m_wantSizes;

    void problem(const QString& text)
    {
        if (!problems.contains(text))
            problems << text;
    }

    void handle(const PartPtr& part, int depth, Body& into)
    {
        if (!part)
            return;
        if (depth > kMaxDepth) {
            problem(QStringLiteral("The message nests its parts too deeply; the innermost parts are left out."));
            return;
        }
        const PartInfo info = readPartInfo(*part, m_hint);
        if (info.type == "multipart") {
            const auto children = part->getBody()->getPartList();
            if (!info.boundary.isEmpty() && !m_raw.contains("--" + info.boundary + "--"))
                problem(QStringLiteral("The message is incomplete (it ends inside a part)."));
            if (children.empty()) {
                // A multipart without readable parts: show what it holds as text.
                problem(QStringLiteral("A multipart section has no readable parts."));
                PartInfo asText = info;
                asText.type = "text";
                asText.subtype = "plain";
                addBody(into, textBody(*part, asText));
                return;
            }
            if (info.subtype == "alternative")
                handleAlternative(children, depth, into);
            else if (info.subtype == "related")
                handleRelated(children, info, depth, into);
            else
                for (const auto& child : children)
                    handle(child, depth + 1, into);
            return;
        }
        const bool isText = info.type == "text" && (info.subtype == "plain" || info.subtype == "html");
        if (isText && info.disposition != "attachment" && info.fileName.trimmed().isEmpty()) {
            addBody(into, textBody(*part, info));
            return;
        }
        addAttachment(part, info);
    }

    void handleAlternative(const std::vector<std::shared_ptr<const vmime::bodyPart>>& children, int depth, Body& into)
    {
        Body chosen;
        for (const auto& child : children) {
            Body one;
            handle(child, depth + 1, one);
            if (one.haveHtml) {
                chosen.html = one.html;
                chosen.haveHtml = true;
                chosen.charset = one.charset;
            }
            // The plain text: a pure plain child, else the plain part of a nested alternative.
            if (one.haveText && (!one.haveHtml || !chosen.haveText)) {
                chosen.text = one.text;
                chosen.haveText = true;
                if (!chosen.haveHtml)
                    chosen.charset = one.charset;
            }
        }
        addBody(into, chosen);
    }

    void handleRelated(const std::vector<std::shared_ptr<const vmime::bodyPart>>& children, const PartInfo& info,
                       int depth, Body& into)
    {
        size_t rootIndex = 0;
        if (!info.start.isEmpty()) {
            for (size_t i = 0; i < children.size(); ++i) {
                if (readPartInfo(*children[i], m_hint).contentId.toLatin1() == info.start) {
                    rootIndex = i;
                    break;
                }
            }
        }
        handle(children[rootIndex], depth + 1, into);
        for (size_t i = 0; i < children.size(); ++i) {
            if (i == rootIndex)
                continue;
            const PartInfo childInfo = readPartInfo(*children[i], m_hint);
            if (childInfo.type == "multipart")
                handle(children[i], depth + 1, into);
            else
                addAttachment(children[i], childInfo);
        }
    }

    Body textBody(const vmime::bodyPart& part, const PartInfo& info)
    {
        Body b;
        bool encodingOk = true;
        const QByteArray bytes = decodedBytes(part, &encodingOk);
        if (!encodingOk)
            problem(QStringLiteral("Unknown transfer encoding; the text is shown as it was sent."));
        QByteArray cs = info.charset;
        if (cs.isEmpty() && info.subtype == "html")
            cs = sniffHtmlCharset(bytes);
        if (cs.isEmpty() && !m_hint.isEmpty() && !isValidUtf8(bytes))
            cs = normalizedCharset(m_hint);
        bool known = true;
        bool clean = true;
        QString text = decodeTextChecked(bytes, QString::fromLatin1(cs), &known, &clean);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (info.flowed && info.subtype == "plain")
            text = unflowed(text, info.delsp);
        if (!known) {
            problem(QStringLiteral("Unknown charset \"%1\"; the text is shown with a guessed one.")
                        .arg(QString::fromLatin1(cs)));
            cs = isValidUtf8(bytes) ? QByteArray("utf-8") : QByteArray("iso-8859-1");
        } else if (!clean) {
            problem(QStringLiteral("The text has bytes that are not valid in its charset \"%1\"; they are shown as replacement characters.")
                        .arg(QString::fromLatin1(cs.isEmpty() ? QByteArray("utf-8") : cs)));
        }
        if (cs.isEmpty() || cs == "us-ascii") {
            // Report what the unlabelled bytes were read as.
            const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) == 0; });
            if (!(cs == "us-ascii" && ascii))
                cs = isValidUtf8(bytes) ? QByteArray("utf-8") : QByteArray("iso-8859-1");
        }
        b.charset = QString::fromLatin1(cs);
        if (info.subtype == "html") {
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
        if (into.haveHtml)
            into.html += more.haveHtml ? more.html : plainTextToHtml(more.text);
        else if (more.haveHtml) {
            into.html = plainTextToHtml(into.text) + more.html;
            into.haveHtml = true;
        }
    }

    void addAttachment(const PartPtr& part, const PartInfo& info)
    {
        FoundAttachment found;
        found.part = part;
        AttachmentInfo& a = found.info;
        a.index = attachments.size();
        a.contentType = QString::fromLatin1(info.type + '/' + info.subtype);
        a.contentId = info.contentId;
        QString name = info.fileName;
        if (name.trimmed().isEmpty() && info.type == "message" && info.subtype == "rfc822") {
            const RawHeaders inner = splitHeaders(decodedBytes(*part).left(64 * 1024));
            const QString subject = decodeHeaderTextWithHint(inner.value("Subject"), m_hint);
            if (!subject.isEmpty())
                name = subject + QStringLiteral(".eml");
        }
        a.name = sanitizeFileName(name);
        if (a.name.isEmpty()) {
            a.name = QStringLiteral("attachment-%1").arg(a.index + 1);
            QString suffix;
            if (info.type == "message" && info.subtype == "rfc822")
                suffix = QStringLiteral("eml");
            else
                suffix = QMimeDatabase().mimeTypeForName(a.contentType).preferredSuffix();
            if (!suffix.isEmpty())
                a.name += QLatin1Char('.') + suffix;
        }
        if (m_wantSizes)
            a.size = decodedSize(*part);
        attachments.append(found);
    }
};

// What vmime needs of a message: its MIME header fields and the body. Address, routing and trace fields
// are read by splitHeaders() already, and vmime's parsing of them is the costly part of a small mail.
std::string vmimeInput(const QByteArray& raw, const RawHeaders& h)
{
    std::string input;
    const int bodySize = h.bodyOffset < 0 ? 0 : raw.size() - h.bodyOffset;
    input.reserve(size_t(bodySize) + 512);
    for (const auto& f : h.fields) {
        if (qstrnicmp(f.first.constData(), "Content-", 8) != 0 && qstricmp(f.first.constData(), "MIME-Version") != 0)
            continue;
        input.append(f.first.constData(), size_t(f.first.size()));
        input.append(": ");
        input.append(f.second.constData(), size_t(f.second.size()));
        input.append("\r\n");
    }
    input.append("\r\n");
    if (bodySize > 0)
        input.append(raw.constData() + h.bodyOffset, size_t(bodySize));
    return input;
}

// Parses raw with vmime and walks it; false when vmime gave up (the walker is then empty).
bool walkMessage(const QByteArray& raw, const RawHeaders& h, Walker& walker, QString* error)
{
    try {
        auto msg = std::make_shared<vmime::message>();
        msg->parse(vmimeInput(raw, h));
        walker.walk(msg);
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        if (error)
            *error = QStringLiteral("unknown error");
    }
    return false;
}

bool findAttachment(const QByteArray& raw, int index, FoundAttachment* out)
{
    if (index < 0)
        return false;
    const RawHeaders h = splitHeaders(raw);
    if (!h.looksLikeMail)
        return false;
    Walker walker(raw, rawCharsetHint(raw, h), false);
    if (!walkMessage(raw, h, walker, nullptr) || index >= walker.attachments.size())
        return false;
    *out = walker.attachments.at(index);
    return true;
}

void collectByContentId(const PartPtr& part, const QByteArray& cid, int depth, PartPtr* found)
{
    if (!part || *found || depth > kMaxDepth)
        return;
    const auto header = part->getHeader();
    if (header) {
        if (const auto field = header->findField("Content-ID")) {
            if (const auto value = field->getValue()) {
                if (stripAngles(QByteArray::fromStdString(value->generate())) == cid) {
                    *found = part;
                    return;
                }
            }
        }
    }
    const auto body = part->getBody();
    if (!body)
        return;
    for (const auto& child : body->getPartList())
        collectByContentId(child, cid, depth + 1, found);
}

} // namespace

ParsedMail parse(const QByteArray& raw)
{
    ParsedMail mail;
    try {
        const RawHeaders h = splitHeaders(raw);
        mail = headersFrom(raw, h);
        if (!mail.ok)
            return mail;
        const QString hint = rawCharsetHint(raw, h);
        Walker walker(raw, hint, true);
        QString vmimeError;
        Body body;
        QStringList problems;
        if (walkMessage(raw, h, walker, &vmimeError)) {
            body = walker.body;
            problems = walker.problems;
            for (const FoundAttachment& f : walker.attachments)
                mail.attachments.append(f.info);
        } else {
            // vmime could not read the structure: show what follows the headers as text.
            problems << QStringLiteral("The message structure could not be read (%1); its text is shown as it stands.")
                            .arg(vmimeError);
            const QByteArray rest = h.bodyOffset < 0 ? QByteArray() : raw.mid(h.bodyOffset);
            bool ok = true;
            body.text = decodeText(rest, hint, &ok);
            body.haveText = true;
            body.charset = ok && !hint.isEmpty() ? hint : (isValidUtf8(rest) ? QStringLiteral("utf-8")
                                                                              : QStringLiteral("iso-8859-1"));
        }
        if (body.haveHtml) {
            mail.htmlBody = body.html;
            mail.textBody = body.haveText ? body.text : Html2Text(body.html);
        } else if (body.haveText) {
            mail.textBody = body.text;
            mail.htmlBody = plainTextToHtml(body.text);
        }
        mail.charset = body.charset;
        for (AttachmentInfo& a : mail.attachments) {
            if (!a.contentId.isEmpty() && body.haveHtml)
                a.isInline = body.html.contains(QStringLiteral("cid:") + a.contentId, Qt::CaseInsensitive)
                             || body.html.contains(QStringLiteral("cid:")
                                                       + QString::fromLatin1(QUrl::toPercentEncoding(a.contentId)),
                                                   Qt::CaseInsensitive);
        }
        mail.error = problems.join(QLatin1Char(' '));
        if (!mail.error.isEmpty())
            LOG_INFO(1, "mime: %s (message-id %s)", mail.error.toUtf8().constData(), mail.messageId.toUtf8().constData());
    } catch (const std::exception& e) {
        mail.error = QStringLiteral("The message body could not be read: %1").arg(QString::fromLocal8Bit(e.what()));
        LOG_ERROR(1, "mime: %s", mail.error.toUtf8().constData());
    } catch (...) {
        mail.error = QStringLiteral("The message body could not be read.");
        LOG_ERROR(1, "mime: %s", mail.error.toUtf8().constData());
    }
    return mail;
}

QByteArray attachmentData(const QByteArray& raw, int index)
{
    try {
        FoundAttachment found;
        if (!findAttachment(raw, index, &found))
            return QByteArray();
        return decodedBytes(*found.part);
    } catch (...) {
        return QByteArray();
    }
}

QByteArray partByContentId(const QByteArray& raw, const QString& cid, QString* contentType)
{
    if (contentType)
        contentType->clear();
    try {
        QString id = cid.trimmed();
        if (id.startsWith(QLatin1String("cid:"), Qt::CaseInsensitive))
            id = QUrl::fromPercentEncoding(id.mid(4).toLatin1());
        const QByteArray wanted = stripAngles(id.toUtf8());
        const RawHeaders h = splitHeaders(raw);
        if (wanted.isEmpty() || !h.looksLikeMail)
            return QByteArray();
        auto msg = std::make_shared<vmime::message>();
        msg->parse(vmimeInput(raw, h));
        PartPtr found;
        collectByContentId(msg, wanted, 0, &found);
        if (!found)
            return QByteArray();
        if (contentType) {
            const PartInfo info = readPartInfo(*found, QString());
            *contentType = QString::fromLatin1(info.type + '/' + info.subtype);
        }
        return decodedBytes(*found);
    } catch (...) {
        return QByteArray();
    }
}

QString extractAttachment(const QByteArray& raw, int index, const QString& dir)
{
    try {
        FoundAttachment found;
        if (!findAttachment(raw, index, &found)) {
            LOG_ERROR(1, "mime: attachment %d not found for extraction", index);
            return QString();
        }
        const QByteArray data = decodedBytes(*found.part);
        if (dir.isEmpty() || !QDir().mkpath(dir)) {
            LOG_ERROR(1, "mime: cannot create folder %s", dir.toUtf8().constData());
            return QString();
        }
        const QString folder = QFileInfo(dir).canonicalFilePath();
        if (folder.isEmpty())
            return QString();
        // The name came out of the message: clean it again, whatever the walker did.
        QString name = sanitizeFileName(found.info.name);
        if (name.isEmpty())
            name = QStringLiteral("attachment-%1").arg(index + 1);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot > 0 ? name.left(dot) : name;
        const QString ext = dot > 0 ? name.mid(dot) : QString();
        for (int n = 1; n < 10000; ++n) {
            const QString candidate = n == 1 ? name : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
            const QString path = folder + QLatin1Char('/') + candidate;
            if (QFileInfo(path).absolutePath() != folder)
                return QString();
            QFile file(path);
            // NewOnly (O_EXCL): never replaces a file and never follows a planted link.
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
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
            if (!existing.exists() && !existing.isSymLink()) {
                LOG_ERROR(1, "mime: cannot create %s: %s", path.toUtf8().constData(),
                          file.errorString().toUtf8().constData());
                return QString();
            }
        }
    } catch (...) {
    }
    return QString();
}

} // namespace marrow::mime
