/*
 * Draws each chip from its display text, sizes chips by their text and the empty editing slot by
 * the room left after the last chip, and edits a row with an AddressLineEdit whose signals it
 * re-emits as its own. When the editor finishes, slotEditFinished emits commitData, so
 * setModelData normalises the text, drops an emptied row and every other row with the same address
 * key, and stores the edited row in the editor's "row" property. Only after that are the row and
 * text reported through sigSetItemText. Clicks on a chip's close zone are caught in editorEvent
 * and remove that row.
 */
#include "AddressBarDelegate.h"

#include "AddressLineEdit.h"
#include "ComposerRules.h"
#include "gantry/TextHelpers.h"
#include "gantry/UiHelpers.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDebug>
#include <QListWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Outline pen and fill of one chip frame.
struct ChipColours {
    QColor pen;
    QColor fill;
};

// Validity picks the colour set. Within it, selection wins over hover, and neither gives the plain
// fill.
ChipColours chipColours(bool valid, bool selected, bool hovered)
{
    if (valid) {
        const QColor pen(174, 202, 229);
        if (selected)
            return {pen, QColor(161, 196, 229)};
        if (hovered)
            return {pen, QColor(185, 216, 244)};
        return {pen, QColor(224, 237, 249)};
    }
    const QColor pen(247, 51, 1);
    if (selected)
        return {pen, QColor(227, 195, 171)};
    if (hovered)
        return {pen, QColor(241, 220, 207)};
    return {pen, QColor(252, 239, 231)};
}
}

AddressBarDelegate::AddressBarDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

// A 16 px wide strip that starts 22 px left of the right edge and 1 px below the top, and is 4 px
// shorter than the rect. For rect (100, 0, 80, 22) it is (158, 1, 16, 18), narrower than the 21 px
// box where the cross is drawn.
QRect AddressBarDelegate::closeZone(const QRect& r)
{
    return QRect(r.x() + r.width() - 22, r.y() + 1, 16, r.height() - 4);
}

void AddressBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // An empty text is the editing slot, which gets the base painting and no frame.
    if (text.isEmpty()) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    // The address part decides the colours and, when it is valid, where the name ends.
    const QString address = Composer::addressToCheck(text);
    const bool valid = Composer::isValidAddress(address);
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const ChipColours colours = chipColours(valid, selected, hovered);
    const QRect r = option.rect;
    const int x = r.x();
    const int y = r.y();
    const int w = r.width();
    const int h = r.height();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The frame: a rounded label of 19 px with the close button at its right end.
    const QRectF frame(x + 0.5, y + 2.5, w - 4, 18);
    QPainterPath path;
    path.addRoundedRect(frame, 3, 3);
    painter->fillPath(path, colours.fill);
    painter->setPen(colours.pen);
    painter->drawPath(path);
    const QRect close(x + w - 24, y + 2, 21, 19);
    QPen cross(valid ? QColor(70, 113, 154) : QColor(247, 51, 1));
    cross.setWidthF(1.4);
    painter->setPen(cross);
    // The cross is centred one pixel right of the box centre, with arms reaching 3 px each way.
    const QPoint c = close.center() + QPoint(1, 0);
    painter->drawLine(c + QPoint(-3, -3), c + QPoint(3, 3));
    painter->drawLine(c + QPoint(-3, 3), c + QPoint(3, -3));
    painter->setRenderHint(QPainter::Antialiasing, false);

    // The text: the name dark blue, the address in angle brackets light grey behind it.
    const QFontMetrics metrics = option.fontMetrics;
    const QRect textRect(x + 5, y + 2, w - 23, h - 3);
    if (valid) {
        const int p = text.lastIndexOf(address);
        const QString name = p > 0 ? text.left(p - 1) : text;
        // 28 px are kept clear for the close button.
        const QString namePart = metrics.elidedText(name, Qt::ElideRight, w - 28);
        const int nw = metrics.horizontalAdvance(namePart);
        painter->setPen(QColor(70, 113, 154));
        painter->drawText(QRect(x + 5, y + 2, nw, h - 3), Qt::AlignVCenter, namePart);
        // The tail is drawn only while the name leaves room, that is, while the name's width is at
        // most the chip width minus 37. The tail is elided to what the name leaves of the 28 px
        // margin width.
        if (p > 0 && nw <= r.right() - 36 - x) {
            const QString tail = metrics.elidedText(text.mid(p - 1), Qt::ElideRight, w - 28 - nw);
            painter->setPen(QColor(147, 171, 194));
            painter->drawText(QRect(x + nw + 5, y + 2, w - 23 - nw, h - 3), Qt::AlignVCenter, tail);
        }
    } else {
        // An invalid entry is drawn whole in one colour, with no address split off.
        painter->setPen(QColor(70, 113, 154));
        painter->drawText(textRect, Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, w - 28));
    }
    painter->restore();
}

QSize AddressBarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    auto* bar = qobject_cast<QListWidget*>(parent());
    // Without a QListWidget parent, a 400 px width is assumed and chips are not capped.
    const int barWidth = bar ? bar->viewport()->width() : 400;
    if (!text.isEmpty()) {
        // 30 px beyond the text hold the padding and the close button. The cap of viewport width
        // minus 13 keeps a long chip on one line, where paint elides it.
        int w = option.fontMetrics.horizontalAdvance(text) + 30;
        if (bar)
            w = qMin(w, barWidth - 13);
        return QSize(w, ChipHeight);
    }
    // The editing slot takes the rest of the line after the last chip, or a line of its own.
    if (!bar || index.row() == 0)
        return QSize(qMax(40, barWidth - 10), ChipHeight);
    // The slot's Qt::UserRole is expected to hold the previous chip's rect. With none set it reads
    // as an empty rect at 0, so free is the width minus 15.
    const QRect last = index.data(Qt::UserRole).toRect();
    // Room left on the line after the last chip and a 15 px margin. For example, width 400 with
    // the last chip at x 200, width 120, gives free 65 and a slot of 55.
    const int free = barWidth - (last.x() + last.width() + 15);
    if (free >= 15)
        return QSize(free - 10, ChipHeight);
    // With too little room, the slot is sized as if on a line of its own, using the previous
    // chip's text width. With width 400 and text width 300 it gets max(40, 45) = 45; a text wider
    // than 390 gives the full 390.
    const int tw = GetStringWidth(index.sibling(index.row() - 1, 0).data(Qt::DisplayRole).toString());
    if (tw > barWidth - 10)
        return QSize(qMax(40, barWidth - 10), ChipHeight);
    return QSize(qMax(40, barWidth - tw - 55), ChipHeight);
}

QWidget* AddressBarDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    // A fresh editor is made for each edit, parented to the widget the view passes in.
    auto* editor = new AddressLineEdit(parent);
    // createEditor is const, but the connections need a non-const receiver and emitter.
    auto* self = const_cast<AddressBarDelegate*>(this);
    connect(editor, &QLineEdit::editingFinished, self, &AddressBarDelegate::slotEditFinished);
    // The text is copied because sigTextChanged takes a non-const reference.
    connect(editor, &QLineEdit::textChanged, self, [self](const QString& text) {
        QString t = text;
        emit self->sigTextChanged(t);
    });
    // The editor's selection, clipboard, navigation, group, attachment and mouse signals are
    // relayed unchanged as the delegate's own.
    connect(editor, &AddressLineEdit::sigSelectAll, self, &AddressBarDelegate::sigSelectAll);
    connect(editor, &AddressLineEdit::sigDeleteSelected, self, &AddressBarDelegate::sigDeleteSelected);
    connect(editor, &AddressLineEdit::sigPaste, self, &AddressBarDelegate::sigPaste);
    connect(editor, &AddressLineEdit::sigAddAttachmentList, self, &AddressBarDelegate::sigAddAttachmentList);
    connect(editor, &AddressLineEdit::sigAddMailList, self, &AddressBarDelegate::sigAddMailList);
    connect(editor, &AddressLineEdit::sigCut, self, &AddressBarDelegate::sigCut);
    connect(editor, &AddressLineEdit::sigCopy, self, &AddressBarDelegate::sigCopy);
    connect(editor, &AddressLineEdit::sigLeft, self, &AddressBarDelegate::sigLeft);
    connect(editor, &AddressLineEdit::sigShiftHome, self, &AddressBarDelegate::sigShiftHome);
    connect(editor, &AddressLineEdit::sigHome, self, &AddressBarDelegate::sigHome);
    connect(editor, &AddressLineEdit::sigBackspace, self, &AddressBarDelegate::sigBackspace);
    connect(editor, &AddressLineEdit::sigMousePressed, self, &AddressBarDelegate::sigMousePressed);
    return editor;
}

void AddressBarDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QItemDelegate::setEditorData(editor, index);
}

void AddressBarDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index);
    const QRect r = option.rect;
    // The editor sits 1 px higher and 2 px shorter than the cell.
    editor->setGeometry(r.x(), r.y() - 1, r.width(), r.height() - 2);
}

void AddressBarDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || !model || !index.isValid())
        return;
    // A chosen group was already sent as its members through sigAddMailList, so the editor's text
    // is not stored.
    if (edit->property("isGroup").toBool())
        return;
    int row = index.row();
    // The row is kept for slotEditFinished, which reads it after commitData returns. It is updated
    // below when rows above it are removed.
    edit->setProperty("row", row);
    // The text is normalised and written back with the editor's signals blocked, so the change
    // does not reach textChanged, its completion search or sigTextChanged.
    const QString shown = ChangeEmailToStandardAddress(edit->text(), false);
    {
        const QSignalBlocker quiet(edit);
        edit->setText(shown);
    }
    // A text that normalises to nothing removes the row rather than leaving an empty chip.
    if (shown.isEmpty()) {
        model->removeRow(row);
        return;
    }
    QItemDelegate::setModelData(editor, model, index);
    // Tells the view to lay out the chips again for the new text width.
    emit model->layoutChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::HorizontalSortHint);
    // Every other row whose key form equals this one is removed, and the index stays put after
    // each removal. With rows [x, y, x'], row 2 edited and x sharing its key, row 0 goes and row
    // becomes 1.
    const QString key = ChangeEmailToStandardAddress(shown, true);
    for (int i = 0; i < model->rowCount();) {
        if (i != row && ChangeEmailToStandardAddress(model->index(i, 0).data().toString(), true) == key) {
            model->removeRow(i);
            if (i < row) {
                --row;
                edit->setProperty("row", row);
            }
            continue;
        }
        ++i;
    }
}

bool AddressBarDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (!event || !model)
        return false;
    // The editing slot has no close zone.
    if (index.data(Qt::DisplayRole).toString().isEmpty())
        return QItemDelegate::editorEvent(event, model, option, index);
    const QRect zone = closeZone(option.rect);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press point is remembered only when a left press lands on the close zone.
        if (mouse->button() == Qt::LeftButton && zone.contains(mouse->pos()))
            m_pressPos = mouse->pos();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
        // Removal needs a left release inside the zone at exactly the press point. Modifiers must
        // not be Ctrl alone or Shift alone; those clicks fall through to the base handling.
        if (mouse->button() == Qt::LeftButton && zone.contains(mouse->pos()) && mouse->pos() == m_pressPos
            && mods != Qt::ControlModifier && mods != Qt::ShiftModifier) {
            // Reset so that a later release cannot match this press. Returning true keeps the
            // release from the base handling, and sigSetAdjustSize lets the bar resize.
            m_pressPos = QPoint(-1, -1);
            model->removeRow(index.row());
            emit sigSetAdjustSize();
            return true;
        }
    }
    return QItemDelegate::editorEvent(event, model, option, index);
}

void AddressBarDelegate::slotEditFinished()
{
    auto* editor = qobject_cast<QLineEdit*>(sender());
    if (!editor)
        return;
    // The Enter flag is read and cleared first, so a later finish of the same editor is not taken
    // for Enter.
    const bool isEnter = editor->property("isEnter").toBool();
    editor->setProperty("isEnter", QVariant());
    // commitData runs setModelData, which sets the "row" property and the normalised text read
    // below. The empty sigAddItem that follows asks for a new editing slot.
    emit commitData(editor);
    emit closeEditor(editor);
    emit sigSetItemText(editor->property("row").toInt(), editor->text(), isEnter);
    QString empty;
    emit sigAddItem(empty);
}

bool AddressBarDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only an unmodified Tab is handled here. The chip is committed and closed without a new
        // slot, and the event is consumed so that the base filter's own Tab handling does not run.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            commitAndClose(qobject_cast<QWidget*>(object));
            emit sigTab();
            return true;
        }
    }
    return QItemDelegate::eventFilter(object, event);
}

void AddressBarDelegate::commitAndClose(QWidget* editor)
{
    if (!editor)
        return;
    // Unlike slotEditFinished, Enter is reported as false and no sigAddItem follows.
    emit commitData(editor);
    emit closeEditor(editor);
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        emit sigSetItemText(edit->property("row").toInt(), edit->text(), false);
}
