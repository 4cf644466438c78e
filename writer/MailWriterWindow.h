#pragma once
// The top-level window of one composer: title bar, writer tool bar and composer body. Its static
// entry points are the only way the program opens composers (new mail, new mail with files, or the
// window for a mail and writer mode); it keeps the list of open composers and closes them all when
// the program leaves its ready state.
#include "gantry/StretchWidget.h"

#include <QList>
#include <QStringList>

class MailWriter;
class MailWriterToolBar;
class TitleBar;
class QUrl;

class MailWriterWindow : public StretchWidget {
    Q_OBJECT
public:
    // A new mail: the window creates its record.
    explicit MailWriterWindow(int mode, QWidget* parent = nullptr);
    MailWriterWindow(int mailId, int mode, QWidget* parent = nullptr);
    ~MailWriterWindow() override;

    static MailWriterWindow* newWin();
    static MailWriterWindow* newWinWithAttachments(QStringList& files, int accountId);
    // The open window for this mail and mode, else a new one (1 reply, 2 reply with attachments,
    // 3 reply all, 4 reply all with attachments, 5 forward, 6 edit again, 7 open draft).
    static MailWriterWindow* openWin(int mailId, int mode);
    static MailWriterWindow* findWin(int mailId, int mode);
    // Asks every composer to close (a changed one asks whether to save); false when one stayed open.
    static bool closeAllWin();
    // The program is being ended from outside (a signal, the end of the session): every changed composer
    // is saved as a draft without a question. The number saved.
    static int saveOpenDrafts();
    // The open composer windows in creation order.
    static QList<MailWriterWindow*> windows();

    void showWin();
    void setAddressee(const QString& address);
    // Switches the composer to (or out of) one copy per recipient, as the tool bar's button does.
    void setMassToSingle(bool on);
    void addContacts(const QList<int>& contactIds);
    void addContact(int contactId);
    // A new composer for a mailto link, shown and activated.
    static MailWriterWindow* newWinForMailto(const QUrl& url);

    int mailId() const { return m_mailId; }
    void setMailId(int id) { m_mailId = id; }
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    TitleBar* titleBar() const { return m_titleBar; }
    // A notice of the composer in the title bar (a draft saved, or not): it shares the bar with the
    // subject, each cut to its part of the room; tip: the bar's tool tip (the whole notice).
    void setTitleNotice(const QString& text, const QString& tip = QString());
    MailWriterToolBar* toolBar() const { return m_toolBar; }
    MailWriter* mailWriter() const { return m_mailWriter; }

public slots:
    void slotGetClipboard();
    void slotSaveDraft();
    void slotSendEmail();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build();
    // Appends a window that newWin or openWin made to the list, giving the first of the run its size.
    static void addToList(MailWriterWindow* window);
    void closeWithoutPrompt();
    void onSubjectChanged(const QString& subject);
    // The subject and the notice cut to the title bar's width.
    void layoutTitle();
    void saveGeometryText();

    TitleBar* m_titleBar = nullptr;
    MailWriterToolBar* m_toolBar = nullptr;
    MailWriter* m_mailWriter = nullptr;
    int m_mailId = -1;
    int m_mode = 0;
    bool m_closeWithoutPrompt = false;
    QString m_titleNotice;
};
