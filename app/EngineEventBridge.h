#pragma once
// The one adapter between the engine's bus and the window: dispatch() reads an event's data as the type
// the event carries (marrow/BusPayload.h) on the thread that raised it, copies it and emits the typed
// signal of its kind. The adapter
// lives on the window's thread, so queued (and automatic) connections deliver there; nothing above it
// reads bus data. It also walks the reading panes (reader windows and the main window's own) for the
// reader steps, on the window's thread.
#include "marrow/EngineEvents.h"
#include "marrow/MarrowTypes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class EngineEventBridge : public QObject {
    Q_OBJECT
public:
    // Network and capacity notices; the values are those of the window's sigNetNotify.
    enum class NetNotice { OfflineSend = 0, NetworkLost = 1, NetworkBack = 2, CapacityFull = 3, DriveRemoved = 4 };
    Q_ENUM(NetNotice)
    // Steps of the engine's asynchronous operations, numbered as their events.
    enum class AsyncStep {
        Begin = EV_ASYNC_OP_BEGIN,
        Text = EV_ASYNC_OP_TEXT,
        End = EV_ASYNC_OP_END,
        Result = EV_ASYNC_OP_RESULT,
        Step = EV_ASYNC_OP_STEP,
        Unstoppable = EV_ASYNC_OP_UNSTOPPABLE
    };
    Q_ENUM(AsyncStep)
    // How grave an operation's result is; the values are the window's box levels.
    enum class ResultLevel { Info = 0, Warning = 1, Critical = 2 };
    Q_ENUM(ResultLevel)
    enum class UpdateOffer { Tips, Recommend, Forced };
    Q_ENUM(UpdateOffer)
    // What the reading panes are asked to do on the window's thread.
    enum class ReaderStep { UpdateHeader, ReloadText, WorkStatus };
    Q_ENUM(ReaderStep)

    explicit EngineEventBridge(QObject* parent = nullptr);

    // The bus channels the main window listens on, in registration order.
    static QList<int> channels();
    // One bus event, on the raising thread: reads data as the event defines it and emits its signal.
    void dispatch(int event, void* data);

    using ReaderVisitor = std::function<void(QObject*)>;
    // Tests may install their own walk over the reading panes.
    static void setReaderEnumerator(std::function<void(const ReaderVisitor&)> enumerator);
    // The main window's reading pane, which the walk visits after the reader windows (null: none).
    static void setMainPane(QObject* pane);
    static void forEachReader(const ReaderVisitor& visit);
    // The mail a reading pane shows, -1 when it cannot tell.
    static int paneMailId(QObject* pane);
    // Window's thread: a header refresh for every pane, or the reloaded text for the panes showing mailId.
    static void stepReaders(ReaderStep step, int mailId);
    // Window's thread: the state of every work goes to every pane that shows work states.
    static void pushWorkStatus();

signals:
    void unreadChanged(int unreadCount);
    void netNotice(EngineEventBridge::NetNotice notice);
    void newMail(NewMailData data);
    void newMailTip(NewMailTipData data);
    void errorTip(NewMailTipData data);
    void readerStep(EngineEventBridge::ReaderStep step, int mailId);
    void asyncOperation(EngineEventBridge::AsyncStep step, QString text);
    void archiveStopped(int accountId);
    void resultMessage(EngineEventBridge::ResultLevel level, QString text);
    void historyReceiveFinished(HistoryReceiceFinishData data);
    void updateDownloaded();
    void updateOffered(EngineEventBridge::UpdateOffer offer, QString versionName, QString versionDesc);
    void openUrl(QString url);
    void toolBarUpdate();
    // An import's progress text, and its closing summary.
    void importProgress(QString text);
    void importFinished(QString text);
    // Every event that reaches the window's account and reader handling (EngineEvent_e numbers; an event
    // the window does not name brings the int it carries in errorCode, when it carries one).
    void notice(int event, LoginFailData record);
};
