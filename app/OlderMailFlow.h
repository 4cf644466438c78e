#pragma once
// Collecting older mail and archiving for the main window: whether to fetch a folder's older mail at
// once or ask how many, the folders still waiting for a count, the restart of automatic history
// receiving after a failed download, and "File Mail" (start or continue an account's archive).
#include "marrow/MarrowTypes.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <functional>

class OlderMailFlow : public QObject {
    Q_OBJECT
public:
    // What to do for a folder with `waiting` older mails on the server.
    enum Step { RememberFolder, ForgetFolder, TellBusy, FetchWithoutAsking, AskHowMany };
    // asksUser: whether the setting asks how many of `waiting` mails to fetch.
    static Step collectStep(int waiting, bool collecting, const std::function<bool(int waiting)>& asksUser);

    // The number dialog's answer.
    enum Choice { CollectAll = 0, CollectNone = 1, CollectRecent = 2 };
    struct Answer {
        bool accepted = false;
        int choice = CollectNone;
        int number = 0;
    };
    using AskCount = std::function<Answer(int folderId, int waiting)>;
    // The archive-time dialog for an account: true when confirmed, with the cut-off and the delete flag.
    using AskArchiveTime = std::function<bool(int accountId, QDateTime& cutOff, bool& deleteFromServer)>;

    static constexpr int kRetryMs = 60000;

    explicit OlderMailFlow(QObject* parent = nullptr);

    void setAskCount(AskCount ask) { m_askCount = std::move(ask); }
    void setAskArchiveTime(AskArchiveTime ask) { m_askArchiveTime = std::move(ask); }
    void setRetryDelay(int ms) { m_retryMs = ms; }

    void collectOldMail(int folderId);
    void collectOldMailIfPending(int folderId);
    bool isPending(int folderId) const { return m_pendingOldMailFolders.contains(folderId); }

public slots:
    void onHistoryRecvFinished(HistoryReceiceFinishData hData);
    // Action 20 ("File Mail"): its "ID" property names the account once, else the list's account.
    void onFileMail();

signals:
    // An archive was started or continued: the work list should open and stay open.
    void sigShowWorks();
    // A retry of automatic history receiving was scheduled for the account.
    void sigRetryScheduled(int accountId);

private:
    void scheduleHistoryRetry(int accountId);

    QSet<int> m_pendingOldMailFolders;
    AskCount m_askCount;
    AskArchiveTime m_askArchiveTime;
    int m_retryMs = kRetryMs;
};
