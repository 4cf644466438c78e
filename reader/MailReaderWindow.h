#pragma once
// A top-level window that shows one mail: title bar, the reader's action bar and a reading pane of
// its own; at most one window per mail. The open windows sit in a process-wide list, which also lets
// the main window reach every reading pane at once (its own embedded pane included, once it
// registered it) when engine events arrive. A window closes itself when the engine removes its mail
// from the list and after an answer or a forward started from its action bar.
#include "gantry/StretchWidget.h"

#include <QModelIndex>
#include <atomic>
#include <functional>

class MailReader;
class MailToolBar;
class TitleBar;

class MailReaderWindow : public StretchWidget
{
    Q_OBJECT
public:
    explicit MailReaderWindow(QWidget* parent = nullptr);
    ~MailReaderWindow() override;

    // Finds or creates the window of the mail, shows it and shows the mail in it. Never null.
    static MailReaderWindow* openMail(int mailId);
    // openMail for the mail of a list row (its id role).
    static MailReaderWindow* openMailAt(const QModelIndex& index);
    // The open window showing that mail, or null.
    static MailReaderWindow* findWindow(int mailId);
    // Calls f on the pane of every open window in list order, then on the main window's pane.
    // GUI thread only.
    static void forEachReader(const std::function<void(MailReader*)>& f);
    // The main window's embedded pane, which forEachReader visits last (null to forget it). The
    // reader library cannot reach the main window itself, so the main window hands its pane over.
    static void setMainReader(MailReader* pane);
    // The listed windows, in order.
    static QList<MailReaderWindow*> windows();
    static void closeAll();
    static void showAll();
    static void hideAll();

    void setMailID(int mailId);
    int mailID() const;
    void showMessage(int mailId, const QString& text);
    MailReader* mailReader() const { return m_reader; }
    MailToolBar* toolBar() const { return m_toolBar; }
    TitleBar* titleBar() const { return m_titleBar; }

    void showMaximized();
    void showNormal();

    // The window title of a subject: its first line, cut to 50 characters and "..." when longer.
    static QString titleOf(const QString& subject);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static void notifyCallback(int event, void* data, void* context);
    void answer(int mode);
    void connectStatusSource();

    TitleBar* m_titleBar;
    MailToolBar* m_toolBar;
    MailReader* m_reader;
    // The mail id as the engine's threads read it in the bus callback.
    std::atomic<int> m_busMailId{-1};
};
