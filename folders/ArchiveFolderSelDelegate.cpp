/*
 * Paints each row of a folder picker whose model carries a tick per row. A row that cannot be
 * selected loses its selected and hover look. A group row keeps the common drawing. Any other row,
 * while check boxes are shown, gets a tick image chosen from the model's check-state value, and
 * its folder text is drawn 13 px further right.
 */
#include "ArchiveFolderSelDelegate.h"

#include "FolderTypes.h"
#include "marrow/IMailFolder.h"

#include <QAbstractItemView>
#include <QPainter>

using namespace FolderTypes;

ArchiveFolderSelDelegate::ArchiveFolderSelDelegate(QAbstractItemView* view)
    : MailFolderDelegate(view)
    , m_unchecked(QStringLiteral(":/rs/mainframe/check_group_normal.png"))
    , m_checked(QStringLiteral(":/rs/mainframe/check_group_selected.png"))
{
}

// A 21 px row puts the tick 4 px below its top: (21 - 13) / 2. A row of 13 px or less starts the
// tick at its top.
QRect ArchiveFolderSelDelegate::tickRect(const QRect& row)
{
    int top = row.top();
    if (row.height() > 13)
        top += (row.height() - 13) / 2;
    return QRect(row.left(), top, 13, 13);
}

void ArchiveFolderSelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    if (!isSelectable(index))
        opt.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver);
    drawBackground(painter, opt, index);
    drawBranch(painter, opt, index, false);
    const int id = index.data(IdRole).toInt();
    if (IMailFolder::Instance()->GetType(id) == Group) {
        drawCommonFolderRow(painter, opt, index);
        return;
    }
    if (m_showCheckBoxes) {
        const QVariant state = index.data(CheckStateRole);
        const QPixmap* image = nullptr;
        // A row with no check state gives an invalid variant, whose toInt() is also 0; the
        // isValid() test keeps such a row from showing an unticked image.
        if (state.toInt() == 0 && state.isValid())
            image = &m_unchecked;
        else if (state.toInt() == 1 || state.toInt() == 2)
            image = &m_checked;
        if (image)
            painter->drawPixmap(tickRect(opt.rect), *image);
        // The text moves over even when no image was drawn, so rows with and without a tick stay
        // aligned.
        opt.rect.setLeft(opt.rect.left() + 13);
    }
    drawFolderRow(painter, opt, index);
}
