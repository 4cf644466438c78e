/*
 * Pure helpers that turn the build version, the command line and the start time into the texts and
 * flags used at start-up; none of them keeps state.
 */
#include "StartupRules.h"

#include <QCoreApplication>
#include <QFile>

namespace Startup {

QString softVersionFromBuild(const QString& build)
{
    // lastIndexOf gives -1 when there is no dot and 0 for a leading dot, and both take the
    // fallback. So "1.2" gives "1" and ".5" gives "2.5.0".
    const int dot = build.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QStringLiteral("2.5.0");
    return build.left(dot);
}

QString programTitle()
{
    return QCoreApplication::translate("Zedo", "Zedo");
}

bool isAutoRun(const QStringList& arguments)
{
    // Any extra argument, even a second copy of the flag, means this is not an auto run.
    return arguments.size() == 1 && arguments.first() == QLatin1String(autoRunArgument());
}

bool isRestartFromCrash(const QStringList& arguments)
{
    // Unlike isAutoRun, the flag counts wherever it stands among the arguments, beside any others.
    return arguments.contains(QLatin1String(restartFromCrashArgument()));
}

QStringList argumentsFrom(int argc, char** argv)
{
    QStringList out;
    // Starts at 1 to skip argv[0]; an argc of 0 or 1 gives an empty list.
    for (int i = 1; i < argc; ++i)
        out << QFile::decodeName(argv[i]);
    return out;
}

QString titleVersionText(const QString& title, const QString& build)
{
    QString text = title + QLatin1Char('_') + build;
    // Quotes and blanks are removed after joining, so the title loses its blanks too.
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char(' '));
    return text;
}

QString compileVersion(const QString& build)
{
    QString b = build;
    b.replace(QLatin1Char(':'), QLatin1Char('_'));
    return QStringLiteral("svn") + b;
}

QString crashReportSubject(const QString& title, const QDateTime& startTime, const QString& build)
{
    QString subject = title + QLatin1Char('-') + compileVersion(build) + QLatin1Char('-')
        + startTime.toString(QStringLiteral("yyyyMMddhhmmss"));
    // The replacement runs over the whole subject, so the title part is affected as well.
    subject.replace(QString::fromUtf8("邮箱"), QStringLiteral("Mail"));
    return subject;
}

QString startRunTimeText(const QDateTime& startTime)
{
    return startTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString crashReportText(const QString& compileDate, const QString& compileTime, const QDateTime& startTime,
                        const QString& osName)
{
    return QStringLiteral("compiletime:  %1 %2\r\nstarttime:  %3\r\nOSVersion:  %4")
        .arg(compileDate, compileTime, startRunTimeText(startTime), osName);
}

} // namespace Startup
