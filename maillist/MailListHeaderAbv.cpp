/*
 * Provides the compact layout's sort bar. The column button and the arrow button open a menu of
 * sort actions. The two order buttons sort again by the engine's current column. Every sort goes
 * through the MailListModel singleton. When the engine reports a rebuilt list, a queued
 * updateButton reads the engine's sort column and order, then refreshes the button texts, the
 * checked actions and the order icon. The column actions and the order actions sit in two
 * exclusive action groups, so at most one of each is checked.
 */
#include "MailListHeaderAbv.h"

#include "MailListModel.h"
#include "MailListResources.h"
#include "MailListPaneLogic.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "marrow/MarrowTypes.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>

namespace {
QIcon listIcon(const QString& path)
{
    // The resources are initialised before each icon is built so that the ":/rs/..." paths
    // resolve.
    InitMailListResources();
    return QIcon(path);
}
}

MailListHeaderAbv::MailListHeaderAbv(QWidget* parent)
    : QssWidget(parent)
    , m_columnButton(new QPushButton(this))
    , m_arrowButton(new QPushButton(listIcon(QStringLiteral(":/rs/mainframe/icon_search_down74.png")), QString(), this))
    , m_orderButton(new QPushButton(this))
    , m_orderIconButton(new QPushButton(this))
    , m_menu(new QMenu(this))
{
    m_menu->setObjectName(QStringLiteral("m_sortMenu"));
    m_arrowButton->setObjectName(QStringLiteral("m_arrowButton"));
    m_orderIconButton->setObjectName(QStringLiteral("m_orderIconButton"));
    const QString pad = QStringLiteral("    ");
    // Only the time, size and read actions are put in the menu. The other column actions still
    // take part in the group and in updateButton's checking.
    auto* columns = new QActionGroup(this);
    auto make = [&](QActionGroup* group, const QString& text) {
        QAction* a = new QAction(pad + text, this);
        a->setCheckable(true);
        group->addAction(a);
        return a;
    };
    m_read = make(columns, tr("Is Readed"));
    m_attachment = make(columns, tr("Attachment"));
    m_contact = make(columns, tr("Contact"));
    m_subject = make(columns, tr("Subject"));
    m_time = make(columns, tr("Time"));
    m_size = make(columns, tr("Size"));
    auto* orders = new QActionGroup(this);
    // The ascending and descending actions trigger nothing. updateButton checks one of them to
    // mirror the engine's order.
    m_ascending = make(orders, tr("Ascending"));
    m_descending = make(orders, tr("Descending"));
    m_menu->addAction(m_time);
    m_menu->addAction(m_size);
    m_menu->addAction(m_read);

    connect(m_read, &QAction::triggered, this, [this]() { sortBy(SORT_READ); });
    connect(m_attachment, &QAction::triggered, this, [this]() { sortBy(SORT_ATTACHMENT); });
    connect(m_contact, &QAction::triggered, this, [this]() {
        IMailFolder* folders = IMailFolder::Instance();
        // The contact action sorts by 3 when the sender column is shown and by 4 otherwise, as
        // chosen by contactSortColumn.
        sortBy(MailListPane::contactSortColumn(folders && folders->isShowSenderColumn()));
    });
    connect(m_subject, &QAction::triggered, this, [this]() { sortBy(SORT_SUBJECT); });
    connect(m_time, &QAction::triggered, this, [this]() { sortBy(SORT_TIME); });
    connect(m_size, &QAction::triggered, this, [this]() { sortBy(SORT_SIZE); });

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->addSpacing(10);
    layout->addWidget(m_columnButton);
    layout->addWidget(m_arrowButton);
    layout->addStretch();
    layout->addWidget(m_orderButton);
    layout->addWidget(m_orderIconButton);

    connect(m_columnButton, &QPushButton::clicked, this, &MailListHeaderAbv::showMenu);
    connect(m_arrowButton, &QPushButton::clicked, this, &MailListHeaderAbv::showMenu);
    // Both order buttons pass the engine's current sorting column back to sortBy. The IMailList
    // singleton is used here without a null check.
    auto reverse = [this]() { sortBy(Singleton<IMailList>::instance()->sortingColumn()); };
    connect(m_orderButton, &QPushButton::clicked, this, reverse);
    connect(m_orderIconButton, &QPushButton::clicked, this, reverse);

    // The callback receives this widget as its context. The destructor removes the registration so
    // the callback is no longer aimed at a destroyed widget.
    AddNotify(NOTIFY_MAIL_LIST, &MailListHeaderAbv::notifyCallback, this);
}

MailListHeaderAbv::~MailListHeaderAbv()
{
    DeleteNotify(&MailListHeaderAbv::notifyCallback, this);
}

void MailListHeaderAbv::notifyCallback(int event, void* data, void* context)
{
    // Only list-changed events with a context are handled, and of those only ones whose payload is
    // a ListRebuilt change.
    if (event != EV_MAIL_LIST_CHANGED || !context)
        return;
    const MailListChange* change = busPayload<EV_MAIL_LIST_CHANGED>(data);
    if (!change || change->kind != ListRebuilt)
        return;
    // updateButton is called by name as a queued slot, so it runs later from the event loop and
    // not inside the notification call.
    QMetaObject::invokeMethod(static_cast<QObject*>(static_cast<MailListHeaderAbv*>(context)), "updateButton",
                              Qt::QueuedConnection);
}

void MailListHeaderAbv::showMenu()
{
    // The menu opens under the column button's bottom-left corner, even when the arrow button was
    // clicked.
    m_menu->exec(m_columnButton->mapToGlobal(QPoint(0, m_columnButton->height())));
}

void MailListHeaderAbv::sortBy(int column)
{
    MailListModel::instance()->sortBy(column);
}

void MailListHeaderAbv::updateButton()
{
    IMailList* list = Singleton<IMailList>::instance();
    const int column = list->sortingColumn();
    const bool descending = list->sortingOrder();
    const MailListPane::SortBarTexts texts = MailListPane::sortBarTexts(column, descending);
    // For an unknown column, the button texts and the column check are left as they were. The
    // order check and the icon are still updated.
    if (texts.known) {
        m_columnButton->setText(texts.column);
        m_orderButton->setText(texts.order);
        QAction* checked = nullptr;
        switch (column) {
        case SORT_READ: checked = m_read; break;
        case SORT_ATTACHMENT: checked = m_attachment; break;
        // Sender and recipients sorts both show as the single contact action.
        case SORT_SENDER:
        case SORT_RECIPIENTS: checked = m_contact; break;
        case SORT_SUBJECT: checked = m_subject; break;
        case SORT_TIME: checked = m_time; break;
        case SORT_SIZE: checked = m_size; break;
        default: break;
        }
        if (checked)
            checked->setChecked(true);
    }
    (descending ? m_descending : m_ascending)->setChecked(true);
    m_orderIconButton->setIcon(listIcon(descending ? QStringLiteral(":/rs/mainframe/icon_sort_down.png")
                                                : QStringLiteral(":/rs/mainframe/icon_sort_up.png")));
}

QString MailListHeaderAbv::columnText() const
{
    return m_columnButton->text();
}

QString MailListHeaderAbv::orderText() const
{
    return m_orderButton->text();
}

QAction* MailListHeaderAbv::checkedColumnAction() const
{
    // All column actions share one group, so m_read serves only as a way to reach that group.
    return m_read->actionGroup()->checkedAction();
}

bool MailListHeaderAbv::descendingChecked() const
{
    return m_descending->isChecked();
}
