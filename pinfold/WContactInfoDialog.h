#pragma once
// The contact card of an address (opened from an address of a mail's header): the name and the
// address, whether and under which name the address book holds it and its groups; it writes a mail
// to the address, adds it to the book or edits the book's entry.
#include "gantry/Dialog.h"

class QLabel;
class QPushButton;

class WContactInfoDialog : public Dialog {
    Q_OBJECT
public:
    // How the card was opened; only the mail header's card exists so far.
    enum eDialogType { FromMailHeader = 1 };

    WContactInfoDialog(QString accountAddress, QString address, int dialogType, QWidget* parent = nullptr);
    ~WContactInfoDialog() override;

    void setAccountId(int accountId) { m_accountId = accountId; }
    int accountId() const { return m_accountId; }
    // Fills the card for an address; false (nothing changed) when the address is not a valid one.
    bool initContactInfo(QString accountAddress, QString address, QString name);

    QString address() const { return m_address; }
    QString shownName() const;
    bool isInAddressBook() const;
    QPushButton* addButton() const { return m_addBtn; }
    QPushButton* editButton() const { return m_editBtn; }
    QPushButton* writeButton() const { return m_writeBtn; }

    // Adds the address under the card's name; the id, -1 when the book refused it.
    int addToAddressBook();

signals:
    // "Write Mail": a new mail to this entry ("name<address>" or the address).
    void sigWriteMail(const QString& entry);

private:
    void refresh();
    void editContact();

    QString m_accountAddress;
    QString m_address;
    QString m_name;
    int m_accountId = -1;
    QLabel* m_nameLabel;
    QLabel* m_addressLabel;
    QLabel* m_bookLabel;
    QPushButton* m_writeBtn;
    QPushButton* m_addBtn;
    QPushButton* m_editBtn;
};
