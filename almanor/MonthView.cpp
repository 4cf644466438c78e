#include "MonthView.h"

#include <algorithm>

#include "CalendarRules.h"

#include <QLocale>
#include <QPainter>
#include <QTextCharFormat>

MonthView::MonthView(QWidget* parent)
    : QCalendarWidget(parent)
{
    setObjectName(QStringLiteral("m_monthView"));
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setNavigationBarVisible(false);
    setFirstDayOfWeek(QLocale().firstDayOfWeek());
}

void MonthView::setEvents(const QVector<CalendarEvent>& events)
{
    m_events = events;
    updateCells();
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

    font.setBold(false);
    // A style sheet may size the font in pixels: its point size is -1 then, and scaling that is an error.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * 0.85)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const int line = metrics.height() + 2;
    int y = rect.top() + metrics.height() + 6;
    const QVector<CalendarEvent> day = CalendarRules::eventsOnDay(m_events, date);
    int shown = 0;
    for (const CalendarEvent& e : day) {
        if (y + line > rect.bottom() - 2 && shown < day.size()) {
            painter->setPen(QColor(0x6b, 0x74, 0x80));
            painter->drawText(QRect(rect.left() + 6, rect.bottom() - line, rect.width() - 12, line), Qt::AlignLeft,
                              tr("+%1 more").arg(day.size() - shown));
            break;
        }
        const QRect bar(rect.left() + 4, y, rect.width() - 8, line - 1);
        painter->fillRect(bar, QColor(0x3d, 0x6f, 0xb6, inMonth ? 40 : 20));
        painter->setPen(QColor(0x1f, 0x2d, 0x3d));
        painter->drawText(bar.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(e.title, Qt::ElideRight, bar.width() - 5));
        y += line;
        ++shown;
    }
    painter->restore();
}
