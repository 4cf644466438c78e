/*
 * A frameless tool-tip window holding one plain-text label. showAt places it, makes it fully
 * opaque and animates its window opacity down to zero over kFadeMs, emitting sigFaded when the
 * animation finishes.
 */
#include "TipsPopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>

TipsPopup::TipsPopup(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("tipsWidget"));
    setStyleSheet(QStringLiteral("#tipsWidget { background: #fff8dc; border: 1px solid #e0b050; }"
                                 "QLabel { color: #c03020; }"));
    // Plain text keeps markup in a tip from being rendered.
    m_text->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_text);
    // A tip window grabs nothing: the next click or key still goes to the dialog under it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void TipsPopup::setContentText(const QString& text)
{
    m_text->setText(text);
    // The frame is resized to fit the new text.
    adjustSize();
}

QString TipsPopup::contentText() const
{
    return m_text->text();
}

void TipsPopup::showAt(const QPoint& globalPos)
{
    // A running fade is stopped first, so only one animation drives the opacity; the
    // DeleteWhenStopped flag then deletes the stopped animation.
    if (m_fade)
        m_fade->stop();
    move(globalPos);
    setWindowOpacity(1.0);
    show();
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade = fade;
    fade->setDuration(kFadeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, &TipsPopup::sigFaded);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
