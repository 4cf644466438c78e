/*
 * The advanced search panel: a grid of condition fields kept in type order, plus a condition check
 * box shown either beside the grid or below it. Fields are added or removed by type, and after
 * each change setTexts refills them from the texts remembered in m_texts. Text edits send a
 * summary and key list through sig_textChange, while Enter, an emptied field or a new date range
 * also sends sig_startSearch. Filling fields from outside runs with m_quiet set, so it does not
 * start a search of its own.
 */
#include "SeniorSearchWget.h"

#include "ListWidget.h"
#include "SearchComboBoxItemWget.h"
#include "SearchEditItemWget.h"
#include "SearchListDelegate.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidgetItem>
#include <QSpacerItem>
#include <QVBoxLayout>

SeniorSearchWget::SeniorSearchWget(QWidget* parent)
    : QssWidget(parent)
    , m_grid(new ListWidget(this))
    , m_delegate(new SearchListDelegate(this))
    , m_sideBox(new QCheckBox(tr("search condition"), this))
    , m_stackedBox(new QCheckBox(tr("search condition"), this))
    , m_sideColumn(new QWidget(this))
{
    qRegisterMetaType<KeyList>("KeyList");
    setFocusPolicy(Qt::StrongFocus);
    QFile sheet(QStringLiteral(":/rs/seniorsearchwget.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));

    m_grid->setViewMode(QListView::IconMode);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setSpacing(5);
    m_grid->setMovement(QListView::Static);
    m_grid->setItemDelegate(m_delegate);
    // The panel starts with the sender, recipients, subject and body text fields.
    for (int type = 0; type < 4; ++type)
        addOrRemoveItem(type, true);

    m_sideBox->setCheckable(true);
    m_stackedBox->setCheckable(true);
    // The stacked box is for the vertical layout; setVertical shows it and hides the side column,
    // or the reverse.
    m_stackedBox->hide();
    m_sideColumn->setObjectName(QStringLiteral("m_pWidget"));
    auto* side = new QVBoxLayout(m_sideColumn);
    side->addSpacing(10);
    side->addWidget(m_sideBox);
    side->addItem(new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::Expanding));
    side->setSpacing(0);
    side->setContentsMargins(0, 0, 20, 0);

    auto* second = new QHBoxLayout;
    second->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Fixed));
    second->addWidget(m_stackedBox);
    second->setSpacing(0);
    second->setContentsMargins(0, 0, 40, 5);

    auto* third = new QHBoxLayout;
    third->addWidget(m_grid);
    third->addWidget(m_sideColumn);
    third->setSpacing(0);
    third->setContentsMargins(5, 3, 10, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(third);
    layout->addLayout(second);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    connect(m_sideBox, &QCheckBox::clicked, this, &SeniorSearchWget::sig_search);
    connect(m_stackedBox, &QCheckBox::clicked, this, &SeniorSearchWget::sig_search);
    // Each grid resize recomputes the item width through the delegate.
    connect(m_grid, &ListWidget::sigResize, this, &SeniorSearchWget::slotResize);
    connect(m_delegate, &SearchListDelegate::sigRowCountChanged, this, &SeniorSearchWget::sigRowCountChanged);
}

QWidget* SeniorSearchWget::createItem(int type)
{
    if (type >= 0 && type <= 4)
        return new SearchEditItemWget(type, m_grid);
    if (type == 5)
        return new SearchComboBoxItemWget(type, m_grid);
    // Any other type yields no widget, so addOrRemoveItem ignores it.
    return nullptr;
}

int SeniorSearchWget::itemType(QListWidgetItem* item) const
{
    QWidget* w = m_grid->itemWidget(item);
    if (auto* e = qobject_cast<SearchEditItemWget*>(w))
        return e->type();
    if (auto* c = qobject_cast<SearchComboBoxItemWget*>(w))
        return c->type();
    // A row without a known field widget reads as -1.
    return -1;
}

void SeniorSearchWget::addOrRemoveItem(int type, bool add)
{
    if (add) {
        QWidget* widget = createItem(type);
        if (!widget)
            return;
        int pos = m_grid->count();
        // The new field goes before the first one of a higher type, so the grid stays sorted: with
        // types 0, 1, 3 shown, adding 2 inserts at position 2.
        for (int i = 0; i < m_grid->count(); ++i) {
            if (itemType(m_grid->item(i)) > type) {
                pos = i;
                break;
            }
        }
        auto* item = new QListWidgetItem;
        m_grid->insertItem(pos, item);
        m_grid->setItemWidget(item, widget);
        if (auto* e = qobject_cast<SearchEditItemWget*>(widget)) {
            connect(e, &SearchEditItemWget::sig_enterKey, this, &SeniorSearchWget::slot_search);
            connect(e, &SearchEditItemWget::sig_textChanged, this, &SeniorSearchWget::slot_textChanged);
        } else if (auto* c = qobject_cast<SearchComboBoxItemWget*>(widget)) {
            connect(c, &SearchComboBoxItemWget::sig_indexChange, this, &SeniorSearchWget::slot_search);
        }
    } else {
        for (int i = 0; i < m_grid->count(); ++i) {
            QListWidgetItem* item = m_grid->item(i);
            if (itemType(item) == type) {
                QWidget* widget = m_grid->itemWidget(item);
                // The widget is detached and deleted before the item is taken out and deleted.
                m_grid->removeItemWidget(item);
                delete widget;
                delete m_grid->takeItem(i);
                break;
            }
        }
    }
    // Refills the fields from the remembered texts, so a field added back shows its earlier text.
    setTexts(m_texts);
}

void SeniorSearchWget::setTexts(QMap<int, QString> map)
{
    // Filling the fields mirrors a search that already ran: it must not start another one.
    m_quiet = true;
    m_texts = map;
    for (int i = 0; i < m_grid->count(); ++i) {
        if (auto* e = qobject_cast<SearchEditItemWget*>(m_grid->itemWidget(m_grid->item(i)))) {
            if (map.contains(e->type()))
                e->setText(map.value(e->type()));
            else
                e->clearText();
        }
    }
    m_texts = map;
    m_quiet = false;
}

void SeniorSearchWget::clearTexts()
{
    // Only the fields are emptied; m_texts is kept, so a later setTexts or an added field brings
    // the texts back.
    const QMap<int, QString> remembered = m_texts;
    m_quiet = true;
    for (int i = 0; i < m_grid->count(); ++i)
        if (auto* e = qobject_cast<SearchEditItemWget*>(m_grid->itemWidget(m_grid->item(i))))
            e->clearText();
    m_quiet = false;
    m_texts = remembered;
}

QList<AdvancedSearch::Field> SeniorSearchWget::fields() const
{
    QList<AdvancedSearch::Field> out;
    for (int i = 0; i < m_grid->count(); ++i) {
        QWidget* w = m_grid->itemWidget(m_grid->item(i));
        if (auto* e = qobject_cast<SearchEditItemWget*>(w))
            out << e->field();
        else if (auto* c = qobject_cast<SearchComboBoxItemWget*>(w))
            out << c->field();
    }
    return out;
}

QList<int> SeniorSearchWget::shownTypes() const
{
    QList<int> types;
    for (int i = 0; i < m_grid->count(); ++i)
        types << itemType(m_grid->item(i));
    return types;
}

QWidget* SeniorSearchWget::fieldWidget(int type) const
{
    for (int i = 0; i < m_grid->count(); ++i)
        if (itemType(m_grid->item(i)) == type)
            return m_grid->itemWidget(m_grid->item(i));
    return nullptr;
}

void SeniorSearchWget::slot_textChanged()
{
    if (m_quiet)
        return;
    const QList<AdvancedSearch::Field> current = fields();
    // m_texts is rebuilt from the text fields alone, so the date field never enters it.
    m_texts.clear();
    for (const AdvancedSearch::Field& f : current)
        if (f.type >= 0 && f.type <= 4)
            m_texts.insert(f.type, f.text);
    emit sig_textChange(AdvancedSearch::summary(current), AdvancedSearch::keyList(current));
}

void SeniorSearchWget::slot_search()
{
    if (m_quiet)
        return;
    // sig_textChange goes out first, then the search is requested with the same fields.
    slot_textChanged();
    emit sig_startSearch(AdvancedSearch::keyList(fields()));
}

void SeniorSearchWget::slotResize(QSize size)
{
    m_delegate->setItemWidth(AdvancedSearch::delegateWidth(size.width(), m_vertical));
}

void SeniorSearchWget::setVertical(bool v)
{
    m_vertical = v;
    m_stackedBox->setVisible(v);
    m_sideColumn->setVisible(!v);
    m_delegate->setMultiColumn(v);
}

bool SeniorSearchWget::isChecked() const
{
    // Only the box of the current layout is read; setChecked sets both, so they agree after a
    // layout switch.
    return m_vertical ? m_stackedBox->isChecked() : m_sideBox->isChecked();
}

void SeniorSearchWget::setChecked(bool checked)
{
    m_sideBox->setChecked(checked);
    m_stackedBox->setChecked(checked);
}

int SeniorSearchWget::rowCount() const
{
    return AdvancedSearch::rowCount(m_grid->count(), m_delegate->columnCount());
}

int SeniorSearchWget::conditionBoxY() const
{
    // The global vertical position of the stacked box, in screen coordinates.
    return m_stackedBox->mapToGlobal(QPoint(0, 0)).y();
}
