/*
 * Mails a crash report over SMTP with libcurl. buildMessage turns the report's text and readable
 * attachment files into one multipart/mixed message in memory. send then uploads it over required
 * TLS to the report mailbox's server, feeding libcurl piecewise through readUpload. Header text
 * goes through encodeHeaderText and attachment names through fileNameParameter; the body and files
 * are base64 in 76-character lines. An optional atomic flag lets another thread abort the transfer
 * through the progress callback.
 */
#include "CrashMailer.h"

#include "CrashReport.h"
#include "ReportMailbox.h"
#include "tessel/SafeText.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <curl/curl.h>
#include <mutex>

namespace {

QByteArray wrapBase64(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Reserves room for a CRLF per 76-character line: 200 base64 characters make 3 lines and need
    // 206 bytes, which is 200 + 2*2 + 2.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    // Every line ends in CRLF, the last one included; empty data gives an empty result.
    for (int i = 0; i < b64.size(); i += 76) {
        out += b64.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

// A file name as a header parameter: the one safe name (no quotes, backslashes or line breaks are
// left in it), quoted when plain ASCII, else in the RFC 2231 form.
QByteArray fileNameParameter(const char* parameter, const QString& path)
{
    const QByteArray name = SafeFileName(QFileInfo(path).fileName()).toUtf8();
    bool ascii = true;
    // Any byte of 0x80 or above selects the encoded form: "report.txt" stays quoted, while
    // "résumé.txt" becomes filename*=UTF-8''r%C3%A9sum%C3%A9.txt.
    for (char c : name)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return QByteArray(parameter) + "=\"" + name + '"';
    return QByteArray(parameter) + "*=UTF-8''" + name.toPercentEncoding();
}

QByteArray rfc2822Date(const QDateTime& date)
{
    // The C locale keeps day and month names in English. The offset follows as ±hhmm, so 19800
    // seconds gives +0530 (5 hours, then 1800/60 = 30 minutes) and -3600 gives -0100.
    return QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() + ' '
        + (date.offsetFromUtc() >= 0 ? '+' : '-')
        + QByteArray::number(qAbs(date.offsetFromUtc()) / 3600).rightJustified(2, '0')
        + QByteArray::number(qAbs(date.offsetFromUtc()) % 3600 / 60).rightJustified(2, '0');
}

// The message bytes, and how far libcurl's reads have got into them.
struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

// Copies at most size*count bytes from the current offset. Returning 0 once everything is sent
// ends the upload.
size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* up = static_cast<Upload*>(user);
    const qsizetype room = static_cast<qsizetype>(size * count);
    const qsizetype n = qMin(room, up->data.size() - up->offset);
    if (n <= 0)
        return 0;
    memcpy(buffer, up->data.constData() + up->offset, static_cast<size_t>(n));
    up->offset += n;
    return static_cast<size_t>(n);
}

// A non-zero return makes libcurl abort the transfer; a null flag never aborts.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* abort = static_cast<const std::atomic<bool>*>(user);
    return abort && abort->load() ? 1 : 0;
}

void initCurlOnce()
{
    // curl_global_init is not thread-safe, so call_once runs it once for the whole process.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

namespace CrashMailer {

QByteArray encodeHeaderText(const QString& text)
{
    QString clean = text;
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    bool plain = true;
    // Printable ASCII (0x20 to 0x7E) passes unchanged, and anything else, tabs included, switches
    // to encoded words. Line breaks were removed above, so the text stays on its header line.
    for (QChar c : clean)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            plain = false;
    if (plain)
        return clean.toLatin1();
    // Encoded words of whole characters, each short enough for a header line.
    QByteArray out;
    QByteArray chunk;
    for (int i = 0; i < clean.size(); ++i) {
        QString ch(clean.at(i));
        // A surrogate pair is kept together so no character is split across two encoded words.
        if (clean.at(i).isHighSurrogate() && i + 1 < clean.size())
            ch += clean.at(++i);
        const QByteArray bytes = ch.toUtf8();
        // 45 UTF-8 bytes encode to 60 base64 characters; with the 12 characters of =?UTF-8?B? and
        // ?=, each word stays within 72. Words after the first start folded continuation lines.
        if (chunk.size() + bytes.size() > 45) {
            out += (out.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        out += (out.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + chunk.toBase64() + "?=";
    return out;
}

QByteArray buildMessage(const CrashReport& report, const ReportMailbox& box, const QDateTime& date,
                        const QByteArray& boundary)
{
    const QStringList to = box.allRecipients();
    QByteArray m;
    m += "From: <" + box.login.toUtf8() + ">\r\n";
    m += "To: ";
    // Recipients are written as "<a>, <b>": bare addresses with no display names.
    for (int i = 0; i < to.size(); ++i)
        m += (i ? ", <" : "<") + to.at(i).toUtf8() + ">";
    m += "\r\n";
    m += "Subject: " + encodeHeaderText(report.subject()) + "\r\n";
    m += "Date: " + rfc2822Date(date) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    m += "\r\n";
    // The text part comes first, then one part per attachment; the closing delimiter carries the
    // extra trailing dashes.
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += wrapBase64(report.text().toUtf8());
    for (const QString& path : report.attachments()) {
        QFile f(path);
        // An attachment that cannot be opened is left out, and the mail still goes.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        m += "--" + boundary + "\r\n";
        m += "Content-Type: application/octet-stream; " + fileNameParameter("name", path) + "\r\n";
        m += "Content-Disposition: attachment; " + fileNameParameter("filename", path) + "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n\r\n";
        m += wrapBase64(f.readAll());
    }
    m += "--" + boundary + "--\r\n";
    return m;
}

bool send(const CrashReport& report, const ReportMailbox& box, QString* error, const std::atomic<bool>* abort)
{
    // Sets *error only when a pointer was given and always returns false, so each check can return
    // through it.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!box.isConfigured())
        return fail(QStringLiteral("no report mailbox configured"));
    const QStringList to = box.allRecipients();
    if (to.isEmpty())
        return fail(QStringLiteral("no valid recipient"));

    initCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl)
        return fail(QStringLiteral("cannot start libcurl"));

    Upload up;
    // Base64 lines never contain '-' or '_', so the boundary cannot occur inside an encoded part;
    // the UUID makes each mail's boundary different.
    const QByteArray boundary = "----=_crash_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    up.data = buildMessage(report, box, QDateTime::currentDateTime(), boundary);

    const QByteArray url = box.url().toUtf8();
    const QByteArray user = box.login.toUtf8();
    const QByteArray pass = box.password.toUtf8();
    const QByteArray from = "<" + user + ">";
    const QByteArray ca = QFile::encodeName(box.caFile);
    // libcurl keeps using this list during the transfer, so it is freed only after
    // curl_easy_perform.
    curl_slist* rcpt = nullptr;
    for (const QString& r : to)
        rcpt = curl_slist_append(rcpt, ("<" + r.toUtf8() + ">").constData());

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // CURLUSESSL_ALL fails the transfer unless TLS is used, and peer and host name checks stay on.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a CA file, libcurl's default certificate store is used.
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, pass.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    // With an SMTP URL, UPLOAD makes libcurl send the message it pulls from the read callback.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Keeps libcurl from using signals, as it must when called off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    // Progress callbacks are off by default; turning them on is what lets onProgress check the
    // abort flag.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));

    // Blocks until the mail is sent, fails, passes the 120-second total limit or is aborted. The
    // list and handle are freed in every case before the result is checked.
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK)
        return fail(QString::fromUtf8(curl_easy_strerror(rc)));
    return true;
}

} // namespace CrashMailer
