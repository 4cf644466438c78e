#pragma once
// The body of a composer window: sender row, To, Cc and Bcc fields, subject, attachment strip,
// read-receipt notice and the HTML body editor. It serves one mail record of the engine: creates it
// when first needed, fills it from a source mail by writer mode, tracks changes, saves drafts and
// hands the finished mail to the engine.
#include "ComposerPictures.h"
#include "ComposerRules.h"
#include "gantry/QssWidget.h"
#include "marrow/PicturesToldOnce.h"

#include <QStringList>
#include <QVariant>

struct MailAccount;
class AddressBar;
class RecipientBars;
class AttachmentEdit;
class QListWidgetItem;
class QLabel;
class CustomTextEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QUrl;
class QVBoxLayout;
class QWebViewEdit;

class MailWriter : public QssWidget {
    Q_OBJECT
public:
    explicit MailWriter(QWidget* parent = nullptr);
    MailWriter(int mailId, int mode, QWidget* parent = nullptr);
    ~MailWriter() override;

    // The record being composed; created (for the source and mode) when it does not exist.
    int mailId();
    // The id held now, without creating a record.
    int currentMailId() const { return m_mailId; }
    void setMailId(int id) { m_mailId = id; }
    int mode() const { return m_mode; }

    QString subjectText() const;
    // Sets the subject as one line (line breaks become blanks).
    void setSubjectText(const QString& subject);
    bool isReadReceipt() const { return m_readReceipt; }
    void setDefaultFont();
    void setScroll();
    // Focuses the body editor with the caret in the answer's first paragraph. The window calls it again
    // once the composer sits in it: a focus given before is dropped when a widget moves into a window.
    void placeCaretAtStart();

    void setAddressee(const QString& address);
    void addContacts(const QList<int>& contactIds);
    void addContact(int contactId);
    void setAddresserAccount(int accountId);
    // Fills recipients, subject and body from a mailto link (a link clicked in a mail).
    void setMailto(const QUrl& url);

    bool isModify() const;
    void setModify(bool modified);
    void initAutoSave();
    // The sensitive-word step: checks body, subject and attachment names against the user's word
    // list, marks what it finds and asks whether to remove the words (false: masked, not sent now) or
    // to send encrypted (not offered: the engine cannot encrypt). True at once when nothing is found.
    bool checkSensitiveWords(const QString& subject, const QString& attachmentText, QString& password);
    // Stores the mail as a draft when it changed (asked: also a reply, forward or mail edited again that
    // did not); false, with the reason, when it could not be stored.
    bool saveDraft(QString* why = nullptr, bool asked = false);
    void saveAndTell(bool asked);
    void stopAutoSave();

    // What the fields hold now (recipient entries parsed, attachments in strip order).
    Composer::Fields fields() const;
    QStringList attachmentPaths() const;
    AddressBar* toEdit() const;
    AddressBar* ccEdit() const;
    AddressBar* bccEdit() const;
    AddressBar* massSingleEdit() const;
    bool isMassToSingle() const;
    bool hasRecipients() const;
    // Field 0 To, 1 Cc, 2 Bcc, 3 mass-to-single: the bar is rebuilt from the picked entries.
    void applySelectedContacts(int field, const QList<QListWidgetItem*>& items);
    CustomTextEdit* subjectEdit() const { return m_subjectEdit; }
    QWebViewEdit* bodyEdit() const { return m_bodyEdit; }
    AttachmentEdit* attachmentList() const { return m_attachmentList; }
    QLabel* senderLabel() const { return m_addresserTextLabel; }

signals:
    void sigClose();
    void sigSubjectChanged(QString);
    void sigSetBCCBtnState(bool);
    void sigSetReadReceiptState(bool);
    void sigSetMassToSingle(bool);

public slots:
    void changeSignName();
    void slotAddresserBtnClicked();
    void slotActionTriggered();
    void slotHideOrShowAddresser();
    void slotBCCBtnClicked(bool show);
    void slotMassToolbarBtnClicked(bool on);
    // The mass-to-single state that counts as saved (a reopened mass-to-single draft starts in it).
    void slotSetMassToSingleState(bool on) { m_savedMassToSingle = on; }
    void slotShowSelectContactDlg();
    void slotCanSendEmail(bool hasText);
    void slotReadRecToolbarBtnClicked(bool on);
    void slotAddAttachment();
    void slotAddAttachmentList(QStringList& fileNames);
    void slotSendLetter();
    // The person's save (tool bar, Ctrl+S): a mail made from another (reply, forward, edited again) is
    // kept even when nothing was changed in it.
    void slotAddSaveMail();
    // The auto-save timer's: keeps the mail only when it changed.
    void slotAutoSave();
    // Removes the attachments selected in the strip.
    void slotRemoveSelectedAttachments();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initData();
    void setupUi();
    void initLabelsAndSender();
    void initConnections();
    void initContent(int mode);
    void applyAccount(const MailAccount& account);
    // Hands the sender's domain ("@example.com") to the bars for names typed without one.
    void setSenderDomain(const QString& address);
    // The recipient bars commit the chip being typed (before sending or saving).
    void commitRecipients();
    void tellContactsTheSender();
    QString signatureHtml();
    bool checkAddresses(AddressBar* field, QStringList& out);
    bool checkAttachmentFiles(int mailId);
    bool isAttachmentSizeOver(const QStringList& fileNames) const;
    void updateAttachmentStrip();
    QWidget* writerWindow() const;

    int m_mailId = -1;
    int m_sourceMailId = -1;
    int m_mode = 0;
    QString m_savedSender;
    QString m_savedSubject;
    QString m_savedBody;
    QStringList m_savedTo;
    QStringList m_savedCc;
    QStringList m_savedBcc;
    QStringList m_savedAttachments;
    QStringList m_pictureSources;   // where the body's local pictures may be read from (see MAIL_INFO)
    PicturesToldOnce m_picturesTold;   // the pictures the drafts saved so far went without, told once
    ComposerPictures m_pictures;    // the copies of the pictures it shows
    bool m_savedMassToSingle = false;
    QVariant m_autoQuote;
    QString m_quoteHtml;
    QString m_signHtml;
    bool m_readReceipt = false;
    bool m_addresserShown = false;
    bool m_addresserPressed = false;
    qint64 m_maxMailSize = 0;
    // Changed since the last save or construction: To, Cc, Bcc, subject, attachment strip.
    bool m_subjectModified = false;
    QString m_lastSubject;

    QTimer* m_autoSaveTimer = nullptr;
    QVBoxLayout* m_headerLayout = nullptr;
    QPushButton* m_sendBtn = nullptr;
    QLabel* m_addresserLabel = nullptr;
    QLabel* m_addresserTextLabel = nullptr;
    QPushButton* m_addresserBtn = nullptr;
    RecipientBars* m_recipients = nullptr;
    QLabel* m_subjectLabel = nullptr;
    CustomTextEdit* m_subjectEdit = nullptr;
    QLabel* m_enclosureLabel = nullptr;
    AttachmentEdit* m_attachmentList = nullptr;
    QLabel* m_readRecLabel = nullptr;
    QWebViewEdit* m_bodyEdit = nullptr;
};
