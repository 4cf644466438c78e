#pragma once
// The light title strip of the portable-drive and update pages: logo, title, minimise and close;
// dragging it moves its window.
#include <QWidget>

class QLabel;
class QPushButton;

class UdishTitleBar : public QWidget {
    Q_OBJECT
public:
    // compact: only the buttons (no logo, no title text).
    UdishTitleBar(QWidget* window, const QString& title, bool compact = false);

    void setTitle(const QString& title);
    QString title() const;
    // Shows or hides the minimise and close buttons.
    void setBtnEnable(bool minimize, bool close);

signals:
    void sigClose();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_window;
    QLabel* m_logoLabel;
    QLabel* m_titleLabel;
    QPushButton* m_minButton;
    QPushButton* m_closeButton;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
