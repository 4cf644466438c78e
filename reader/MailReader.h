#pragma once
// The reading pane: one mail by its engine id, shown as one scrolling page of subject line, header
// block, notice row (read-receipt request, mass mail sent one by one) and the body in a web view
// behind the hostile-content shield. It keeps no mail data beyond the id and a few flags; everything
// shown is read from the engine when the mail is set. Also the body's menus, export, "decode again",
// the source and HTML-code views and printing.
#include "MailPrint.h"
#include "gantry/QssWidget.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

class AttachmentList;
class MailHeader;
class MailSubject;
class RemotePicturesBar;
class SafeMailPage;
class QContextMenuEvent;
class QLabel;
class QMenu;
class QMovie;
class QPrinter;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QTimer;
class QUrl;
class QWebView;

class MailReader : public QssWidget
{
    Q_OBJECT
public:
    explicit MailReader(QWidget* parent = nullptr);
    ~MailReader() override;

    void setMailID(int mailId);
    int mailID() const { return m_mailID; }
    // Replaces the body with a centred message (the id is the caller's business).
    void showMessage(int mailId, const QString& text);
    // Shows the current mail again in full.
    void refresh();

    // Printing: the default printer without a dialog, a preview, and the pipeline both use.
    void printMail();
    void previewPrint();
    MailPrint::Result renderToPrinter(QPrinter* printer);
    // What the printed header block of a mail shows (never its BCC).
    static MailPrint::HeaderFields printHeaderFields(int mailId);
    // Puts the subject and the header text at the top of a view's document.
    void insertHeaderScript(QWebView* view);

    // The menu a right click at `pos` (body coordinates) opens: the pane's body menu, a new
    // temporary menu for an image, a link or a selection (the caller deletes it), or null when the
    // body is not shown.
    QMenu* contextMenuAt(const QPoint& pos);
    void showBodyMenu(QContextMenuEvent* event);

    // "Export mail", "decode again", "View mail source code", "View mail html code".
    void exportMail();
    bool decodeAgain();
    // The mail's raw source / decoded HTML body in a private text file (removed when this reader
    // goes) opened with the desktop's viewer, or in a window of our own when no private file can be
    // written. Returns the file, if any.
    QString viewSource();
    QString viewHtmlCode();

    // For the tests and the windows around the pane.
    int state() const { return m_state; }
    bool isMessageShown() const { return m_messageShown; }
    bool isLoadingShown() const;
    QWebView* bodyView() const { return m_textBrowser; }
    SafeMailPage* bodyPage() const { return m_page; }
    MailSubject* mailSubject() const { return m_mailSubject; }
    MailHeader* mailHeader() const { return m_mailHeader; }
    AttachmentList* attachmentList() const { return m_attachmentList; }
    QLabel* tipsLabel() const { return m_tipsLabel; }
    QPushButton* keepSendButton() const { return m_keepSendBtn; }
    QPushButton* starButton() const { return m_targetStarButton; }
    QMenu* bodyMenu() const { return m_bodyMenu; }
    QMenu* codingMenu() const { return m_codingMenu; }
    QScrollArea* horizontalStrip() const { return m_horizontalScrollBarArea; }
    QStringList highlightedKeys() const { return m_keys; }
    RemotePicturesBar* remotePicturesBar() const { return m_picturesBar; }
    // The pane that handed a mail's body to its view first and has not seen that load finish.
    static MailReader* bodyOwner(int mailId);

    // Writer modes the body menu asks for (reply, reply all, forward, edit again).
    enum WriterMode { WriterReply = 1, WriterReplyAll = 3, WriterForward = 5, WriterEditAgain = 6 };

signals:
    void sigWorkStatus(int, int);
    // The body menu asked the composer to open for this mail in a writer mode (reply, forward, ...).
    void sigOpenWriter(int mailId, int mode);
    // A mailto link in the body was clicked (or opened from its menu); a composer opens for it.
    void sigWriteMailTo(const QUrl& url);
    // A print failed; the reason is also shown to the user.
    void sigPrintFailed(const QString& reason);

public slots:
    void slotWorkStatus(int id, int status);
    void reloadText();
    void updateHeader();

protected slots:
    void updateKeys();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void fillMenus();
    void loadBody();
    void onBodyLoaded(bool ok);
    void applyNoticeRow(int id);
    void onKeepSendClicked();
    void adjustLayout();
    void showHeaderDetails();
    void hideHeaderDetails();
    void highlightKeys();
    void showLoading(bool on);
    void retryBody();
    void openWriter(int mode);
    void openLink(const QUrl& url);
    // A link whose text shows another address: the real target first, opened only when the user agrees.
    void confirmMisleadingLink(const QUrl& url, const QString& shownText);
    void writeMailTo(const QUrl& url);
    void showTextWindow(const QString& text, const QString& title);
    // Remote pictures: whether the shown mail may load them (asked for it, or a trusted sender); after
    // each load, the notice when it names some that were not loaded, or a load with them when allowed;
    // the notice's two buttons.
    bool remotePicturesAllowed() const;
    void checkRemotePictures();
    void showRemotePictures();
    void trustSenderPictures();
    QString openInTextViewer(const QString& text, const QString& fallbackTitle);

    QMap<int, int> m_receiptWorks;
    QLabel* m_tipsLabel = nullptr;
    QPushButton* m_keepSendBtn = nullptr;
    QLabel* m_rightLabel = nullptr;
    int m_accountId = -1;
    int m_mailID = -1;
    QPushButton* m_targetStarButton = nullptr;
    MailSubject* m_mailSubject = nullptr;
    MailHeader* m_mailHeader = nullptr;
    AttachmentList* m_attachmentList = nullptr;
    QWebView* m_textBrowser = nullptr;
    SafeMailPage* m_page = nullptr;
    QLabel* m_loadingLabel = nullptr;
    QMovie* m_loadingMovie = nullptr;
    int m_state = 0;
    QMenu* m_codingMenu = nullptr;
    QMenu* m_printMenu = nullptr;
    QMenu* m_bodyMenu = nullptr;
    QString m_accountAddress;
    QScrollBar* m_horizontalScrollBar = nullptr;
    QScrollArea* m_horizontalScrollBarArea = nullptr;
    QWidget* m_horizontalScrollInner = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
    bool m_messageShown = false;
    QWidget* m_separateWidget = nullptr;
    RemotePicturesBar* m_picturesBar = nullptr;
    int m_picturesShownFor = -1;   // the mail whose remote pictures the person asked to see
    bool m_contentReadyRaised = false;
    QStringList m_keys;

    // Bounded tries of a body that cannot be loaded: the engine has none yet, or WebKit failed it.
    QTimer* m_retryTimer = nullptr;
    int m_bodyAttempts = 0;
    int m_viewFailures = 0;
    QList<QPointer<QWidget>> m_textWindows;
    QStringList m_viewFiles;   // the source and HTML-code files of this reader, removed with it
};
