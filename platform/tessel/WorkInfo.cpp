/*
 * Keeps one process-wide list of shared WorkInfo objects behind a single mutex and gives each
 * added work an id counting up from 1. A work's description, failure text and time sit behind that
 * work's own mutex, while its counters and flags are atomics read without either lock. Readers
 * look works up by list position or by id with a linear scan. Positions shift down by one after a
 * removal, so an index holds only until the next RemoveWorkInfo.
 */
#include "WorkInfo.h"

#include <QList>
#include <QMutexLocker>
#include <atomic>

QString WorkInfo::getDescription(bool withProgress) const
{
    QMutexLocker lock(&m_mutex);
    if (!withProgress)
        return m_description;
    // For example, description "Import" with current 3 and total 10 gives "Import (3/10)".
    return QStringLiteral("%1 (%2/%3)").arg(m_description).arg(currentProgress.load()).arg(totalProgress.load());
}

void WorkInfo::setDescription(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_description = text;
}

QString WorkInfo::failedDetail() const
{
    QMutexLocker lock(&m_mutex);
    return m_failed;
}

void WorkInfo::addFailedDetail(const QString& line)
{
    QMutexLocker lock(&m_mutex);
    // Lines are joined by newlines, with no newline before the first one.
    if (!m_failed.isEmpty())
        m_failed += QLatin1Char('\n');
    m_failed += line;
}

QDateTime WorkInfo::dateTime() const
{
    QMutexLocker lock(&m_mutex);
    return m_time;
}

void WorkInfo::touch()
{
    QMutexLocker lock(&m_mutex);
    m_time = QDateTime::currentDateTime();
}

namespace {
QMutex g_worksMutex;
QList<QSharedPointer<WorkInfo>> g_works;
int g_nextWorkId = 1;
std::atomic<bool> g_statusNeedCheck{false};
}

QSharedPointer<WorkInfo> WorkInfoAt(int index)
{
    QMutexLocker lock(&g_worksMutex);
    if (index < 0 || index >= g_works.size())
        return {};
    return g_works.at(index);
}

QSharedPointer<WorkInfo> WorkInfoById(int id)
{
    QMutexLocker lock(&g_worksMutex);
    for (const auto& w : qAsConst(g_works))
        if (w->id == id)
            return w;
    return {};
}

int WorkInfoCount()
{
    QMutexLocker lock(&g_worksMutex);
    return g_works.size();
}

int WorkInfoIndexOf(int id)
{
    QMutexLocker lock(&g_worksMutex);
    for (int i = 0; i < g_works.size(); ++i)
        if (g_works.at(i)->id == id)
            return i;
    return -1;
}

int AddWorkInfo(const QSharedPointer<WorkInfo>& info)
{
    QMutexLocker lock(&g_worksMutex);
    // Any id the caller set is overwritten. Ids are never handed out twice, even after
    // ClearWorkInfos, which leaves the counter alone.
    info->id = g_nextWorkId++;
    g_works.append(info);
    g_statusNeedCheck = true;
    return info->id;
}

void RemoveWorkInfo(int id)
{
    QMutexLocker lock(&g_worksMutex);
    // Only the first work with the id is removed; an unknown id does nothing.
    for (int i = 0; i < g_works.size(); ++i)
        if (g_works.at(i)->id == id) {
            g_works.removeAt(i);
            return;
        }
}

void ClearWorkInfos()
{
    QMutexLocker lock(&g_worksMutex);
    g_works.clear();
}

int getActiveWorkId()
{
    QMutexLocker lock(&g_worksMutex);
    // When several works are Working, the first one in list order wins.
    for (const auto& w : qAsConst(g_works))
        if (w->status.load() == WorkInfo::Working)
            return w->id;
    return -1;
}

bool setStatusNeedCheck(bool need)
{
    return g_statusNeedCheck.exchange(need);
}

bool statusNeedCheck()
{
    return g_statusNeedCheck.load();
}
