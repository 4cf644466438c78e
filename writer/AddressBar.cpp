/*
 * Shows the recipients of one composer field as a wrapping list of chips, one QListWidgetItem per
 * address, edited in place through AddressBarDelegate, whose signals drive most of the editing
 * slots. Chips are stored in display form and compared through key(), and the add, edit, paste and
 * drop paths remove chips that match the incoming address. The clipboard and drag and drop carry
 * address-list MIME data, while dropped files become attachment requests. Each change ends in
 * setAdjustSize, which estimates how many lines the chips take, sets the field height and reports
 * whether any text is present.
 */
#include "AddressBar.h"

#include "AddressBarDelegate.h"
#include "ComposerRules.h"
#include "gantry/TextHelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QUrl>

namespace {
// Paste reads kAddressListFormat while drags carry and accept kEmailListFormat; the two formats
// are handled by different paths.
const char* const kAddressListFormat = "application/x-addressList";
const char* const kEmailListFormat = "application/x-emailList";
const Qt::ItemFlags kChipFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;

// The comparison form of an address (second argument true), used by every duplicate check in this
// file.
QString key(const QString& text)
{
    return ChangeEmailToStandardAddress(text, true);
}
}

AddressBar::AddressBar(QWidget* parent)
    : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With no edit triggers, editing starts only from explicit editItem calls: a click on free
    // space, a double click or a new chip.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(0, 0));
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setDragEnabled(true);
    setAutoScrollMargin(10);
    setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The field starts at one line; setAdjustSize grows it as chips wrap.
    setFixedHeight(OneLineHeight);
    QFile sheet(QStringLiteral(":/rs/addressbar.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));

    m_cutAction = new QAction(tr("Cut"), this);
    m_copyAction = new QAction(tr("Copy"), this);
    m_pasteAction = new QAction(tr("Paste"), this);
    m_deleteAction = new QAction(tr("Delete"), this);
    m_selectAllAction = new QAction(tr("SelectAll"), this);
    connect(m_cutAction, &QAction::triggered, this, &AddressBar::slotCut);
    connect(m_copyAction, &QAction::triggered, this, &AddressBar::slotCopy);
    connect(m_pasteAction, &QAction::triggered, this, &AddressBar::slotPaste);
    connect(m_deleteAction, &QAction::triggered, this, &AddressBar::slotDelete);
    connect(m_selectAllAction, &QAction::triggered, this, &AddressBar::slotSelectAll);

    m_delegate = new AddressBarDelegate(this);
    setItemDelegate(m_delegate);
    // m_editorPressed records whether a press began in the editor; while it is set, mouse moves
    // extend the selection instead of starting a drag.
    connect(m_delegate, &AddressBarDelegate::sigMousePressed, this, [this](bool b) { m_editorPressed = b; });
    connect(m_delegate, &AddressBarDelegate::sigSetItemText, this, &AddressBar::finishEditedChip);
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this]() { setAdjustSize(); });
    connect(m_delegate, &AddressBarDelegate::sigSetAdjustSize, this, &AddressBar::setAdjustSize);
    connect(m_delegate, &AddressBarDelegate::sigAddMailList, this, &AddressBar::addAddressees);
    connect(m_delegate, &AddressBarDelegate::sigTextChanged, this, &AddressBar::slotTextChanged);
    connect(m_delegate, &AddressBarDelegate::sigAddItem, this, &AddressBar::slotAddItem);
    connect(m_delegate, &AddressBarDelegate::sigSelectAll, this, &AddressBar::slotSelectAll);
    connect(m_delegate, &AddressBarDelegate::sigDeleteSelected, this, &AddressBar::slotDelete);
    connect(m_delegate, &AddressBarDelegate::sigPaste, this, &AddressBar::slotPaste);
    connect(m_delegate, &AddressBarDelegate::sigAddAttachmentList, this, &AddressBar::sigAddAttachmentList);
    connect(m_delegate, &AddressBarDelegate::sigCut, this, &AddressBar::slotCut);
    connect(m_delegate, &AddressBarDelegate::sigCopy, this, &AddressBar::slotCopy);
    connect(m_delegate, &AddressBarDelegate::sigLeft, this, &AddressBar::slotLeft);
    connect(m_delegate, &AddressBarDelegate::sigShiftHome, this, &AddressBar::slotShiftHome);
    connect(m_delegate, &AddressBarDelegate::sigHome, this, &AddressBar::slotHome);
    connect(m_delegate, &AddressBarDelegate::sigBackspace, this, &AddressBar::slotBackspace);
    connect(m_delegate, &AddressBarDelegate::sigTab, this, &AddressBar::sigTab);
    // Queued, so editing starts from the event loop after the double-click handling has returned.
    connect(this, &QListWidget::itemDoubleClicked, this, &AddressBar::slotDoubleClidked, Qt::QueuedConnection);
}

QListWidgetItem* AddressBar::newChip(const QString& text) const
{
    // Chips hold the display form of the address (second argument false) and are selectable,
    // editable and draggable.
    auto* chip = new QListWidgetItem(ChangeEmailToStandardAddress(text, false));
    chip->setFlags(kChipFlags);
    return chip;
}

// Removes every chip whose key matches the text and also every empty chip, such as a blank editor
// chip; callers add the new chip afterwards.
void AddressBar::removeDuplicates(const QString& text)
{
    const QString k = key(text);
    for (int i = 0; i < count();) {
        const QString t = item(i)->text();
        if (t.isEmpty() || key(t) == k) {
            delete takeItem(i);
            continue;
        }
        ++i;
    }
}

QRect AddressBar::lastChipRect() const
{
    // The rectangle of the last chip, stored in each new chip's UserRole data before the chip is
    // inserted; (0,0,0,0) when the list is empty.
    return count() == 0 ? QRect(0, 0, 0, 0) : visualItemRect(item(count() - 1));
}

QStringList AddressBar::entries() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i) {
        // Text is trimmed and blank chips are skipped, so an empty editor chip never appears in
        // text().
        const QString t = item(i)->text().trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString AddressBar::text() const
{
    return entries().join(QStringLiteral("; "));
}

void AddressBar::setText(const QString& text)
{
    clear();
    // Existing chips are discarded, and the parsed addresses are appended without any duplicate
    // removal.
    appendAddresses(Composer::parseRecipients(text));
    if (count() == 0)
        setAdjustSize();
}

QWidget* AddressBar::openEditor() const
{
    for (int i = 0; i < count(); ++i) {
        // The open editor is found as the index widget of whichever chip holds it; the first one
        // found is returned.
        if (QWidget* editor = indexWidget(indexFromItem(item(i))))
            return editor;
    }
    return nullptr;
}

void AddressBar::commitEditing()
{
    if (QWidget* editor = openEditor())
        m_delegate->commitAndClose(editor);
}

void AddressBar::slotAddItem(QString& text)
{
    // The chip is built before duplicates are removed, so a matching chip or any empty one
    // disappears, the new chip goes at the end, and it is opened for editing.
    QListWidgetItem* chip = newChip(text);
    removeDuplicates(text);
    const int row = count();
    chip->setData(Qt::UserRole, lastChipRect());
    insertItem(row, chip);
    setAdjustSize();
    scrollToBottom();
    clearSelection();
    setCurrentRow(row);
    editItem(chip);
}

void AddressBar::addAddressees(QStringList& list)
{
    for (const QString& entry : list) {
        if (entry.trimmed().isEmpty())
            continue;
        QListWidgetItem* chip = newChip(entry);
        removeDuplicates(entry);
        chip->setData(Qt::UserRole, lastChipRect());
        // Unlike slotAddItem, these chips are appended without being opened for editing.
        addItem(chip);
    }
    setAdjustSize();
    scrollToBottom();
}

void AddressBar::appendAddresses(const QStringList& list)
{
    for (const QString& entry : list) {
        if (entry.trimmed().isEmpty())
            continue;
        addItem(newChip(entry));
    }
    setAdjustSize();
    scrollToBottom();
}

void AddressBar::appendItemCopy(QListWidgetItem* chip)
{
    const QString text = chip->text();
    // Only the text is copied; the passed chip is not added and stays owned by the caller.
    auto* copy = new QListWidgetItem(text);
    copy->setFlags(kChipFlags);
    removeDuplicates(text);
    copy->setData(Qt::UserRole, lastChipRect());
    addItem(copy);
    setAdjustSize();
    scrollToBottom();
}

void AddressBar::finishEditedChip(int row, QString text, bool isEnter)
{
    if (text.isEmpty())
        return;
    // Enter on text without "@" appends m_defaultDomain, so "bob" becomes "bob" followed by the
    // default domain.
    if (!text.contains(QLatin1Char('@')) && isEnter)
        text += m_defaultDomain;
    if (row >= 0 && row < count())
        item(row)->setText(ChangeEmailToStandardAddress(text, false));
    const QString k = key(text);
    // Other chips with the same key are removed; removing one above the edited row shifts that
    // chip up, so row is decremented to keep pointing at it.
    for (int i = 0; i < count();) {
        if (i != row && !item(i)->text().isEmpty() && key(item(i)->text()) == k) {
            delete takeItem(i);
            if (i < row)
                --row;
            continue;
        }
        ++i;
    }
    setAdjustSize();
}

QString AddressBar::selectedText() const
{
    QString out;
    // Each non-blank selected chip ends with ";", so two selected chips give "a@x;b@y;".
    for (const QModelIndex& index : selectedIndexes()) {
        const QString t = index.data().toString();
        if (!t.trimmed().isEmpty())
            out += t + QLatin1Char(';');
    }
    return out;
}

void AddressBar::removeSelected()
{
    const QList<QListWidgetItem*> chips = selectedItems();
    // row(chip) is looked up again for each chip because every removal shifts the rows after it.
    for (QListWidgetItem* chip : chips)
        delete takeItem(row(chip));
}

void AddressBar::slotDelete()
{
    if (selectedItems().isEmpty())
        return;
    removeSelected();
    setAdjustSize();
}

void AddressBar::slotCopy()
{
    QApplication::clipboard()->setText(selectedText());
    setAdjustSize();
}

void AddressBar::slotCut()
{
    const QString text = selectedText();
    removeSelected();
    QApplication::clipboard()->setText(text);
    setAdjustSize();
}

void AddressBar::slotBackspace()
{
    QString empty;
    // With two or more chips selected they are removed; otherwise the chip before the current row
    // goes. Either way slotAddItem with empty text also removes other empty chips and opens a
    // fresh chip at the end for editing.
    if (selectedItems().size() >= 2) {
        removeSelected();
        slotAddItem(empty);
        return;
    }
    const int r = currentRow();
    if (r >= 1) {
        delete takeItem(r - 1);
        slotAddItem(empty);
    }
}

void AddressBar::slotLeft()
{
    const int r = currentRow();
    if (r >= 1) {
        setCurrentRow(r - 1);
        setFocus();
    }
}

void AddressBar::slotHome()
{
    if (currentRow() >= 1) {
        setCurrentRow(0);
        setFocus();
    }
}

void AddressBar::slotShiftHome()
{
    const int r = currentRow();
    // With a current row of 1 or more, the chips before it are selected and the chip at the
    // current row is removed.
    if (r >= 1) {
        clearSelection();
        for (int i = 0; i < r; ++i)
            item(i)->setSelected(true);
        delete takeItem(r);
    }
    setAdjustSize();
}

void AddressBar::slotSelectAll()
{
    selectAll();
}

void AddressBar::slotDoubleClidked(QListWidgetItem* chip)
{
    if (chip && row(chip) >= 0)
        editItem(chip);
}

void AddressBar::slotPaste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QStringList incoming;
    if (data && data->hasFormat(QString::fromLatin1(kAddressListFormat)))
        incoming = Composer::decodeAddressList(data->data(QString::fromLatin1(kAddressListFormat)));
    else if (data)
        incoming = SplitEmailAddress(data->text());
    QStringList kept;
    QStringList keys;
    // The merged list starts with the current chips, and each pasted address is then added at the
    // end.
    for (int i = 0; i < count(); ++i) {
        const QString t = item(i)->text().trimmed();
        kept << t;
        keys << key(t);
    }
    for (QString e : incoming) {
        e = e.trimmed();
        if (e.isEmpty())
            continue;
        const QString k = key(e);
        // Keys are compared case-insensitively here, unlike the exact match in removeDuplicates.
        if (keys.contains(k, Qt::CaseInsensitive)) {
            // The pasted one wins: the chip already there goes, and the paste stands at the end.
            for (int i = kept.size() - 1; i >= 0; --i) {
                if (key(kept.at(i)).compare(k, Qt::CaseInsensitive) == 0)
                    kept.removeAt(i);
            }
        }
        kept << e;
    }
    // The field is rebuilt from the merged list; appendAddresses resizes it and scrolls to the
    // end.
    clear();
    appendAddresses(kept);
}

void AddressBar::setAdjustSize()
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    int line = 0;
    int wraps = 0;
    const int width = viewport()->width();
    // Lines are estimated rather than read from the view: each chip counts as its text width in a
    // 12-pixel font plus 30 pixels, and a chip that overflows the viewport width starts a new
    // line. With width 300 and three chips of 120, the third makes 360 > 300, which is one wrap
    // and gives the two-line height.
    for (int i = 0; i < count(); ++i) {
        const int w = metrics.horizontalAdvance(item(i)->text()) + 30;
        line += w;
        if (width < line) {
            ++wraps;
            line = w;
        }
    }
    // Three or more wraps all map to the three-line height, and the scroll bar is shown from three
    // wraps on; the fourth entry covers qMin's upper bound of 3.
    const int heights[] = {OneLineHeight, TwoLinesHeight, ThreeLinesHeight, ThreeLinesHeight};
    setFixedHeight(heights[qMin(wraps, 3)]);
    setVerticalScrollBarPolicy(wraps >= 3 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Two or more chips always count as text; a single chip counts only when its text is
    // non-empty, so a lone empty editor chip does not.
    bool hasText = false;
    if (count() >= 2)
        hasText = true;
    else if (count() == 1)
        hasText = !item(0)->text().isEmpty();
    emit sigHasText(hasText);
    // m_isModify is set by each adjustment and cleared right after the one run from resizeEvent.
    m_isModify = true;
    doItemsLayout();
}

void AddressBar::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    setAdjustSize();
    m_isModify = false;
}

void AddressBar::slotTextChanged(QString& text)
{
    // Only the single-chip case is reported here; with more chips the report from setAdjustSize
    // stands.
    if (count() > 1)
        return;
    m_hasText = !text.isEmpty();
    emit sigHasText(m_hasText);
}

void AddressBar::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && event->key() == Qt::Key_A)
        slotSelectAll();
    else if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        slotDelete();
    else if (ctrl && event->key() == Qt::Key_C)
        slotCopy();
    else if (ctrl && event->key() == Qt::Key_V)
        slotPaste();
    else if (ctrl && event->key() == Qt::Key_X)
        slotCut();
    else
        QListWidget::keyPressEvent(event);
}

void AddressBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListWidget::mousePressEvent(event);
        return;
    }
    QListWidgetItem* hit = itemAt(event->pos());
    // A press on free space sets m_pressOutside, which extendPressSelection reads until the
    // release clears it.
    if (!hit)
        m_pressOutside = true;
    QListWidget::mousePressEvent(event);
    // The drag start point is recorded after the base handling; mouseMoveEvent measures the drag
    // distance from it.
    m_dragStartPos = event->pos();
    if (hit)
        return;
    // A click into the free area starts a new recipient.
    openNewChip();
}

void AddressBar::openNewChip()
{
    for (QListWidgetItem* chip : selectedItems())
        chip->setSelected(false);
    auto* chip = new QListWidgetItem(QString());
    chip->setFlags(kChipFlags);
    chip->setData(Qt::UserRole, lastChipRect());
    addItem(chip);
    clearSelection();
    setCurrentItem(chip);
    editItem(chip);
    setAdjustSize();
    scrollToBottom();
}

void AddressBar::extendPressSelection(const QPoint& pos)
{
    const QModelIndex hovered = indexAt(pos);
    // After a press on free space the new empty chip is last, so hovering the chip just before it
    // (row count() - 2) starts press-selection as if the press had begun in the editor.
    if (m_pressOutside && hovered.isValid() && count() > 1 && hovered.row() + 2 == count())
        m_editorPressed = true;
    if (!m_editorPressed)
        return;
    if (hovered.isValid()) {
        // The hovered chip is selected and the chips before it are deselected; chips after it keep
        // their state.
        item(hovered.row())->setSelected(true);
        for (int row = 0; row < hovered.row(); ++row)
            item(row)->setSelected(false);
    }
    // Dragging above the top edge scrolls up by 3 pixels per move event.
    if (pos.y() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 3);
}

void AddressBar::startNewEntry()
{
    // Any open edit is committed before the new chip is opened, and then focus moves into its
    // editor.
    commitEditing();
    setFocus(Qt::TabFocusReason);
    openNewChip();
    if (QWidget* editor = openEditor())
        editor->setFocus(Qt::TabFocusReason);
}

bool AddressBar::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only plain Tab is taken here, before QListWidget handles it, and it is announced as
        // sigTab; Tab with modifiers passes on.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            emit sigTab();
            return true;
        }
    }
    return QListWidget::event(event);
}

void AddressBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_editorPressed = false;
    m_pressOutside = false;
    QListWidget::mouseReleaseEvent(event);
}

void AddressBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (QListWidgetItem* chip = itemAt(event->pos())) {
        editItem(chip);
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void AddressBar::mouseMoveEvent(QMouseEvent* event)
{
    // No drag starts while a press-selection from the editor is in progress or before the
    // platform's drag distance is reached.
    if ((event->buttons() & Qt::LeftButton) && !m_editorPressed
        && (event->pos() - m_dragStartPos).manhattanLength() >= QApplication::startDragDistance()) {
        startChipDrag();
    }
}

void AddressBar::startChipDrag()
{
    QStringList texts;
    for (const QModelIndex& index : selectedIndexes()) {
        const QString t = index.data().toString();
        if (!t.trimmed().isEmpty())
            texts << t;
    }
    const QByteArray data = Composer::encodeAddressList(texts);
    // Nothing is dragged when no selected chip has text.
    if (texts.isEmpty() || data.trimmed().isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kEmailListFormat), data);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Only a drop that ends as a move removes the dragged chips here; any other result leaves them
    // in place.
    if (drag->exec(Qt::MoveAction) == Qt::MoveAction) {
        removeSelected();
        setAdjustSize();
    }
}

void AddressBar::acceptDrag(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(QString::fromLatin1(kEmailListFormat))) {
        QObject* source = event->source();
        // A drag from this field, its children or its viewport is treated as a move, so chips are
        // reordered within the field; other sources get the proposed action.
        if (source && (source == this || source->parent() == this || source->parent() == viewport())) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->acceptProposedAction();
        }
    } else if (data->hasText() || data->hasUrls()) {
        // Files dropped on a recipient field become attachments, as everywhere else in the composer.
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void AddressBar::dragEnterEvent(QDragEnterEvent* event)
{
    acceptDrag(event);
}

void AddressBar::dragMoveEvent(QDragMoveEvent* event)
{
    acceptDrag(event);
}

void AddressBar::dropEvent(QDropEvent* event)
{
    m_editorPressed = false;
    m_pressOutside = false;
    const QMimeData* data = event->mimeData();
    QListWidgetItem* under = itemAt(event->pos());
    // -1 means the drop landed on free space and the addresses go to the end; otherwise they are
    // inserted in order at the chip under the pointer.
    int dropRow = under ? row(under) : -1;
    if (data->hasFormat(QString::fromLatin1(kEmailListFormat))) {
        for (const QString& v : Composer::decodeAddressList(data->data(QString::fromLatin1(kEmailListFormat)))) {
            QListWidgetItem* chip = newChip(v);
            const QString k = key(v);
            // Existing chips with the same key are removed first, and dropRow is lowered for each
            // one removed at or before it.
            for (int i = 0; i < count();) {
                if (key(item(i)->text()) == k) {
                    delete takeItem(i);
                    if (i <= dropRow)
                        --dropRow;
                    continue;
                }
                ++i;
            }
            if (dropRow == -1) {
                appendItemCopy(chip);
                // appendItemCopy adds a copy, so the chip built here is deleted.
                delete chip;
            } else {
                chip->setData(Qt::UserRole, lastChipRect());
                insertItem(dropRow, chip);
                ++dropRow;
            }
        }
        setAdjustSize();
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    if (data->hasFormat(QStringLiteral("text/uri-list"))) {
        const QList<QUrl> urls = data->urls();
        if (!urls.isEmpty()) {
            QStringList files;
            for (const QUrl& url : urls)
                files << (url.isLocalFile() ? url.toLocalFile() : QString());
            emit sigAddAttachmentList(files);
        }
        event->acceptProposedAction();
        return;
    }
    if (data->hasText()) {
        // Plain text is split on whitespace, and each piece becomes a chip at the end.
        for (const QString& part : data->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            QListWidgetItem* chip = newChip(part);
            appendItemCopy(chip);
            delete chip;
        }
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void AddressBar::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(m_cutAction);
    menu.addAction(m_copyAction);
    menu.addAction(m_pasteAction);
    menu.addAction(m_deleteAction);
    menu.addAction(m_selectAllAction);
    // Paste is always disabled in this menu; Select All is enabled only while some chip is
    // unselected.
    m_pasteAction->setEnabled(false);
    const int selected = selectedItems().size();
    m_selectAllAction->setEnabled(count() > 0 && selected < count());
    m_cutAction->setEnabled(selected > 0);
    m_copyAction->setEnabled(selected > 0);
    m_deleteAction->setEnabled(selected > 0);
    menu.exec(event->globalPos());
}
