/*
 * Keeps each attachment as a list item whose roles hold the path, the shown name, the byte size
 * and the size text. addFiles fills the items, the rename editor's commit rewrites NameRole, and
 * paths(), attachments() and totalSize() read the roles back for the composer. m_changed records
 * the changes that alter the mail (add, rename, delete) and survives resizes. adjustHeight
 * estimates the rows from the text widths, sets a height of one to three rows, and through
 * checkEmpty tells the composer to hide or show the strip.
 */
#include "AttachmentEdit.h"

#include "AttachmentEditDelegate.h"
#include "gantry/FileHelpers.h"
#include "gantry/Messagebox.h"
#include "gantry/TextHelpers.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QUrl>

AttachmentEdit::AttachmentEdit(QWidget* parent)
    : QListWidget(parent)
{
    m_openAction = new QAction(tr("Open"), this);
    m_renameAction = new QAction(tr("Rename"), this);
    m_deleteAction = new QAction(tr("Delete"), this);
    m_selectAllAction = new QAction(tr("SelectAll"), this);
    connect(m_openAction, &QAction::triggered, this, &AttachmentEdit::slotOpen);
    connect(m_renameAction, &QAction::triggered, this, &AttachmentEdit::slotRename);
    connect(m_deleteAction, &QAction::triggered, this, &AttachmentEdit::slotDelete);
    connect(m_selectAllAction, &QAction::triggered, this, &AttachmentEdit::slotSelectAll);
    connect(this, &QListWidget::itemDoubleClicked, this, &AttachmentEdit::slotDoubleClidked);
    // If the resource cannot be opened the strip keeps the default style.
    QFile sheet(QStringLiteral(":/rs/attachmentedit.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));
    auto* delegate = new AttachmentEditDelegate(this);
    setItemDelegate(delegate);
    // A finished rename gives the file its new name in the mail; Escape keeps the old one.
    connect(delegate, &QAbstractItemDelegate::commitData, this, [this](QWidget* editor) {
        // The item is the current one, which slotRename sets before editItem opens the editor. A
        // name that is blank after trimming leaves NameRole and m_changed untouched.
        auto* edit = qobject_cast<QLineEdit*>(editor);
        QListWidgetItem* item = currentItem();
        if (edit && item && !edit->text().trimmed().isEmpty()) {
            item->setData(NameRole, edit->text().trimmed());
            m_changed = true;
        }
    });
    setFlow(QListView::LeftToRight);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setViewMode(QListView::IconMode);
    setLayoutMode(QListView::Batched);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Editing starts only from slotRename, never from clicks or typing.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate draws the 16-pixel icon itself from DecorationRole.
    setIconSize(QSize(0, 0));
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip starts one row high, and adjustHeight changes the height once entries exist.
    setFixedHeight(RowHeight);
}

QString AttachmentEdit::addFiles(const QStringList& paths)
{
    QString folder;
    // For ["a.txt", "/tmp/d", "b.txt"] this adds two entries and returns "/tmp/d", and a later
    // folder replaces an earlier one. A path given twice gives two entries.
    for (const QString& entry : paths) {
        if (entry.trimmed().isEmpty())
            continue;
        const QFileInfo info(entry);
        if (info.isDir()) {
            folder = entry;
            continue;
        }
        auto* item = new QListWidgetItem(FileIcon(info.fileName()), info.fileName());
        item->setData(PathRole, info.absoluteFilePath());
        item->setData(SizeTextRole, GetHumanSize(info.size(), 1));
        item->setData(NameRole, info.fileName());
        item->setData(SizeRole, info.size());
        item->setToolTip(info.absoluteFilePath());
        // The item is editable so that editItem can open the rename editor.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        addItem(item);
        m_changed = true;
    }
    return folder;
}

qint64 AttachmentEdit::totalSize() const
{
    qint64 total = 0;
    // This sums the sizes stored when each file was added; the files are not read again.
    for (int i = 0; i < count(); ++i)
        total += item(i)->data(SizeRole).toLongLong();
    return total;
}

QStringList AttachmentEdit::paths() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->data(PathRole).toString();
    return out;
}

QList<QPair<QString, QString>> AttachmentEdit::attachments() const
{
    QList<QPair<QString, QString>> out;
    for (int i = 0; i < count(); ++i)
        out << qMakePair(item(i)->data(PathRole).toString(), item(i)->data(NameRole).toString());
    return out;
}

void AttachmentEdit::checkEmpty()
{
    if (count() == 0)
        emit sigHide();
    else
        emit sigShow();
}

void AttachmentEdit::adjustHeight()
{
    checkEmpty();
    // The estimate uses a fixed 12-pixel font, not the view's font, together with the same
    // 66-pixel margin per entry that the delegate's sizeHint uses.
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    int total = 0;
    for (int i = 0; i < count(); ++i) {
        total += metrics.horizontalAdvance(item(i)->data(NameRole).toString())
            + metrics.horizontalAdvance(item(i)->data(SizeTextRole).toString()) + 66;
    }
    // The division counts how many full widths the entries overflow. At width 400, a total of 300
    // gives 0 (26 px), 500 gives 1 (52 px), 900 gives 2 (78 px, no scroll bar) and 1300 gives 3
    // (78 px with a scroll bar). qMax keeps a zero width from dividing by zero.
    const int rows = total / qMax(1, width());
    if (rows >= 2) {
        setFixedHeight(MaxHeight);
        setVerticalScrollBarPolicy(rows > 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    } else {
        setFixedHeight((rows + 1) * RowHeight);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

QUrl AttachmentEdit::fileUrl(const QString& path)
{
    // The path as it stands: a name with "#", "?" or "%" is a file name, not a part of an address.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

void AttachmentEdit::open(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString path = item->data(PathRole).toString();
    // The file may have been moved or deleted since it was attached, so the user is told instead
    // of the desktop being asked to open it.
    if (!QFileInfo::exists(path)) {
        Messagebox::information(tr("tips"), tr("%1 is not there any more.").arg(path), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    QDesktopServices::openUrl(fileUrl(path));
}

void AttachmentEdit::slotOpen()
{
    // Only the first selected entry is opened; the context menu enables Open only for a single
    // selection.
    const QList<QListWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty())
        open(selected.first());
}

void AttachmentEdit::slotDoubleClidked(QListWidgetItem* item)
{
    open(item);
}

void AttachmentEdit::slotRename()
{
    // The context menu enables Rename only when exactly one entry is selected.
    for (QListWidgetItem* item : selectedItems()) {
        setCurrentItem(item);
        editItem(item);
    }
}

void AttachmentEdit::slotDelete()
{
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return;
    // takeItem only detaches the item, so delete frees it. The row is looked up again for each
    // item because every removal shifts the rows after it.
    for (QListWidgetItem* item : selected)
        delete takeItem(row(item));
    // The mail changed, and adjustHeight may shrink the strip or emit sigHide when nothing is
    // left.
    m_changed = true;
    adjustHeight();
}

void AttachmentEdit::slotSelectAll()
{
    selectAll();
}

void AttachmentEdit::keyPressEvent(QKeyEvent* event)
{
    // No key reaches the base class, so arrow keys and the rest do nothing here.
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier))
        slotSelectAll();
    else if (event->key() == Qt::Key_Delete)
        slotDelete();
}

void AttachmentEdit::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // A new width can change the number of rows; it changes nothing of the mail.
    const bool changed = m_changed;
    adjustHeight();
    m_changed = changed;
}

void AttachmentEdit::contextMenuEvent(QContextMenuEvent* event)
{
    const int selected = selectedItems().size();
    // The menu appears only over an entry while something is selected.
    if (selected == 0 || !itemAt(event->pos()))
        return;
    QMenu menu(this);
    menu.addAction(m_openAction);
    menu.addAction(m_renameAction);
    menu.addAction(m_deleteAction);
    menu.addAction(m_selectAllAction);
    // Select All is offered only while some entry is unselected.
    m_selectAllAction->setEnabled(selected < count());
    m_openAction->setEnabled(selected == 1);
    m_renameAction->setEnabled(selected == 1);
    m_deleteAction->setEnabled(true);
    menu.exec(event->globalPos());
}
