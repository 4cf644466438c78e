/*
 * Shows one address as a non-modal card kept in step with the shared contact directory. refresh
 * redoes every lookup from the address, so the card holds no copy of the directory entry; it sets
 * the name, the book line with groups, and which of Add and Edit shows. initContactInfo swaps in a
 * new address and name. Add and Edit change the directory and then refresh, while Write Mail emits
 * the recipient text and closes the card.
 */
#include "WContactInfoDialog.h"

#include "AddressBookRules.h"
#include "ContactEditDialog.h"
#include "marrow/IContactInfo.h"
#include "tessel/Log.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {
// Each call asks the directory's shared instance again rather than keeping a pointer.
IContactInfo* contacts()
{
    return IContactInfo::instance();
}
} // namespace

WContactInfoDialog::WContactInfoDialog(QString accountAddress, QString address, int dialogType, QWidget* parent)
    : Dialog(tr("Contact"), QMessageBox::NoButton, QMessageBox::NoButton, parent)
    , m_accountAddress(std::move(accountAddress))
    , m_address(std::move(address))
    , m_nameLabel(new QLabel)
    , m_addressLabel(new QLabel)
    , m_bookLabel(new QLabel)
    , m_writeBtn(new QPushButton(tr("Write Mail")))
    , m_addBtn(new QPushButton(tr("Add to Address Book")))
    , m_editBtn(new QPushButton(tr("Edit Contact")))
{
    Q_UNUSED(dialogType);
    setObjectName(QStringLiteral("WContactInfoDialog"));
    setModal(false);
    // Texts from mail: shown as text, never as markup.
    for (QLabel* l : {m_nameLabel, m_addressLabel, m_bookLabel}) {
        l->setTextFormat(Qt::PlainText);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_nameLabel->setObjectName(QStringLiteral("m_nameLabel"));
    m_addressLabel->setObjectName(QStringLiteral("m_addressLabel"));
    m_bookLabel->setObjectName(QStringLiteral("m_bookLabel"));
    m_writeBtn->setObjectName(QStringLiteral("m_writeBtn"));
    m_addBtn->setObjectName(QStringLiteral("m_addBtn"));
    m_editBtn->setObjectName(QStringLiteral("m_editBtn"));
    QFont big = m_nameLabel->font();
    big.setPointSize(big.pointSize() + 4);
    m_nameLabel->setFont(big);

    auto* layout = new QVBoxLayout(middleWidget());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(m_nameLabel);
    layout->addWidget(m_addressLabel);
    layout->addWidget(m_bookLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_writeBtn);
    buttons->addWidget(m_addBtn);
    buttons->addWidget(m_editBtn);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(m_writeBtn, &QPushButton::clicked, this, [this] {
        const QString name = shownName();
        emit sigWriteMail(name.isEmpty() || name == m_address ? m_address : name + QLatin1Char('<') + m_address + QLatin1Char('>'));
        close();
    });
    connect(m_addBtn, &QPushButton::clicked, this, [this] {
        addToAddressBook();
        // The add may fail. refresh shows what the directory now holds, so after a failure the Add
        // button stays visible.
        refresh();
    });
    connect(m_editBtn, &QPushButton::clicked, this, &WContactInfoDialog::editContact);
}

WContactInfoDialog::~WContactInfoDialog() = default;

bool WContactInfoDialog::initContactInfo(QString accountAddress, QString address, QString name)
{
    address = address.trimmed();
    // The name has no part in the check, so the address alone decides; a rejected address leaves
    // the card as it was.
    if (!AddressBookRules::contactProblem(name.trimmed(), address).isEmpty()
        && !AddressBookRules::contactProblem(QString(), address).isEmpty())
        return false;
    m_accountAddress = accountAddress;
    m_address = address;
    m_name = name.trimmed();
    refresh();
    return true;
}

bool WContactInfoDialog::isInAddressBook() const
{
    return contacts()->findByEmail(m_address) >= 0;
}

QString WContactInfoDialog::shownName() const
{
    // The book's name wins over the name from the mail; failing both, the address's local part is
    // shown.
    const int id = contacts()->findByEmail(m_address);
    const QString booked = id >= 0 ? contacts()->getContactName(id) : QString();
    if (!booked.isEmpty())
        return booked;
    return m_name.isEmpty() ? m_address.section(QLatin1Char('@'), 0, 0) : m_name;
}

int WContactInfoDialog::addToAddressBook()
{
    // An address already in the book is not added again; its existing id is returned.
    const int known = contacts()->findByEmail(m_address);
    if (known >= 0)
        return known;
    QString error;
    const int id = contacts()->addContact(m_name, m_address, 1, &error);
    // A refusal is only logged here; the caller sees the negative id.
    if (id < 0)
        LOG_ERROR(0, "the contact card could not add an address: %s", error.toUtf8().constData());
    return id;
}

void WContactInfoDialog::refresh()
{
    // This one lookup decides the whole card: book line, groups, and which of Add and Edit is
    // shown.
    const int id = contacts()->findByEmail(m_address);
    m_nameLabel->setText(shownName());
    m_addressLabel->setText(m_address);
    if (id < 0) {
        m_bookLabel->setText(tr("Not in your address book"));
    } else {
        QStringList groups;
        // Membership is found by scanning each group's member list for this id; matching group
        // names are listed in directory order.
        for (const ContactRecord& g : contacts()->allGroups()) {
            QList<int> members;
            contacts()->getGroupMembers(g.id, members);
            if (members.contains(id))
                groups << g.name;
        }
        m_bookLabel->setText(groups.isEmpty() ? tr("In your address book")
                                              : tr("In your address book, groups: %1").arg(groups.join(QStringLiteral(", "))));
    }
    m_addBtn->setVisible(id < 0);
    m_editBtn->setVisible(id >= 0);
}

void WContactInfoDialog::editContact()
{
    const int id = contacts()->findByEmail(m_address);
    if (id < 0)
        return;
    ContactEditDialog dialog(tr("Edit Contact"), contacts()->getContactName(id), contacts()->getContactEmail(id), this);
    // The editor stays open until a change is stored or the user cancels; each refused change
    // shows the directory's reason and runs the dialog again.
    while (dialog.exec() == QMessageBox::Ok) {
        QString error;
        if (contacts()->modifyContact(id, dialog.name(), dialog.email(), &error)) {
            // The card follows the edited address, so later lookups still find the changed entry.
            m_address = dialog.email().trimmed();
            m_name = dialog.name().trimmed();
            break;
        }
        dialog.showProblem(error);
    }
    // Runs whether the edit was stored or cancelled.
    refresh();
}
