#pragma once
// Routes Qt's own warning, critical and fatal messages into the main log; debug messages are dropped.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QMessageLogContext;

// The line written for a message: "<message> (<file>:<line>, <function>)\n"; a missing file or function
// name is written as an empty text.
QByteArray formatQtMessage(const QMessageLogContext& context, const QString& message);
// The handler installed with qInstallMessageHandler.
void qtMessageToLog(QtMsgType type, const QMessageLogContext& context, const QString& message);
