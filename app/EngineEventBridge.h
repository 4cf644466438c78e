#pragma once
// Turns the engine's bus events into the main window's signals, and walks the reading panes (reader
// windows and the main window's own) for the events that concern them. The bus callback runs on the
// raising thread and touches no widget; the reader steps run on the GUI thread.
#include <QList>
#include <functional>

class MainWindow;
class QObject;

class EngineEventBridge {
public:
    // The bus channels the main window listens on, in registration order.
    static QList<int> channels();
    // One bus event: copies what the event carries and emits the matching signal of the window.
    static void dispatch(int event, void* data, MainWindow* window);

    using ReaderVisitor = std::function<void(QObject*)>;
    // Tests may install their own walk over the reading panes.
    static void setReaderEnumerator(std::function<void(const ReaderVisitor&)> enumerator);
    static void forEachReader(const ReaderVisitor& visit);
    // The mail a reading pane shows, -1 when it cannot tell.
    static int paneMailId(QObject* pane);
    // GUI thread: a header refresh for every pane, or the reloaded text for the panes showing mailId.
    static void stepReaders(int event, int mailId);
    // GUI thread: the state of every work goes to every pane that shows work states.
    static void pushWorkStatus();
};
