/*
 * Keeps one running instance per program folder and data root, and passes a later start's request
 * to that instance. The constructor derives two names from a SHA-1 digest of guardKey(appDir) and
 * dataRoot: a lock file under <dataRoot>/run and a socket in a folder private to this user.
 * tryAcquire() takes a non-blocking exclusive flock on the lock file, and the holder then replaces
 * any stale socket and listens on it. A second start calls triggerShow(), which encodes the
 * request with HandOver and sends it through send(). That succeeds only on the reply "OK\n". On
 * the holder's side, onNewConnection() checks the peer's user id and emits a signal once a
 * HandOver::Reader has a whole request.
 */
#include "InstanceGuard.h"

#include "HandOverMessage.h"
#include "tessel/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The client uses this limit for each of its waits (connect, write, reply), and the holder uses it
// as the time a connection has to finish its request.
constexpr int kWaitMs = 3000;

// A folder for the socket that only this user can enter: $XDG_RUNTIME_DIR when it is private,
// else <tmp>/zedo-<uid> made 0700 (refused when someone else owns it), else the data root.
QString privateRuntimeDir(const QString& fallback)
{
    const uid_t uid = ::getuid();
    // lstat does not follow links, so a symlink is not a directory and is refused. The folder must
    // belong to this uid and have every group and other permission bit cleared.
    auto isPrivate = [uid](const QByteArray& path) {
        struct stat st;
        return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid
            && (st.st_mode & 077) == 0;
    };
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    // Only an absolute value counts. An unset or relative XDG_RUNTIME_DIR falls through to the
    // temp folder.
    if (!xdg.isEmpty() && xdg.startsWith('/') && isPrivate(xdg))
        return QFile::decodeName(xdg);
    const QByteArray tmp = QFile::encodeName(QDir::tempPath() + QStringLiteral("/zedo-") + QString::number(uid));
    ::mkdir(tmp.constData(), 0700);
    // The result of mkdir is not checked. When the folder already exists, this test alone decides
    // whether it can be used, whoever made it.
    if (isPrivate(tmp))
        return QFile::decodeName(tmp);
    // The fallback is the run folder that the constructor passes in, under the data root.
    return fallback;
}

bool peerIsSameUser(QLocalSocket* socket)
{
    // SO_PEERCRED gives the credentials of the process at the other end of the Unix-domain socket.
    // If the query fails, the peer counts as another user.
    struct ucred cred;
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

} // namespace

InstanceGuard::InstanceGuard(const QString& appDir, const QString& dataRoot, QObject* parent)
    : QObject(parent)
{
    // Copies in different folders, or on different data roots, keep apart.
    const QByteArray id = QCryptographicHash::hash((guardKey(appDir) + QLatin1Char('\n') + dataRoot).toUtf8(),
                                                   QCryptographicHash::Sha1)
                              .toHex()
                              .left(20);
    const QString runDir = dataRoot + QStringLiteral("/run");
    m_lockPath = runDir + QStringLiteral("/instance-") + QString::fromLatin1(id) + QStringLiteral(".lock");
    // The socket's folder may differ from runDir, but both names carry the same id. A holder and a
    // second start that compute it from the same appDir and dataRoot therefore meet on the same
    // socket.
    m_serverPath = privateRuntimeDir(runDir) + QStringLiteral("/zedo-") + QString::fromLatin1(id) + QStringLiteral(".sock");
}

InstanceGuard::~InstanceGuard()
{
    // Closing the descriptor drops the flock. The lock file itself stays, and the next start opens
    // and locks it again.
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0) {
        ::close(m_lockFd);   // releases the lock
        m_lockFd = -1;
    }
}

QString InstanceGuard::guardKey(const QString& appDir)
{
    return appDir + QStringLiteral("__TARVIK__") + QStringLiteral("onlyinstance");
}

bool InstanceGuard::tryAcquire()
{
    // A holder that calls this again gets true without opening the file a second time.
    if (m_lockFd >= 0)
        return true;
    QDir().mkpath(QFileInfo(m_lockPath).absolutePath());
    const QByteArray path = QFile::encodeName(m_lockPath);
    // O_NOFOLLOW makes open fail when the lock path is a symlink. O_CLOEXEC keeps started child
    // processes from inheriting the descriptor, and with it the lock.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        LOG_ERROR(0, "instance guard: cannot open %s: %s", path.constData(), strerror(errno));
        return false;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting. The descriptor is closed so that
    // only the holder keeps the file open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    // The holder's process id, for people (and tests) looking for the running instance.
    const QByteArray pid = QByteArray::number(static_cast<qlonglong>(::getpid())) + '\n';
    // Truncating first removes digits that a longer pid from an earlier holder left behind. A
    // failed truncate or write only leaves the pid text out; the lock is held either way.
    if (::ftruncate(fd, 0) == 0)
        (void)::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0);

    // A socket file left by a crashed holder would block listen(); we hold the lock, so it is stale.
    QLocalServer::removeServer(m_serverPath);
    m_server = new QLocalServer(this);
    // UserAccessOption restricts the socket file to this user, on top of the private folder and
    // the uid check on each connection.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen is only logged, and tryAcquire still returns true. The lock alone decides
    // which process is the instance, and requests from later starts then get no answer.
    if (!m_server->listen(m_serverPath))
        LOG_ERROR(0, "instance guard: cannot listen on %s: %s", qPrintable(m_serverPath),
                  qPrintable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::onNewConnection);
    return true;
}

void InstanceGuard::onNewConnection()
{
    // Takes every pending connection in one pass. Each socket deletes itself once it disconnects,
    // whether it was aborted or answered.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        // The Reader is shared by the readyRead handler and the direct call below. Bytes that
        // arrive in several pieces therefore collect in one Reader for this connection.
        auto reader = std::make_shared<HandOver::Reader>();
        // A peer that never finishes its request is dropped.
        QTimer::singleShot(kWaitMs, socket, [socket] { socket->abort(); });
        // The single-shot abort above uses the socket as its context, so it is dropped if the
        // socket is deleted first. The read is capped at one request's size, so extra bytes from
        // the peer stay unread.
        auto consume = [this, socket, reader] {
            // At most one request's worth is ever read: header, 519 path bytes and the NUL.
            const QByteArray bytes = socket->read(32 + HandOver::kPathSegmentSize + 2);
            const HandOver::Reader::State state = reader->feed(bytes);
            if (state == HandOver::Reader::NeedMore)
                return;
            if (state == HandOver::Reader::Invalid) {
                qWarning() << "InstanceGuard" << "invalid hand-over request dropped";
                socket->abort();
                return;
            }
            // The reply is written and flushed before the signal is emitted. The sender's wait can
            // end before the handler opens a window or a path.
            socket->write("OK\n");
            socket->flush();
            socket->disconnectFromServer();
            if (state == HandOver::Reader::Show)
                emit sigShowRequested();
            else
                emit sigOpenPathRequested(reader->path());
        };
        connect(socket, &QLocalSocket::readyRead, this, consume);
        // Bytes that arrived before the readyRead connection existed raise no new signal, so they
        // are consumed here.
        if (socket->bytesAvailable() > 0)
            consume();
    }
}

bool InstanceGuard::send(const QByteArray& request)
{
    // The client is blocking and uses its own local socket, so the second start needs no running
    // event loop for it.
    QLocalSocket socket;
    socket.connectToServer(m_serverPath);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(kWaitMs))
        return false;
    // Reads until the three reply bytes are there or a wait times out. With fewer bytes, read(3)
    // cannot equal "OK\n" and send returns false.
    while (socket.bytesAvailable() < 3) {
        if (!socket.waitForReadyRead(kWaitMs))
            break;
    }
    return socket.read(3) == "OK\n";
}

bool InstanceGuard::triggerShow(const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        if (!send(HandOver::encodeShow())) {
            qWarning() << "MainWindow::triggerShow" << "no running instance answered";
            return false;
        }
        return true;
    }
    const QString path = arguments.first();
    // A path that HandOver cannot fit into one request is refused before any connection is made.
    if (!HandOver::pathFits(path)) {
        qCritical() << "MainWindow::triggerShow" << "emlPath too long!";
        return false;
    }
    if (!send(HandOver::encodePath(path))) {
        qWarning() << "MainWindow::triggerShow" << "no running instance answered";
        return false;
    }
    return true;
}
