#pragma once
// The program-update side of the main window: the update-check thread, the "update mail" notice in
// the window's corner, the questions before installing a downloaded version, and the installer start.
// While the client is locked every one of them waits for the next unlock.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;
class UpdateCapacity;
class UpdateThread;

class UpdatePrompts : public QObject {
    Q_OBJECT
public:
    // host: the window the corner notice sits in.
    explicit UpdatePrompts(QWidget* host);

    // Starts the check thread once; false when it runs already.
    bool startThread();
    // At exit: ends the thread's loop and waits for it, so no check runs into the shut-down.
    void stopThread();
    UpdateThread* thread() const { return m_thread; }

    // The corner notice with the version text of the check thread.
    void showNotice(const QString& text);
    // Keeps the notice in the host's corner after a move or resize.
    void placeNotice();

    void installUpdate();
    void onDownloadComplete(bool downloaded);
    void onTipsUpdate(const QString& versionName, const QString& versionDesc);
    // Asked again every ten minutes until the user installs.
    void onRecommendUpdate(const QString& versionName, const QString& versionDesc);
    void onForcedUpdate(const QString& versionName, const QString& versionDesc);

private:
    // While the client is locked the prompt waits for the next unlock: true then.
    bool holdWhileLocked(const QString& key, const std::function<void()>& prompt);

    QWidget* m_host = nullptr;
    UpdateThread* m_thread = nullptr;
    QPointer<UpdateCapacity> m_notice;
    bool m_tipsShowing = false;
};
