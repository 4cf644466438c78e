#pragma once
// The header strip of every wizard page: the three steps (drive, accounts, install) with the current one
// styled by the page, a close button, and dragging of the frameless page by the strip, which keeps the
// page reachable on some screen.
#include "gantry/QssWidget.h"

#include <QPoint>

class Dialog;
class QLabel;
class QPushButton;

class UdiskToolBar : public QssWidget {
    Q_OBJECT
public:
    explicit UdiskToolBar(QWidget* page);
    ~UdiskToolBar() override;
    // Puts the strip at the top of a wizard page in place of the page's own title and bottom bars.
    static UdiskToolBar* replaceBarsOf(Dialog* page);

    // 0 left, 1 middle, 2 right; null for any other index.
    QLabel* stepLabel(int index) const;
    QPushButton* closeButton() const { return m_titleCloseBtn; }
    // Whether a page placed at target keeps a probe point of the strip on one of the screens.
    static bool reachable(const QPoint& target, int stripWidth, int closeWidth, const QVector<QRect>& screens);

public slots:
    void slotCloseEvent();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QLabel* m_pLeftLabel;
    QLabel* m_pMidLabel;
    QLabel* m_pRightLabel;
    QPushButton* m_titleCloseBtn;
    QWidget* m_page;
    QPoint m_pressPos;
};
