/*
 * List model of the accounts that may be copied: per row, a checked flag, a login flag and a mail
 * count. Every edit resets the model and then calls updateInstallable, which emits sigInstallAble.
 * A range change starts a count on the global thread pool, and the result comes back as a queued
 * call on the application object's thread. It is applied only if no newer range change started
 * meanwhile, tracked by m_generation; m_pending counts requests not yet returned.
 */
#include "UDiskAccountListModel.h"

#include "UDiskAccounts.h"

#include "marrow/AccountMgr.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

UDiskAccountListModel::UDiskAccountListModel(bool firstRun, QObject* parent)
    : QAbstractListModel(parent)
    , m_firstRun(firstRun)
{
    for (const MailAccount& a : UDiskAccounts::copyable()) {
        UDiskAccountRow row;
        row.name = a.address;
        row.accountId = a.id;
        // Only the first account starts checked and marked as login; an empty account list leaves
        // the model empty.
        row.checked = m_rows.isEmpty();
        row.login = m_rows.isEmpty();
        m_rows.append(row);
    }
    // Starts with range 0, which daysOfRange maps to 1 day.
    slotDateRangeChanged(0);
}

UDiskAccountListModel::~UDiskAccountListModel() = default;

int UDiskAccountListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant UDiskAccountListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const UDiskAccountRow& row = m_rows.at(index.row());
    switch (role) {
    case NameRole: return row.name;
    case CheckedRole: return row.checked;
    case LoginRole: return row.login;
    case MailCountRole: return row.mailCount;
    default: return QVariant();
    }
}

int UDiskAccountListModel::daysOfRange(int index)
{
    switch (index) {
    case 0: return 1;
    case 1: return 7;
    case 2: return 30;
    default: return 0;
    }
}

void UDiskAccountListModel::refreshMailCounts(int days)
{
    beginResetModel();
    for (UDiskAccountRow& row : m_rows) {
        // Runs synchronously on the caller's thread, with one calMailNumber call per row.
        row.mailCount = AccountMgr::Instance()->calMailNumber(row.accountId, days);
        row.days = days;
    }
    endResetModel();
    updateInstallable();
}

void UDiskAccountListModel::applyCounts(int generation, int days, const QList<QPair<int, int>>& counts)
{
    // Decremented before the generation check, so stale answers still count as returned. For
    // example, if the constructor's count (generation 1) is still out when the range changes
    // (generation 2), its answer drops m_pending from 2 to 1 and is discarded.
    --m_pending;
    // A later range change has its own count on the way: this one is out of date.
    if (generation != m_generation)
        return;
    beginResetModel();
    // Matched by account id; a row with no entry in counts keeps its previous count and days.
    for (UDiskAccountRow& row : m_rows)
        for (const auto& c : counts)
            if (c.first == row.accountId) {
                row.mailCount = c.second;
                row.days = days;
            }
    endResetModel();
    updateInstallable();
}

void UDiskAccountListModel::slotDateRangeChanged(int index)
{
    const int days = daysOfRange(index);
    // Except on first run, counts are also computed synchronously so the view has numbers at once;
    // the pooled count follows in both cases.
    if (!m_firstRun)
        refreshMailCounts(days);
    const int generation = ++m_generation;
    ++m_pending;
    QList<int> ids;
    for (const UDiskAccountRow& row : qAsConst(m_rows))
        ids.append(row.accountId);
    // The QPointer lets the queued lambda see that the model was destroyed before the result
    // arrived.
    QPointer<UDiskAccountListModel> self(this);
    QThreadPool::globalInstance()->start([self, ids, days, generation]() {
        QList<QPair<int, int>> counts;
        for (int id : ids)
            counts.append(qMakePair(id, AccountMgr::Instance()->calMailNumber(id, days)));
        // Applied on the window's thread; dropped when the page is gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, counts, days, generation]() {
                if (self)
                    self->applyCounts(generation, days, counts);
            },
            Qt::QueuedConnection);
    });
}

int UDiskAccountListModel::updateInstallable()
{
    int n = 0;
    bool anyChecked = false;
    // n counts checked rows that have mail. Two checked rows with 0 and 3 mails give n = 1 and
    // (true, true); both at 0 give (false, true); nothing checked gives (false, false).
    for (const UDiskAccountRow& row : qAsConst(m_rows)) {
        anyChecked = anyChecked || row.checked;
        if (row.checked && row.mailCount > 0)
            ++n;
    }
    if (n == 0)
        emit sigInstallAble(false, anyChecked);
    else
        emit sigInstallAble(true, true);
    return n;
}

void UDiskAccountListModel::slotAccountChecked(QModelIndex index)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return;
    beginResetModel();
    UDiskAccountRow& row = m_rows[index.row()];
    row.checked = !row.checked;
    // Unchecking also drops the login mark; checking does not set it.
    if (!row.checked)
        row.login = false;
    endResetModel();
    updateInstallable();
}

void UDiskAccountListModel::slotSelectLogin(QModelIndex index)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return;
    beginResetModel();
    // Exactly the picked row ends up marked as login, whether or not it is checked.
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i].login = i == index.row();
    endResetModel();
    updateInstallable();
}

void UDiskAccountListModel::setAllChecked(bool checked)
{
    beginResetModel();
    const QString suffix = UDiskAccounts::serviceSuffix();
    bool marked = false;
    for (UDiskAccountRow& row : m_rows) {
        row.checked = checked;
        // When checking all, the first row whose name qualifies under the current suffix becomes
        // login. Unchecking all clears every login mark.
        row.login = checked && !marked && UDiskAccounts::qualifies(row.name, suffix);
        marked = marked || row.login;
    }
    endResetModel();
    updateInstallable();
}
