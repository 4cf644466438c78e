#pragma once
// Receives the notices the mail service pushes (from the engine's bus, any thread), keeps the last icon
// notice per account for the tool bar and opens one notice dialog per account for bubble notices.
// A notice never stands over a modal dialog (it waits until the last one closes), cascades with the
// other open notices and waits for the unlock of a locked client.
#include "marrow/SkyletDate.h"
#include "tessel/Singleton.h"

#include <QMutex>
#include <QObject>
#include <QSet>
#include <map>

class SkyletDialog;

class SkyletSignal : public QObject, public Singleton<SkyletSignal> {
    Q_OBJECT
public:
    SkyletSignal();
    ~SkyletSignal() override;

    static void notifyCallback(int event, void* data, void* context);
    // Shows the tool bar icon of the account, or hides it when the account has none.
    void showAccountIcon(int accId);
    SkyletDialog* dialogOf(int accId) const;
    bool hasIcon(int accId) const;
    // The wait before a requested fetch (60 s; tests shorten it).
    void setFetchDelay(int ms) { m_fetchDelayMs = ms; }

signals:
    void sigSetSkyletBtnShow(bool show);
    void skyletIconSignal(SkyletDate data);
    void skyletBunbbleSignal(SkyletDate data);

public slots:
    void slotGetSkylet(int accId);
    void slotSkyletBunbble(SkyletDate data);

protected:
    // Watches the application's windows for modal dialogs that open and close.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the account's notice now, or once the client is unlocked and no modal dialog is open.
    void present(int accId);
    void showWaiting();
    static bool modalDialogOpen();

    QSet<int> m_waitingForModal;   // accounts whose notice shows once no modal dialog is open
    QSet<int> m_keepPlace;         // of those, the ones that stood open before and come back there
    mutable QMutex m_mutex;
    std::map<int, SkyletDate> m_iconData;
    std::map<int, SkyletDialog*> m_dialogs;
    int m_fetchDelayMs = 60000;
};
