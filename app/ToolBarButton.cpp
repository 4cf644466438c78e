#include "ToolBarButton.h"

#include <QEvent>
#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

namespace {
// The letters a shortened caption keeps at the least, before its ellipsis.
constexpr int kLeastLetters = 2;
}

ToolBarButton::ToolBarButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    // Below its whole caption's width only when the tool bar is short of room (it shortens the widest
    // captions first).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ToolBarButton::setOtherCaptions(const QStringList& captions)
{
    m_otherCaptions = captions;
}

int ToolBarButton::otherCaptionsExtraWidth() const
{
    const QFontMetrics metrics = fontMetrics();
    const int own = metrics.horizontalAdvance(text());
    int widest = own;
    for (const QString& caption : m_otherCaptions)
        widest = qMax(widest, metrics.horizontalAdvance(caption));
    return widest - own;
}

QSize ToolBarButton::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    if (text().isEmpty())
        return whole;
    const QFontMetrics metrics = fontMetrics();
    const QString least = text().left(kLeastLetters) + QChar(0x2026);
    const int saved = metrics.horizontalAdvance(text()) - metrics.horizontalAdvance(least);
    return QSize(whole.width() - qMax(0, saved), whole.height());
}

int ToolBarButton::textRoom() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    if (!option.icon.isNull())
        room -= option.iconSize.width() + 4;
    return room;
}

QString ToolBarButton::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRoom());
}

bool ToolBarButton::event(QEvent* event)
{
    // A shortened caption without a tool tip of its own tells the whole caption there.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QPushButton::event(event);
}

void ToolBarButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}
