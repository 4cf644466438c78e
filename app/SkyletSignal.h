#pragma once
// Receives the notices the mail service pushes (from the engine's bus, any thread), keeps the last icon
// notice per account for the tool bar and opens one notice dialog per account for bubble notices.
// A notice stands over the main window, where the person sees it: it shows while the main window is
// the active window and waits while another window of the program (a composer, a dialog) is active,
// while a modal dialog is open, while the main window is hidden or minimized and while the client is
// locked. It cascades with the other notices over the main window and never takes the keyboard focus.
#include "marrow/SkyletDate.h"
#include "NoticeRules.h"
#include "tessel/Singleton.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>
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
    // The main window the notices stand over; without one they stand over the screen, shown at once
    // unless a modal dialog is open or the client locked.
    void setMainWindow(QWidget* window);
    // Hides the shown notices until the main window is the active window again (the lock, which hides
    // the program's windows, calls it first).
    void holdNotices();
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
    // Watches the application's windows for modal dialogs that open and close, and the main window
    // for its activation, hiding and minimizing.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the account's notice now, or once the client is unlocked, no modal dialog is open and the
    // main window is the active window.
    void present(int accId);
    void showWaiting();
    // The main window came up: waiting notices show, and those shown stand in the order they opened
    // (the window manager raises a window's notices along with it, in an order of its own).
    void mainWindowUp();
    NoticeRules::NoticeScene scene() const;
    static bool modalDialogOpen();

    QSet<int> m_waiting;     // accounts whose notice shows once the main window is active and no modal dialog open
    QSet<int> m_keepPlace;   // of those, the ones that stood open before and come back there
    QList<int> m_opened;     // accounts in the order their notices opened, the last one on top
    QPointer<QWidget> m_mainWindow;
    mutable QMutex m_mutex;
    std::map<int, SkyletDate> m_iconData;
    std::map<int, SkyletDialog*> m_dialogs;
    int m_fetchDelayMs = 60000;
};
