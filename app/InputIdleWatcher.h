#pragma once
// Tells once when the user next touches keyboard or mouse after arm(): input to any window of this
// program (an application-wide event filter) or a pointer that moved anywhere on the screen (the
// cursor position, sampled). No global keyboard hook: keys typed into other programs are not seen.
#include <QObject>
#include <QPoint>

class QTimer;

class InputIdleWatcher : public QObject {
    Q_OBJECT
public:
    explicit InputIdleWatcher(QObject* parent = nullptr);
    ~InputIdleWatcher() override;

    // Starts watching; a watcher already armed stays armed.
    void arm();
    void disarm();
    bool isArmed() const { return m_armed; }

signals:
    // The first input after arm(); the watcher is disarmed again when it is emitted.
    void sigInput();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fire();
    void sampleCursor();

    bool m_armed = false;
    QPoint m_cursor;
    QTimer* m_poll;
};
