#pragma once
// A top-level window that shows one mail in a reading pane of its own; at most one window per mail.
// The open windows sit in a process-wide list, which also lets the main window reach every reading
// pane at once (its own embedded pane included, once it registered it) when engine events arrive.
#include <QWidget>
#include <functional>

class MailReader;

class MailReaderWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MailReaderWindow(QWidget* parent = nullptr);
    ~MailReaderWindow() override;

    // Finds or creates the window of the mail, shows it and shows the mail in it. Never null.
    static MailReaderWindow* openMail(int mailId);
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

    void setMailID(int mailId);
    int mailID() const;
    void showMessage(int mailId, const QString& text);
    MailReader* mailReader() const { return m_reader; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MailReader* m_reader;
};
