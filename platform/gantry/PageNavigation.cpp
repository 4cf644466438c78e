/*
 * Keeps every live page switcher in a shared list, so a page chosen in one switcher is checked in
 * all of them. The three page buttons sit in an exclusive group whose ids are the Page values; a
 * click checks that page in every switcher, and only the clicked switcher emits the page's signal.
 * The phone button sits above the row and shows only while a phone text is set.
 */
#include "PageNavigation.h"

#include "GantryResources.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The constructor appends to this list and the destructor removes from it, so the loops below
// reach only switchers still alive.
QList<PageNavigation*>& instances()
{
    static QList<PageNavigation*> list;
    return list;
}
} // namespace

PageNavigation::PageNavigation(QWidget* parent)
    : QssWidget(parent)
{
    InitGantryResources();
    setObjectName(QStringLiteral("PageNavigation"));
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The array's order sets each button's group id: index i must equal its Page value (Mail 0,
    // Address Book 1, Calendar 2).
    const struct { const char* name; const char* text; const char* icon; } pages[] = {
        {"m_mailButton", QT_TR_NOOP("Mail"), ":/image/nav_mail.png"},
        {"m_addressBookButton", QT_TR_NOOP("Address Book"), ":/image/nav_contacts.png"},
        {"m_calendarButton", QT_TR_NOOP("Calendar"), ":/image/nav_calendar.png"},
    };
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(pages[i].name));
        b->setToolTip(tr(pages[i].text));
        b->setIcon(QIcon(QString::fromLatin1(pages[i].icon)));
        b->setIconSize(QSize(20, 20));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        m_group->addButton(b, i);
        row->addWidget(b);
    }
    m_group->button(MailPage)->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        // Each page has its own switcher: all of them light the page now shown, not the one left.
        const QList<PageNavigation*> all = instances();
        for (PageNavigation* nav : all)
            nav->setCurrentPage(Page(id));
        // Any id other than Mail or Address Book is taken as the calendar.
        if (id == MailPage)
            emit sigMailClicked();
        else if (id == AddressBookPage)
            emit sigAddressBookClicked();
        else
            emit sigCalendarClicked();
    });
    m_phoneButton = new QPushButton(this);
    m_phoneButton->setObjectName(QStringLiteral("m_phoneButton"));
    m_phoneButton->setFocusPolicy(Qt::NoFocus);
    m_phoneButton->setIcon(QIcon(QStringLiteral(":/image/nav_phone.png")));
    // Stays hidden until setNimboPhone is given a non-empty text.
    m_phoneButton->hide();
    connect(m_phoneButton, &QPushButton::clicked, this, [this]() { emit sigNimboPhoneClicked(m_phone); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_phoneButton);
    layout->addLayout(row);
    instances().append(this);
}

PageNavigation::~PageNavigation()
{
    instances().removeAll(this);
}

void PageNavigation::gotoMailPage()
{
    // Unlike a click, every switcher emits sigMailClicked, so a listener connected to two
    // switchers hears it twice.
    const QList<PageNavigation*> all = instances();
    for (PageNavigation* nav : all) {
        nav->setCurrentPage(MailPage);
        emit nav->sigMailClicked();
    }
}

void PageNavigation::setCurrentPage(Page page)
{
    // An id outside 0..2 finds no button and leaves the checked page as it was.
    if (QAbstractButton* b = m_group->button(page))
        b->setChecked(true);
}

PageNavigation::Page PageNavigation::currentPage() const
{
    const int id = m_group->checkedId();
    // checkedId is -1 when no button is checked; that is read as the mail page.
    return id < 0 ? MailPage : Page(id);
}

void PageNavigation::setNimboPhone(const QString& phone)
{
    m_phone = phone;
    m_phoneButton->setText(phone);
    m_phoneButton->setVisible(!phone.isEmpty());
}
