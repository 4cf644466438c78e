#include "CFTSStorage.h"

#include "EngineTexts.h"
#include "IWork.h"
#include "MarrowCore.h"
#include "WorkEvents.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QSharedPointer>

namespace {
// Mails read and parsed together; the writer takes them in short slices.
constexpr int kBatch = 256;
}

bool CFTSStorage::InitMailContentTransferThread()
{
    MarrowCore* core = MarrowCore::get();
    if (!core || m_running.exchange(true))
        return false;
    m_stop = false;
    core->post([]() {
        if (!Singleton<CFTSStorage>::exists())
            return;
        CFTSStorage* self = Singleton<CFTSStorage>::instance();
        self->indexMissing();
        self->m_running = false;
    });
    return true;
}

int CFTSStorage::indexMissing()
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return 0;
    MailStore& store = core->store();
    const bool rebuilding = !store.wordIndexReady();
    const marrow::ReadResult<QVector<int>> listed = store.mailsWithoutText();
    const QVector<int>& missing = listed.rows;
    QSharedPointer<WorkInfo> w;
    if (rebuilding && !missing.isEmpty()) {
        // An earlier store's whole mail: shown in the work list with its progress.
        w.reset(new WorkInfo());
        w->type = IWork::WorkReindex;
        w->totalProgress = missing.size();
        w->setDescription(EngineTexts::rebuildingSearchIndex());
        AddWorkInfo(w);
        raiseWorkEvent(WorkAdded, w);
        LOG_INFO(1, "word index: %d mail(s) of an earlier store to index", int(missing.size()));
    }
    int done = 0;
    bool stopped = false;
    for (int at = 0; at < missing.size(); at += kBatch) {
        if (m_stop || (w && w->stopRequested.load())) {
            stopped = true;
            break;
        }
        const QVector<int> batch = missing.mid(at, kBatch);
        done += core->indexWords(batch);
        if (w) {
            w->currentProgress += batch.size();
            w->touch();
            raiseWorkEvent(WorkProgress, w);
        }
    }
    if (done < missing.size() && !stopped)
        LOG_ERROR(1, "word index: %d mail(s) could not be read to be indexed", int(missing.size()) - done);
    // The earlier index goes only when the list of mails without words was read whole.
    if (const std::optional<marrow::WholeRead> proof = listed.proof(); rebuilding && !stopped && proof) {
        // Every mail that can be read has its words: searches move to the word index.
        core->runOnWriter([&store, &proof](const StoreWrite& write) { store.dropOldTextIndex(write, *proof); });
    }
    if (w) {
        w->status = stopped ? WorkInfo::Cancel : WorkInfo::Success;
        w->touch();
        raiseWorkEvent(WorkFinished, w);
    }
    if (!missing.isEmpty())
        LOG_INFO(1, "text index: %d of %d missing mail(s) indexed", done, int(missing.size()));
    return done;
}
