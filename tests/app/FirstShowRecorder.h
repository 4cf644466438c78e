#pragma once
// Records where a window is at the moment it is first shown (its Show event), before any later move.
#include <QEvent>
#include <QObject>
#include <QRect>
#include <QWidget>

class FirstShowRecorder : public QObject {
public:
    explicit FirstShowRecorder(QWidget* window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }
    bool shown() const { return m_shown; }
    QRect geometry() const { return m_geometry; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            m_geometry = static_cast<QWidget*>(watched)->geometry();
        }
        return false;
    }

private:
    bool m_shown = false;
    QRect m_geometry;
};
