#pragma once
// Runs the built Zedo program headless on a data root of the test's own, and reads what it leaves there.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QList>

namespace ZedoProcess {
QString binary();
// Gives a data root one mail account (through the engine, in this process) unless its store exists
// already, so that Zedo goes past its first-account dialog. False when the account could not be made.
bool seedAccount(const QString& home);
// Starts Zedo (or another copy of it) with stdout/stderr into files below home; the home gets an
// account first (seedAccount).
void start(QProcess& process, const QString& home, const QStringList& arguments = {},
           const QStringList& extraEnv = {}, const QString& program = binary());
// The same on a home that is left as it is: a fresh one makes Zedo stop at the first-account dialog.
void startWithoutSeeding(QProcess& process, const QString& home, const QStringList& arguments = {},
                         const QStringList& extraEnv = {}, const QString& program = binary());
// Runs a second start to its end; its exit code, or -1000 when it did not end in time.
int runToEnd(const QString& home, const QStringList& arguments = {}, const QString& program = binary());
QByteArray mainLog(const QString& home);
int countInLog(const QString& home, const QByteArray& needle);
// Process ids written into the guard files below home (one per running program folder).
QList<qint64> guardHolders(const QString& home);
QByteArray commandLineOf(qint64 pid);   // arguments joined by blanks; empty when gone
bool isAlive(qint64 pid);
void killPid(qint64 pid);
}
