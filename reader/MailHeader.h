#pragma once
// The header block of the reading pane: sender, recipients, CC, BCC, time and size as HTML in a small
// web view, each address a chip. Two modes: the full block and a compact one-line block, switched by
// the two buttons at the top right (the reading pane owns their clicks). A left click on a chip asks
// for the contact card, a right click offers "write mail" and "copy", and copying a selection puts the
// selected addresses on the clipboard as "application/x-addressList".
#include "MailHeaderHtml.h"

#include <QString>
#include <QStringList>
#include <QWebView>

class QPushButton;

class MailHeader : public QWebView
{
    Q_OBJECT
public:
    explicit MailHeader(QWidget* parent = nullptr);
    ~MailHeader() override;

    void setMailID(int mailId);
    int mailID() const { return m_mailID; }
    void setAccountAddress(const QString& address) { m_accountAddress = address; }
    void setAccountId(int accountId) { m_accountId = accountId; }

    void showDetails();
    void hideDetails();
    bool isDetailsShown() const { return m_detailsShown; }
    QString plainText() const;

    QPushButton* hideButton() const { return m_hideButton; }
    QPushButton* showButton() const { return m_showButton; }
    QString fullHtml() const { return m_fullHtml; }
    QString compactHtml() const { return m_compactHtml; }
    // What the chips are fitted to now: the view's width, the details button and the page's font.
    MailHeaderHtml::Layout layout() const;

    // The header's fields of a mail as the engine has them.
    static MailHeaderHtml::Fields fieldsOf(int mailId);
    // Whether the mails of an account are offered to the address book: its address holds the
    // operator's mail domain after its first character.
    static bool isOperatorAccount(const QString& accountAddress, const QString& operatorDomain);

    // Copies the selection: the addresses of the selected chips as "application/x-addressList",
    // with the selection as HTML and text.
    void copySelection();

signals:
    // A chip was clicked: open the contact card of this address for the current account.
    void contactCardRequested(const QString& accountAddress, const QString& address, const QString& name,
                              int accountId);
    // "write mail" on a chip: a new mail to this entry ("name<address>").
    void writeMailRequested(const QString& entry);
    // The sender of a mail of the operator's own domain, for the address book.
    void senderForAddressBook(const QString& entry, int accountId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab from the header's buttons goes on to the next control of the window: the page's chips are
    // reached with the mouse (a Tab that moved among them would show nothing).
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildCompactHtml();
    void buildFullHtml();
    // The chip under a point, as its link target ("address,name"); empty off the chips.
    QString chipTargetAt(const QPoint& pos) const;

    QString m_accountAddress;
    int m_accountId = -1;
    QString m_lastContact;
    int m_mailID = -1;
    QString m_fullHtml;
    QString m_compactHtml;
    QPushButton* m_hideButton;
    QPushButton* m_showButton;
    QStringList m_recipients;
    bool m_detailsShown = true;
    MailHeaderHtml::Fields m_fields;
};
