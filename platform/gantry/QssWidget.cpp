/*
 * Paints the style sheet's background by having the style draw PE_Widget, and sets a sheet given
 * either as text or as a path to read.
 */
#include "QssWidget.h"

#include "UiHelpers.h"

#include <QPainter>
#include <QStyleOption>

QssWidget::QssWidget(QWidget* parent)
    : QWidget(parent)
{
}

void QssWidget::loadStyleSheet(const QString& sheetOrPath)
{
    const QString t = sheetOrPath.trimmed();
    // Text containing a '{' is always taken as a sheet, even when it ends in .qss.
    const bool isPath = !t.contains('{') && (t.startsWith(QLatin1String(":/")) || t.endsWith(QLatin1String(".qss")));
    setStyleSheet(isPath ? ReadAllText(t) : sheetOrPath);
}

void QssWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
