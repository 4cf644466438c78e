/*
 * Turns typed text into committed search keys and hands every search to the shared MailListModel.
 * Each edit goes through onTextChanged, which lets MailSearch::parseEditedText update the state
 * and runs a search when asked. It then rewrites the box to its token text through setTextQuietly,
 * so the rewrite does not recurse. A five-row drop-down offers the typed fragment in each scope,
 * and picking a row or pressing Enter searches in that scope. Every search passes through
 * runSearch, which sends the texts to sigSyncData before the model filters.
 */
#include "MailSearchEdit.h"

#include "MailListModel.h"

#include <QKeyEvent>
#include <QListWidget>

MailSearchEdit::MailSearchEdit(QWidget* parent)
    : SearchEdit(tr("Search recive box"), parent)
    , m_dropdown(new QListWidget)
{
    // Registered so KeyList can travel through queued signal connections.
    qRegisterMetaType<KeyList>("KeyList");
    m_dropdown->setObjectName(QStringLiteral("SearchEditDropdownList"));
    m_dropdown->hide();
    connect(m_dropdown, &QListWidget::itemClicked, this, &MailSearchEdit::slotOnItemClicked);
    connect(this, &QLineEdit::textChanged, this, &MailSearchEdit::onTextChanged);
    // The base empties the box first; the text handling above then drops the search once.
    connect(this, &SearchEdit::sigClearClicked, this, &MailSearchEdit::onClearClicked);
}

MailSearchEdit::~MailSearchEdit()
{
    // The drop-down is parentless until first shown, then the window's child.
    if (!m_dropdown->parent())
        delete m_dropdown;
}

void MailSearchEdit::setTextQuietly(const QString& text)
{
    // The flag makes onTextChanged ignore the setText below; shownText then records what
    // parseEditedText compares the next edit against.
    m_suppress = true;
    setText(text);
    m_suppress = false;
    m_state.shownText = text;
}

void MailSearchEdit::refreshText()
{
    setTextQuietly(MailSearch::keysText(m_state.keys, m_state.fragment));
}

KeyList MailSearchEdit::keysWithFragment(int scope) const
{
    KeyList list = m_state.keys;
    list.append(qMakePair(m_state.fragment, static_cast<SearchScope_e>(scope)));
    return list;
}

void MailSearchEdit::onTextChanged(const QString& text)
{
    if (m_suppress)
        return;
    // An emptied box drops all keys: the empty search leaves keys and fragment empty, so
    // refreshText shows nothing.
    if (text.isEmpty()) {
        runSearch(KeyList());
        refreshText();
        m_dropdown->hide();
        return;
    }
    if (MailSearch::parseEditedText(m_state, text, cursorPosition()))
        runSearch(keysWithFragment(SEARCH_TEXT));
    refreshText();
    showDropdown();
}

void MailSearchEdit::showDropdown()
{
    QWidget* top = window();
    // On first show the drop-down moves into the top window as a plain child, so it can sit over
    // the window's other widgets just below the box.
    if (top && top != this && m_dropdown->parentWidget() != top) {
        m_dropdown->setParent(top);
        m_dropdown->setWindowFlags(Qt::Widget);
    }
    m_dropdown->clear();
    // Rows 0..4 follow the scopes, so a row's index is the scope slotOnItemClicked searches in.
    for (int scope = 0; scope < 5; ++scope)
        m_dropdown->addItem(MailSearch::dropdownRowText(scope, m_state.fragment));
    if (m_dropdown->parentWidget()) {
        m_dropdown->move(mapTo(m_dropdown->parentWidget(), rect().bottomLeft()));
        m_dropdown->setFixedSize(width(), 130);
        m_dropdown->show();
        m_dropdown->raise();
    }
    setFocus();
}

void MailSearchEdit::runSearch(const KeyList& list)
{
    emit sigSyncData(MailSearch::syncMap(list));
    slot_search(list);
    setFocus();
}

void MailSearchEdit::slot_search(KeyList keys)
{
    m_dropdown->hide();
    bool oneShot = false;
    // For example keys (" bob ", sender) and ("", text) commit as just ("bob", sender).
    m_state.keys = MailSearch::committedKeys(keys, &oneShot);
    m_oneShot = oneShot;
    ++m_searchCount;
    if (m_state.keys.isEmpty())
        MailListModel::instance()->clear();
    else
        MailListModel::instance()->search(m_state.keys);
    // A contact search filters the model but leaves nothing in the box.
    if (m_oneShot)
        m_state.keys.clear();
    m_state.fragment.clear();
}

void MailSearchEdit::slot_update(QString string, KeyList list)
{
    // The panel hands over its empty fields too; the box keeps only keys with text.
    m_state.keys = MailSearch::committedKeys(list, nullptr);
    m_state.fragment.clear();
    setTextQuietly(string);
}

void MailSearchEdit::slotOnItemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    const int row = m_dropdown->row(item);
    if (row < 0 || row > 6)
        return;
    runSearch(keysWithFragment(row));
    refreshText();
}

void MailSearchEdit::onClearClicked()
{
    // A clear only searches when there is something to drop, so an already empty list is not
    // searched again; sig_clear is sent either way.
    if (!m_state.keys.isEmpty() || !m_state.fragment.isEmpty() || !MailListModel::instance()->keysEmpty()) {
        runSearch(KeyList());
        refreshText();
    }
    emit sig_clear();
}

void MailSearchEdit::keyPressEvent(QKeyEvent* event)
{
    SearchEdit::keyPressEvent(event);
    const int rows = m_dropdown->count();
    switch (event->key()) {
    case Qt::Key_Down:
        if (!text().isEmpty() && rows > 0) {
            const int cur = m_dropdown->currentRow();
            // Down with no highlighted row picks the first row and stops at the last; Up below
            // starts from the last row and stops at the first.
            m_dropdown->setCurrentRow(cur < 0 ? 0 : qMin(cur + 1, rows - 1));
        }
        break;
    case Qt::Key_Up:
        if (!text().isEmpty() && rows > 0) {
            const int cur = m_dropdown->currentRow();
            m_dropdown->setCurrentRow(cur < 0 ? rows - 1 : qMax(cur - 1, 0));
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_dropdown->isVisible() && m_dropdown->currentItem()) {
            // Emitting itemClicked sends a highlighted row through slotOnItemClicked, the same
            // path as a mouse click.
            emit m_dropdown->itemClicked(m_dropdown->currentItem());
        } else {
            runSearch(keysWithFragment(SEARCH_TEXT));
            refreshText();
        }
        break;
    default:
        break;
    }
}

void MailSearchEdit::focusOutEvent(QFocusEvent* event)
{
    SearchEdit::focusOutEvent(event);
    m_dropdown->hide();
}
