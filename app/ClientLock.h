#pragma once
// The client lock: hides every visible top-level window and marks the client locked in the settings;
// asks for the lock password and, when it is right, shows those windows again. The main window adds
// what concerns itself (the tray, the unread icon).
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

class ClientLock : public QObject {
    Q_OBJECT
public:
    explicit ClientLock(QObject* parent = nullptr);

    static bool isLocked();
    // Stores the locked state, hides the visible windows and relabels the lock action.
    void lock();
    // Stores the unlocked state, relabels the lock action and shows the windows the lock hid.
    void unlock();
    // The password box; true when the user gave the right password (a wrong one is told).
    bool askPassword();

private:
    QList<QPointer<QWidget>> m_hiddenWindows;
};
