#pragma once
// A frameless top-level window with a drawn shadow that the user resizes by its edges.
// Subclasses lay out their contents inside the shadow margin (contentsMargins).
#include <QWidget>

class StretchWidget : public QWidget {
    Q_OBJECT
public:
    // Width of the shadow around the window's face, in pixels.
    static constexpr int kShadowWidth = 10;

    explicit StretchWidget(QWidget* parent = nullptr);

    void setResizable(bool resizable) { m_resizable = resizable; }
    bool isResizable() const { return m_resizable; }

    // Paints the face of a shadowed window: the widget's window colour inside the shadow margin
    // (the whole widget while maximised), with a thin border.
    static void drawBackground(QWidget* widget);
    // Paints the soft shadow in the margin around the face (nothing while maximised).
    static void drawShadow(QWidget* widget);
    // Whether windows can have see-through parts: an X11 compositing manager runs (other platforms
    // count as compositing). Without one a see-through shadow margin shows black.
    static bool compositorRunning();
    // Which edges a point lies on (Qt::Edges), within the grip width of the face; 0 inside.
    static Qt::Edges edgesAt(const QRect& face, const QPoint& pos, int grip);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateMargins();

    bool m_resizable = true;
    Qt::Edges m_pressedEdges;
    QRect m_pressGeometry;
    QPoint m_pressPos;
};
