#pragma once
// Reading one answer line of Cistern. Cistern answers "crash" when its store could not give what was
// asked (an older Cistern may write further lines for the same request after it); a child that ends or
// stays silent gives no answer at all. The reader waits for a whole line, so a long answer is never cut
// where the pipe happened to split it.
#include <QString>

#include <QProcess>

// A Cistern child that is asked to end (its input closed) when the object goes, instead of being killed.
class CisternProcess : public QProcess {
public:
    ~CisternProcess() override
    {
        if (state() == QProcess::NotRunning)
            return;
        closeWriteChannel();
        if (!waitForFinished(3000)) {
            kill();
            waitForFinished(3000);
        }
    }
};

namespace CisternAnswer {

enum class Kind {
    Answered,   // a line arrived (it may be empty)
    Crashed,    // "crash": the store could not give what was asked
    NoAnswer    // nothing within the time limit, or the child ended
};

struct Result {
    Kind kind = Kind::NoAnswer;
    QString line;   // the answer line as received, line end included
};

// Waits up to timeoutMs for the next answer line of the running process.
Result read(QProcess& process, int timeoutMs);

} // namespace CisternAnswer
