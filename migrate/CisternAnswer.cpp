#include "CisternAnswer.h"

#include <QElapsedTimer>
#include <QProcess>

namespace CisternAnswer {

Result read(QProcess& process, int timeoutMs)
{
    Result r;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        while (process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(process.readLine());
            if (line.trimmed() == QLatin1String("crash")) {
                r.kind = Kind::Crashed;
                return r;
            }
            r.kind = Kind::Answered;
            r.line = line;
            return r;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || process.state() == QProcess::NotRunning)
            break;
        if (!process.waitForReadyRead(int(left)) && process.state() == QProcess::NotRunning)
            break;
    }
    // The child ended after printing a last line without its line end: that line is the answer.
    if (process.state() == QProcess::NotRunning && process.bytesAvailable() > 0) {
        const QString rest = QString::fromLocal8Bit(process.readAll());
        if (rest.trimmed() == QLatin1String("crash")) {
            r.kind = Kind::Crashed;
            return r;
        }
        r.kind = Kind::Answered;
        r.line = rest;
    }
    return r;
}

} // namespace CisternAnswer
