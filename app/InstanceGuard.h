#pragma once
// Keeps the program to one running instance per program folder (and data root), and carries a second
// start's request to the running instance: come to the front, or open a path.
// The guard is an flock()ed file below the data root, so a crashed holder never blocks a later start;
// requests travel over a local socket in a folder only this user can enter.
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class InstanceGuard : public QObject {
    Q_OBJECT
public:
    // appDir: QCoreApplication::applicationDirPath(); dataRoot: the data root.
    InstanceGuard(const QString& appDir, const QString& dataRoot, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // application directory + "__TARVIK__" + "onlyinstance"
    static QString guardKey(const QString& appDir);
    QString lockFilePath() const { return m_lockPath; }
    QString serverPath() const { return m_serverPath; }

    // True when this process is now the one instance; it then listens for requests.
    bool tryAcquire();
    bool isHolder() const { return m_lockFd >= 0; }

    // The sender side, run by a second start: no argument asks for the front, otherwise the first
    // argument is the path to open. True when the running instance confirmed the request.
    bool triggerShow(const QStringList& arguments);

signals:
    void sigShowRequested();
    void sigOpenPathRequested(const QString& path);

private:
    void onNewConnection();
    bool send(const QByteArray& request);

    QString m_lockPath;
    QString m_serverPath;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
};
