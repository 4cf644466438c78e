#pragma once
// Keeps Qt's idea of where each top-level window sits in step with the X server. A reparenting window
// manager (openbox, for one) may put a new window into its frame after Qt has asked the server where the
// window is; Qt then believes the window sits at the screen's top-left corner and opens everything it
// places by the window there: drop-down lists, menus, and the dialogs centred over it. After a window is
// shown, activated or moved by the window system, the server is asked where the window really is and
// Qt's position is put right. Elsewhere than on X11 nothing happens.
#include <QObject>
#include <QPoint>

class QWidget;

class WindowPositionSync : public QObject {
    Q_OBJECT
public:
    // Watches every top-level window of the application (once per process; X11 only).
    static void install();
    // Where the X server has the top-left corner of `window`'s client area, in screen coordinates;
    // false when that cannot be asked (another platform, no native window, no server answer).
    static bool serverPosition(const QWidget* window, QPoint* position);
    // Puts Qt's position of `window` where the server has it; true when it had to be corrected.
    static bool sync(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowPositionSync(QObject* parent);
    void syncLater(QWidget* window, int delayMs = 0);
};
