#pragma once
// The title bar of the program's frameless windows and dialogs: logo, left and middle titles,
// optional page tabs, minimise, maximise and close buttons; it moves its window when dragged.
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QMenu;
class QPushButton;

// Bits of the title-bar flag set: which parts the bar shows and does.
enum TitleBarFlag {
    TitleBarLogo = 0x1,
    TitleBarLeftTitle = 0x2,
    TitleBarMinimize = 0x4,
    TitleBarMaximize = 0x8,
    TitleBarMove = 0x10,       // dragging the bar moves the window; double click maximises
    TitleBarClose = 0x20,
    TitleBarStartTab = 0x40,
    TitleBarFolderTab = 0x80,
    TitleBarViewTab = 0x100,
    TitleBarSettingTab = 0x200,
    TitleBarMiddleTitle = 0x400,
    TitleBarMainMinimize = 0x800, // the main window's minimise button
};

class TitleBar : public QWidget {
    Q_OBJECT
public:
    // window: the top-level the bar serves (also its parent); flags: TitleBarFlag bits;
    // margin: the left and right padding of the bar's contents in pixels.
    explicit TitleBar(QWidget* window, int flags = TitleBarLeftTitle | TitleBarClose | TitleBarMove, int margin = 0);

    void setTitleBarFlag(int flags);
    int titleBarFlag() const { return m_flags; }
    void setLeftTitle(const QString& text);
    QString leftTitle() const;
    void setMiddleTitle(const QString& text);
    QString middleTitle() const;
    // Popup mode: the bar no longer moves or maximises its window (a page that hides the bar and
    // drags itself sets it).
    void setPopuParam(bool popup);
    bool popuParam() const { return m_popup; }

    void showMaximized();
    void showNormal();
    bool isMaximized() const;
    QAbstractButton* closeButton() const;
    // A menu button left of the minimise button (the main window's own menu where no tray offers one);
    // null hides it. The bar does not own the menu.
    void setWindowMenu(QMenu* menu);
    QPushButton* windowMenuButton() const { return m_menuButton; }

signals:
    void sigStartClicked();
    void sigFolderClicked();
    void sigViewClicked();
    void sigSettingClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyFlags();
    // Gives each page tab room for its label in bold, as the current tab draws it.
    void fitTabsToBoldLabels();
    void updateMaximizeButton();
    QPushButton* makeButton(const char* name, const QString& tip);

    QWidget* m_window;
    int m_flags;
    bool m_popup = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QLabel* m_logoLabel;
    QLabel* m_leftTitle;
    QLabel* m_middleTitle;
    QWidget* m_tabs;
    QButtonGroup* m_tabGroup;
    QPushButton* m_menuButton = nullptr;
    QPushButton* m_minButton;
    QPushButton* m_maxButton;
    QPushButton* m_closeButton;
};
