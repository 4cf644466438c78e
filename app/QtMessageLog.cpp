/*
 * Routes Qt's log messages into the program's log. formatQtMessage appends the source file, line
 * and function to the text. qtMessageToLog drops debug messages, strips trailing newlines and
 * writes warnings, critical and fatal messages at matching levels of mainlog.
 */
#include "QtMessageLog.h"

#include "tessel/Log.h"

#include <log4cpp/Category.hh>

QByteArray formatQtMessage(const QMessageLogContext& context, const QString& message)
{
    const QByteArray text = message.toLocal8Bit();
    return QByteArray()
        .append(text)
        .append(" (")
        .append(context.file ? context.file : "")
        .append(':')
        .append(QByteArray::number(static_cast<uint>(context.line)))
        .append(", ")
        .append(context.function ? context.function : "")
        .append(")\n");
}

void qtMessageToLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        return;
    QByteArray line = formatQtMessage(context, message);
    // The log's own layout ends each line.
    while (line.endsWith('\n'))
        line.chop(1);
    // The text goes in as an argument, never as the format: messages may hold "%".
    switch (type) {
    case QtWarningMsg:
        mainlog.warn("%s", line.constData());
        break;
    case QtCriticalMsg:
        mainlog.crit("%s", line.constData());
        break;
    case QtFatalMsg:
        mainlog.fatal("%s", line.constData());
        break;
    // Info messages also end here and are not logged.
    default:
        break;
    }
}
