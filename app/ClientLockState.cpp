#include "ClientLockState.h"

#include "marrow/SettingsReaders.h"
#include "tessel/Log.h"

#include <QList>
#include <utility>

namespace ClientLockState {

namespace {
struct Waiting {
    QString key;
    std::function<void()> prompt;
};
// Touched on the GUI thread only.
QList<Waiting>& waiting()
{
    static QList<Waiting> list;
    return list;
}
bool s_running = false;
}

bool holdWhileLocked(const QString& key, std::function<void()> prompt)
{
    if (!SettingsReaders::clientLocked())
        return false;
    QList<Waiting>& list = waiting();
    if (!key.isEmpty()) {
        for (Waiting& w : list) {
            if (w.key == key) {
                w.prompt = std::move(prompt);
                return true;
            }
        }
    }
    list.append(Waiting{key, std::move(prompt)});
    // The key may name an account or a server; the texts of the prompt stay out of the log.
    LOG_INFO(0, "a prompt waits for the client lock to open (%d waiting)", int(list.size()));
    return true;
}

void runWaiting()
{
    // A prompt runs a nested event loop; a second call meanwhile leaves the order to the first.
    if (s_running)
        return;
    s_running = true;
    QList<Waiting>& list = waiting();
    while (!list.isEmpty() && !SettingsReaders::clientLocked()) {
        const Waiting next = list.takeFirst();
        if (next.prompt)
            next.prompt();
    }
    s_running = false;
}

int waitingCount()
{
    return waiting().size();
}

void dropWaiting()
{
    waiting().clear();
}

} // namespace ClientLockState
