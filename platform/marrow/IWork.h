#pragma once
// The engine's background works (import, export, copy, archive, filter runs): started here, run on the
// engine's worker thread, listed in Tessel's work registry, reported on NOTIFY_WORK (EV_WORK_CHANGED).
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

class IWork {
public:
    enum WorkType { WorkQuiet = 1, WorkImport = 2, WorkArchive = 3, WorkExport = 4, WorkCopy = 5, WorkFilter = 6,
                    WorkReindex = 8 };

    int at(int row) const;                 // work id at a position, -1 when none
    int totalNumber() const;
    int account(int id) const;
    QString currentWorkDescription(int id) const;
    int currentWorkStatus(int id) const;   // 0 success, 1 working, 2 fail, 3 cancel
    int currentWorkType(int id) const;
    QDateTime currentWorkDateTime(int id) const;
    bool currentProgress(int id, int& done, int& total, QString& text, int& failed) const;
    void stop(int id, bool wait = false);
    void pauseOrKeepOn(int id);
    void showFailedDetail(int id);
    void stopAll();
    // Whether the status strip shows the running work's summary: true from a work's start until the
    // user opens the work list from the strip (setStatusNeedCheck(false)), so that the strip keeps
    // quiet about the works the user has looked at.
    bool updateActive() const;
    // Drops finished works from the list.
    void dropFinished();
    QString currentTitleDescription() const;
    bool HasAchiveProcessDoing() const;

    // Imports .eml files into a folder (a file list, or folder -> files map for several targets).
    int startImport(const QStringList& paths, int folderId, int type = WorkImport);
    int startImportMap(const QMap<QString, int>& fileToFolder, int type);
    // Waits (processing events) until no work runs; false on timeout.
    bool waitForIdle(int timeoutMs);
};
