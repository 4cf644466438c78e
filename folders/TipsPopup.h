#pragma once
// A small tip that appears under a field, fades out over three seconds and hides itself.
#include <QFrame>
#include <QPointer>

class QPropertyAnimation;

class QLabel;

class TipsPopup : public QFrame {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 3000;

    explicit TipsPopup(QWidget* parent = nullptr);
    void setContentText(const QString& text);
    QString contentText() const;
    // Shows the tip at a global point and starts the fade.
    void showAt(const QPoint& globalPos);

signals:
    void sigFaded();

private:
    QLabel* m_text;
    QPointer<QPropertyAnimation> m_fade;
};
