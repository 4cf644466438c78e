/*
 * Talks to the web API for one account. tolanLogin sends the credentials and keeps the session
 * result in m_logRes. getIconInfo and getBubbleInfo then send notice requests carrying that
 * session's sid and rmkey to the given server, parse the reply through SkyletParse and write any
 * decoded pictures under the account's picture folder. The notice calls read m_logRes and
 * m_loginInfo as the last login left them, so they belong after a successful tolanLogin.
 * Base64_To_Image removes the file and folders it created itself when a write fails.
 */
#include "ActiveHttpWrapper.h"

#include "SkyletParse.h"
#include "rolodan/CJsonHelper.h"
#include "skyletBack.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStringList>

namespace {

// Request paths: %1 and %2 take the URL-encoded sid and rmkey of the session.
const char kIconPath[] = "/webmail/service/mail/data?func=mail:getIconInfo&appType=PC&sid=%1&rmkey=%2";
const char kBubblePath[] = "/webmail/service/mail/data?func=mail:getBubbleInfo&appType=PC&sid=%1&rmkey=%2";
// Kept as the service expects it: the first break is a bare LF, the second CR LF; the transport
// sends each part as its own header line.
const char kNoticeHeader[] = "Accept: text/javascript\nContent-Type: application/xml; charset=UTF-8\r\nContent-Length: %1";

// Pictures larger than this are refused before decoding (a few bytes can claim gigapixels).
const int kMaxPictureSide = 4096;

std::string fillPath(const char* pattern, const std::string& sid, const std::string& rmkey)
{
    // Both placeholders are filled in one arg() call, so a sid whose text contains "%2" is not
    // substituted a second time.
    return QString::fromLatin1(pattern)
        .arg(QString::fromStdString(CHttpRequest::UrlEncode(sid)),
             QString::fromStdString(CHttpRequest::UrlEncode(rmkey)))
        .toStdString();
}

std::string noticeHeader(std::size_t bodyLength)
{
    // With the empty notice body this yields a header ending in "Content-Length: 0".
    return QString::fromLatin1(kNoticeHeader).arg(qulonglong(bodyLength)).toStdString();
}

// The folders that mkpath(folder) would create, outermost first.
QStringList missingFolders(const QString& folder)
{
    QStringList missing;
    QString dir = QDir::cleanPath(folder);
    // Walks upward from the cleaned folder until it meets one that exists. For example, for
    // /d/config/a_activite where only /d exists, the list becomes /d/config, then
    // /d/config/a_activite.
    while (!dir.isEmpty() && !QFileInfo::exists(dir)) {
        missing.prepend(dir);
        const QString parent = QFileInfo(dir).path();
        // The root's parent is the root itself; stopping there keeps the loop finite.
        if (parent == dir)
            break;
        dir = parent;
    }
    return missing;
}

void removeFolders(const QStringList& created)
{
    // Removes innermost first, since a folder can only be removed once its child is gone. rmdir
    // leaves any folder that is not empty.
    for (int i = created.size() - 1; i >= 0; --i)
        QDir().rmdir(created.at(i));
}

} // namespace

ActiveHttpWrapper::ActiveHttpWrapper() = default;
ActiveHttpWrapper::ActiveHttpWrapper(const ActiveHttpWrapper& other) = default;
ActiveHttpWrapper& ActiveHttpWrapper::operator=(const ActiveHttpWrapper& other) = default;
ActiveHttpWrapper::~ActiveHttpWrapper() = default;

QString ActiveHttpWrapper::SafeAccountName(const std::string& account)
{
    const QString name = QString::fromUtf8(account.data(), int(account.size()));
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const bool keep = (c.unicode() < 0x80 && (c.isLetterOrNumber() || QStringLiteral("@._+-").contains(c)))
            || (c.unicode() >= 0x80 && c.isLetterOrNumber());
        safe += keep ? c : QChar('_');
    }
    // No parent references and no hidden names: ".." and a leading dot become "_".
    while (safe.contains(QStringLiteral("..")))
        safe.replace(QStringLiteral(".."), QStringLiteral("_"));
    // For example, "..x" has already become "_x" above, while ".x" becomes "_x" here.
    if (safe.startsWith('.'))
        safe[0] = '_';
    // Caps the name at 200 characters so the folder name stays a bounded single part.
    return safe.left(200);
}

QString ActiveHttpWrapper::PictureFolder(const std::string& account)
{
    // cleanPath collapses any doubled separators left by joining the data root and the parts.
    return QDir::cleanPath(GetDataRoot() + QStringLiteral("/config/") + SafeAccountName(account)
                           + QStringLiteral("_activite"));
}

SYNC_CODE ActiveHttpWrapper::tolanLogin(const tagLoginInfo& info, tagLogRes& res)
{
    // The login carries the account's password: over plain http anyone on the way could read it.
    // Such a server is refused before anything is sent; nothing of the login is kept.
    if (CHttpBase::IsPlainHttp(info.server)) {
        LOG_ERROR(1, "tolanLogin refused: the web API server is a plain http:// address; the account "
                     "password is sent over https only");
        res.errorText = "web API login refused: plain http";
        return SYNC_BAD_REQUEST;
    }
    // Credentials and settings are stored only after the http check, so a refused login leaves the
    // previous state in place.
    m_request.m_account = info.account;
    m_request.m_password = info.password;
    m_request.m_loginType = info.settings.loginType;
    m_request.m_appType = info.settings.appType;
    server = info.server;
    m_loginInfo = info;

    std::string path, body;
    m_request.StandardGenerateRequest(REQUEST_TYPE_LOGIN, std::string(), path, body);
    // The header is built from the body's length, so it has to follow body generation.
    const std::string header = CHttpRequest::GenerateDefaultHeaderInfo(body.size(), false);

    std::string error, reply;
    const SYNC_CODE rc = RequestData(server, path, body, header, error, reply);
    if (rc != SYNC_SUCCESS) {
        // The login path carries no credentials (they travel in the body).
        LOG_DEBUG(1, "tolanLogin error, server:%s, strObject:%s", server.c_str(), path.c_str());
        res.errorText = "登录时网络请求失败";
        return rc;
    }

    // Preset to a non-zero code, so a reply that the parser cannot read still counts as a failed
    // login rather than a success.
    m_logRes.code = 11;
    CJsonHelper::tolanParseLoginResult(reply, m_logRes);
    if (m_logRes.code != 0) {
        res = m_logRes;
        LOG_DEBUG(1, "tolanLogin error errorCoe=%d!", m_logRes.code);
        // Service code 10 maps to the refused result. Every other non-zero code, the preset 11
        // included, maps to the failed one.
        return m_logRes.code == 10 ? SYNC_LOGIN_REFUSED : SYNC_LOGIN_FAILED;
    }
    // The user name is the part before '@'. An account without '@' is kept whole, since find
    // returns npos and substr then takes everything.
    m_logRes.userName = info.account.substr(0, info.account.find('@'));
    res = m_logRes;
    return SYNC_SUCCESS;
}

SYNC_CODE ActiveHttpWrapper::requestNotice(const char* pattern, const char* what, std::string& serverAddress,
                                           std::string& reply)
{
    // Remembers the server for later calls. The header's Content-Length comes from the same empty
    // body that is sent.
    server = serverAddress;
    const std::string path = fillPath(pattern, m_logRes.sid, m_logRes.rmkey);
    const std::string body;
    std::string error;
    const SYNC_CODE rc = RequestData(server, path, body, noticeHeader(body.size()), error, reply);
    if (rc != SYNC_SUCCESS) {
        // The session keys stay out of the log.
        LOG_DEBUG(1, "%s error, server:%s, strObject:%s", what, server.c_str(),
                  fillPath(pattern, std::string(), std::string()).c_str());
    }
    return rc;
}

SYNC_CODE ActiveHttpWrapper::getIconInfo(std::string& serverAddress, skyletBack& back)
{
    LOG_DEBUG(1, "start getIconInfo");
    std::string reply;
    const SYNC_CODE rc = requestNotice(kIconPath, "getIconInfo", serverAddress, reply);
    if (rc != SYNC_SUCCESS)
        return rc;

    LOG_DEBUG(1, "start Parse getIconInfo");
    // No picture is written in this case, so back.saved and back.iconPath stay as they were handed
    // in.
    if (!SkyletParse::ParseSkyletIconInfo(reply.c_str(), back) || back.code != 0) {
        LOG_DEBUG(1, "Parse getIconInfo error");
        return rc;
    }
    // The same icon file is overwritten on each successful fetch; iconPath is set only when the
    // write succeeded.
    QString file = PictureFolder(m_loginInfo.account) + QStringLiteral("/picIcon.png");
    if (Base64_To_Image(back.picIcon, file)) {
        back.saved = true;
        back.iconPath = file;
    }
    return rc;
}

SYNC_CODE ActiveHttpWrapper::getBubbleInfo(std::string& serverAddress, skyletBack& back)
{
    LOG_DEBUG(1, "start getBubbleInfo");
    std::string reply;
    const SYNC_CODE rc = requestNotice(kBubblePath, "getBubbleInfo", serverAddress, reply);
    if (rc != SYNC_SUCCESS)
        return rc;

    LOG_DEBUG(1, "start ParseSkyletBubbleInfo");
    if (!SkyletParse::ParseSkyletBubbleInfo(reply.c_str(), back) || back.code != 0) {
        LOG_DEBUG(1, "ParseSkyletBubbleInfo error");
        return rc;
    }
    const QString pattern = PictureFolder(m_loginInfo.account) + QStringLiteral("/picBubble%1Str.png");
    // place counts every slot, empty ones too, so file numbers follow the reply's picture
    // positions. For example, the third entry goes to picBubble2Str.png even when the first two
    // are empty.
    int place = 0;
    for (std::string& picture : back.bubblePictures) {
        QString file = pattern.arg(place++);
        if (picture.empty())
            continue;
        if (Base64_To_Image(picture, file)) {
            back.saved = true;
            back.bubblePaths.append(file);
        }
    }
    return rc;
}

bool ActiveHttpWrapper::Base64_To_Image(std::string& base64, QString& path)
{
    // Rejects before any decoding; trimmed() makes a path made only of spaces count as blank.
    if (base64.empty() || path.trimmed().isEmpty())
        return false;

    // Decode and check the picture before anything touches the disk, so that a reply without a
    // usable picture leaves nothing behind.
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(base64));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // size() reads only the image header. When the header cannot be read the size is invalid, and
    // the check is then left to read().
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) {
        LOG_ERROR(1, "Base64_To_Image picture too large (%dx%d)", size.width(), size.height());
        return false;
    }
    const QImage image = reader.read();
    if (image.isNull())
        return false;

    const QString target = QDir::cleanPath(path);
    const QString folder = QFileInfo(target).path();
    // Notes which folders and whether the target existed before writing, so a failure removes only
    // what this call created.
    const QStringList created = missingFolders(folder);
    const bool existed = QFileInfo::exists(target);
    if (!QDir().mkpath(folder)) {
        removeFolders(created);
        return false;
    }
    if (!image.save(target)) {
        // A file that existed before is left in place; only a file this call created is removed.
        if (!existed)
            QFile::remove(target);
        removeFolders(created);
        return false;
    }
    return true;
}

void ActiveHttpWrapper::Stop()
{
    // Only the base transport is stopped; the stored login and session result are kept.
    CHttpBase::Stop();
}
