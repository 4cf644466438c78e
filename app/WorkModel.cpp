/*
 * Presents the engine's works as a flat two-column table that keeps no state of its own. Every
 * call reads from the IWork singleton: a row position becomes a work id through at(), and each
 * role asks the registry again by that id. Column 0 shows the account's address and column 1 the
 * current description; the custom roles give a delegate the status, progress counts, type, time
 * and stop flag. The row controls pass the id on to the engine, and refresh() resets the model so
 * that views read everything again.
 */
#include "WorkModel.h"

#include "gantry/TextHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/IWork.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QDateTime>
#include <QIcon>

namespace {
const char* const kTimeFormat = "yyyy-MM-dd HH:mm:ss";
}

WorkModel::WorkModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int WorkModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows. The count is read from the engine on each call, and this
    // model emits no row signals of its own: views learn of new or removed works through
    // refresh().
    return parent.isValid() ? 0 : Singleton<IWork>::instance()->totalNumber();
}

int WorkModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

int WorkModel::workId(const QModelIndex& index) const
{
    // -1 marks an index without a work, and every caller tests for id < 0 before it asks the
    // engine.
    return index.isValid() ? Singleton<IWork>::instance()->at(index.row()) : -1;
}

QVariant WorkModel::data(const QModelIndex& index, int role) const
{
    const int id = workId(index);
    if (id < 0)
        return QVariant();
    IWork* works = Singleton<IWork>::instance();
    // These are output arguments for currentProgress, set to zero before each call.
    int done = 0;
    int total = 0;
    int failed = 0;
    QString text;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0) {
            MailAccount account;
            AccountMgr::Instance()->Get(works->account(id), account);
            return account.address;
        }
        return works->currentWorkDescription(id);
    case Qt::ToolTipRole: {
        if (index.column() != 1)
            return QVariant();
        // A description can hold a mail's subject or a folder's name: shown as text, never markup.
        const QString description = works->currentWorkDescription(id);
        const QDateTime time = works->currentWorkDateTime(id);
        // A work without a valid time shows only its description.
        if (!time.isValid())
            return PlainToolTip(description);
        // An ended work's text with its full time: the cell shows the text cut short beside the time.
        const int status = works->currentWorkStatus(id);
        // Only works that have ended get a tab and their time after the text.
        if (status == WorkInfo::Success || status == WorkInfo::Fail)
            return PlainToolTip(description + QLatin1Char('\t') + time.toString(QLatin1String(kTimeFormat)));
        return PlainToolTip(description);
    }
    case WorkStatusRole:
        return works->currentWorkStatus(id);
    case WorkPercentRole:
        works->currentProgress(id, done, total, text, failed);
        // The percentage is a double, for example done 3 of total 8 gives 37.5. A total below 1
        // gives 0 and never divides.
        return total >= 1 ? QVariant(done * 100.0 / total) : QVariant(0);
    case WorkTotalRole:
        works->currentProgress(id, done, total, text, failed);
        // Negative counts from the engine come out as 0 here and in the two roles below.
        return total >= 1 ? total : 0;
    case WorkDoneRole:
        works->currentProgress(id, done, total, text, failed);
        return done >= 1 ? done : 0;
    case WorkFailedRole:
        works->currentProgress(id, done, total, text, failed);
        return failed >= 1 ? failed : 0;
    case WorkTypeRole:
        return works->currentWorkType(id);
    case WorkTimeRole:
        // The time belongs to the status column only.
        return index.column() == 1 ? QVariant(works->currentWorkDateTime(id)) : QVariant();
    case WorkStoppingRole: {
        // The same work as every other role: looked up by its id, not by a position.
        const QSharedPointer<WorkInfo> info = WorkInfoById(id);
        // A work id that no longer resolves reads as not stopping.
        return info ? info->isStop() : false;
    }
    default:
        return QVariant();
    }
}

QVariant WorkModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, and the roles not handled below, fall back to the base class.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return section == 0 ? tr("Account") : tr("Status");
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QAbstractTableModel::headerData(section, orientation, role);
    }
}

void WorkModel::stop(const QModelIndex& index)
{
    const int id = workId(index);
    if (id >= 0)
        Singleton<IWork>::instance()->stop(id, false);
}

void WorkModel::pauseOrKeepOn(const QModelIndex& index)
{
    const int id = workId(index);
    if (id >= 0)
        Singleton<IWork>::instance()->pauseOrKeepOn(id);
}

void WorkModel::showFailedDetail(const QModelIndex& index)
{
    const int id = workId(index);
    if (id >= 0)
        Singleton<IWork>::instance()->showFailedDetail(id);
}

void WorkModel::stopAll()
{
    Singleton<IWork>::instance()->stopAll();
}

void WorkModel::refresh()
{
    // The reset has nothing in between, because no data lives here: it only makes views call
    // rowCount and data again.
    beginResetModel();
    endResetModel();
}

int WorkModel::barWidth(int column, int percent, int cellWidth)
{
    // A percentage outside 0..100 draws no bar in either column.
    if (percent < 0 || percent > 100)
        return 0;
    if (column == 0)
        return percent >= 40 ? cellWidth : cellWidth - (40 - percent) * cellWidth / 40;
    // Column 1 fills over the remaining 40-100 %: percent 70 and width 120 give 120 - 30*120/60 =
    // 60. Integer division truncates.
    return percent <= 40 ? 0 : cellWidth - (100 - percent) * cellWidth / 60;
}
