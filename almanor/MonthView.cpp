#include "MonthView.h"

#include <algorithm>

#include "CalendarRules.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCharFormat>

namespace {

// The font of the events' titles: the cell's, a little smaller and not bold.
QFont eventFont(QFont font)
{
    font.setBold(false);
    // A style sheet may size the font in pixels: its point size is -1 then, and scaling that is an error.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * 0.85)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

} // namespace

MonthView::MonthView(QWidget* parent)
    : QCalendarWidget(parent)
{
    setObjectName(QStringLiteral("m_monthView"));
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setNavigationBarVisible(false);
    setFirstDayOfWeek(QLocale().firstDayOfWeek());
    m_grid = findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
    if (m_grid)
        m_grid->viewport()->installEventFilter(this);
    // The calendar activates the chosen day on a double-click into its cell and on Enter.
    connect(this, &QCalendarWidget::activated, this, [this](const QDate& day) {
        if (m_clickedEvent >= 0)
            emit eventActivated(m_clickedEvent);
        else
            emit dayActivated(day);
    });
}

void MonthView::setEvents(const QVector<CalendarEvent>& events)
{
    m_events = events;
    updateCells();
}

int MonthView::eventAt(const QDate& day, const QRect& cell, const QPoint& point) const
{
    const QVector<CalendarEvent> events = CalendarRules::eventsOnDay(m_events, day);
    const QFontMetrics metrics(eventFont(m_grid ? m_grid->viewport()->font() : font()));
    const int index = CalendarRules::eventIndexAt(cell, metrics.height(), events.size(), point);
    return index < 0 ? -1 : events.at(index).id;
}

bool MonthView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_grid && watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick && !m_delivering) {
        // The first click chose the day under the mouse; the calendar activates it only when the double-click
        // is still on that day. Which event was hit is known for as long as the calendar handles the click.
        const QPoint point = static_cast<QMouseEvent*>(event)->pos();
        const QModelIndex index = m_grid->indexAt(point);
        m_clickedEvent = index.isValid() ? eventAt(selectedDate(), m_grid->visualRect(index), point) : -1;
        m_delivering = true;
        QCoreApplication::sendEvent(watched, event);
        m_delivering = false;
        m_clickedEvent = -1;
        return true;
    }
    return QCalendarWidget::eventFilter(watched, event);
}

void MonthView::paintCell(QPainter* painter, const QRect& rect, const QDate& date) const
{
    painter->save();
    const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
    const bool selected = date == selectedDate();
    painter->fillRect(rect, selected ? QColor(0xd9, 0xe6, 0xf5) : (inMonth ? Qt::white : QColor(0xf6, 0xf7, 0xf9)));
    QFont font = painter->font();
    font.setBold(date == QDate::currentDate());
    painter->setFont(font);
    painter->setPen(date == QDate::currentDate() ? QColor(0x1f, 0x5f, 0xa8) : (inMonth ? QColor(0x33, 0x33, 0x33)
                                                                                       : QColor(0xa0, 0xa6, 0xad)));
    const QRect numberRect = rect.adjusted(6, 3, -6, 0);
    painter->drawText(numberRect, Qt::AlignLeft | Qt::AlignTop, QString::number(date.day()));

    painter->setFont(eventFont(font));
    const QFontMetrics metrics(painter->font());
    const QVector<CalendarEvent> day = CalendarRules::eventsOnDay(m_events, date);
    const CalendarRules::CellEvents layout = CalendarRules::cellEvents(rect, metrics.height(), day.size());
    for (int i = 0; i < layout.bars.size(); ++i) {
        const QRect& bar = layout.bars.at(i);
        painter->fillRect(bar, QColor(0x3d, 0x6f, 0xb6, inMonth ? 40 : 20));
        painter->setPen(QColor(0x1f, 0x2d, 0x3d));
        painter->drawText(bar.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(day.at(i).title, Qt::ElideRight, bar.width() - 5));
    }
    if (!layout.more.isEmpty()) {
        painter->setPen(QColor(0x6b, 0x74, 0x80));
        painter->drawText(layout.more, Qt::AlignLeft, tr("+%1 more").arg(day.size() - layout.bars.size()));
    }
    painter->restore();
}
