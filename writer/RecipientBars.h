#pragma once
// The recipient rows of a composer: To, Cc, Bcc and the one bar of a mass-to-single mail, each a
// button (it opens the contact picker), a chip bar and a separator line. It knows whether recipients
// are present, switches the mass-to-single mode (moving addresses between the bars), and rebuilds a
// bar from picked contacts.
#include "ContactEntries.h"

#include <QList>
#include <QObject>
#include <QStringList>

class AddressBar;
class QLabel;
class QListWidgetItem;
class QPushButton;
class QVBoxLayout;

class RecipientBars : public QObject {
    Q_OBJECT
public:
    enum Field { ToField = 0, CcField = 1, BccField = 2, MassField = 3 };

    explicit RecipientBars(QObject* parent = nullptr);

    // Adds the rows to the composer's header; the Bcc and mass-to-single rows start hidden.
    void addRows(QVBoxLayout* header);
    void setCaptions();
    AddressBar* bar(int field) const;
    QPushButton* button(int field) const;

    bool hasRecipients() const { return m_hasRecipients; }
    bool isMassToSingle() const { return m_massToSingle; }
    // The recipients that go out: in mass-to-single mode the one bar, as To.
    QStringList to() const;
    QStringList cc() const;
    QStringList bcc() const;
    // Every bar commits the chip being typed.
    void commit();
    // "@domain" of the sender for names typed without one.
    void setSenderDomain(const QString& address);
    void showBcc(bool show);
    void setMassToSingle(bool on);
    // The changed flags of the To, Cc and Bcc bars.
    void setModify(bool modified);
    bool isModify() const;
    // Rebuilds a bar from the contact picker's items; true when Bcc got entries to show.
    bool applySelectedContacts(int field, const QList<QListWidgetItem*>& items);
    // Contact directory ids into the To bar (contacts, groups expanded once each).
    void addContacts(const QList<int>& contactIds);
    void addContact(int contactId) { m_contacts.addContact(contactId); }

signals:
    void sigAddAttachmentList(QStringList& fileNames);
    void sigContactsRequested();
    // Tab left the last recipient bar: the subject is next.
    void sigTabOut();

public slots:
    void slotCanSendEmail(bool hasText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Tab from a bar: on to the next shown bar with a new entry, or out to the subject.
    void tabFrom(int field);
    void merge();
    void updateHasRecipients();

    AddressBar* m_bars[4] = {nullptr, nullptr, nullptr, nullptr};
    QPushButton* m_buttons[4] = {nullptr, nullptr, nullptr, nullptr};
    QLabel* m_lines[4] = {nullptr, nullptr, nullptr, nullptr};
    QLabel* m_massSingleLabel = nullptr;
    ContactEntries m_contacts;
    bool m_empty[4] = {true, true, true, true};
    bool m_hasRecipients = false;
    bool m_massToSingle = false;
};
