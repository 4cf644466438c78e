/*
 * Paints each row of a folder tree and runs the pick test that both painting and the pickers use.
 * paint first clears the style's selected flag and then sets it again only on the row whose id
 * matches the view's current row. It then sends the row to one of three drawers: rows the engine
 * counts as in the usual folder go to drawCommonFolderRow, other child rows go to drawFolderRow,
 * and top-level rows go to drawAccountRow. drawCommonFolderRow draws an icon or a label chip and
 * then hands child rows on to drawFolderRow. Every text goes through drawPlainText, so the item
 * delegate never paints a second selection fill over the background.
 */
#include "MailFolderDelegate.h"

#include "FolderTypes.h"
#include "FoldersResources.h"
#include "gantry/TreeView.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailLabel.h"
#include "tessel/Singleton.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QPixmap>

using namespace FolderTypes;

namespace {
// A row without an IdRole value gives -1, and the engine calls below receive that value as it is.
int idOf(const QModelIndex& index)
{
    return index.data(IdRole).isValid() ? index.data(IdRole).toInt() : -1;
}

// The selected row's background is a pale blue-grey: its text stays dark to be readable.
const QColor kSelectedText(0x1f, 0x2d, 0x3d);

// Only the caller's copy of the option changes, so the option that was passed to paint stays as it
// was.
void darkWhenSelected(QStyleOptionViewItem& opt)
{
    if (opt.state & QStyle::State_Selected)
        opt.palette.setColor(QPalette::HighlightedText, kSelectedText);
}
}

MailFolderDelegate::MailFolderDelegate(QObject* parent)
    : TreeViewDelegate(parent)
{
    InitFoldersResources();
}

QPixmap MailFolderDelegate::cachedPixmap(const QString& path)
{
    // A function-local static: one cache shared by all delegates. Each path is loaded on its first
    // use and the cache is never emptied. A path that fails to load is cached as a null pixmap and
    // is not tried again.
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(path);
    if (it == cache.end())
        it = cache.insert(path, QPixmap(path));
    return *it;
}

// The checks run in order. A top-level row needs a selectable type and topLevelSelectable. In
// parent pick mode a child row passes only on canNewChild, whatever its type. Otherwise the flags
// may refuse non-User and Drafts rows before the type test decides. Example: with
// otherFoldersSelectable false, a Drafts child is refused at the first flag test even when
// draftsSelectable is true.
bool MailFolderDelegate::pickAllowed(const PickFlags& f, bool hasParentRow, int t, bool canNewChild)
{
    if (!hasParentRow)
        return isSelectableType(t) && f.topLevelSelectable;
    if (f.parentPickMode)
        return canNewChild;
    if (!f.otherFoldersSelectable && t != User)
        return false;
    if (!f.draftsSelectable && t == Drafts)
        return false;
    return isSelectableType(t);
}

bool MailFolderDelegate::isSelectable(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    const int id = idOf(index);
    IMailFolder* mf = IMailFolder::Instance();
    const bool hasParent = index.parent().isValid();
    // The engine is asked about sub-folders only for child rows in parent pick mode, the one case
    // where pickAllowed reads the answer.
    const bool canNewChild = hasParent && m_flags.parentPickMode && mf->canNewChildFolder(id);
    return pickAllowed(m_flags, hasParent, mf->GetType(id), canNewChild);
}

// The text is empty when counts are switched off or the type has none. A count of 0 also gives an
// empty string, so drawFolderRow reserves no badge width for it.
QString MailFolderDelegate::unreadCountText(int folderId, int type, bool show)
{
    if (!show || !hasUnreadCount(type))
        return QString();
    const int n = IMailFolder::Instance()->UnReadedNumber(folderId);
    return n != 0 ? QString::number(n) : QString();
}

void MailFolderDelegate::drawPlainText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                                       const QString& text) const
{
    QStyleOptionViewItem opt = option;
    // A transparent highlight brush stops the text drawing from filling the selected rect again
    // over the background that paint has already drawn.
    opt.palette.setBrush(QPalette::Highlight, Qt::transparent);
    drawDisplay(painter, opt, rect, text);
}

void MailFolderDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    // The selection model's state is dropped first and the selected look is then set only from the
    // current row, so a row that is selected but not current is drawn plain.
    opt.state &= ~QStyle::State_Selected;
    if (!isSelectable(index)) {
        // Rows that fail the pick test also lose the hover look.
        opt.state &= ~QStyle::State_MouseOver;
    } else if (auto* view = qobject_cast<const TreeView*>(parent())) {
        // The selected look follows the view's current row, not its selection model.
        const QModelIndex current = view->currentIndex();
        if (current.isValid() && idOf(current) == idOf(index))
            opt.state |= QStyle::State_Selected;
    }
    // Background and branch are drawn from the adjusted option first, and the row body is painted
    // over them.
    drawBackground(painter, opt, index);
    drawBranch(painter, opt, index, false);
    const int id = idOf(index);
    // The usual-folder test comes first, so the common-folders group node and its children both go
    // to drawCommonFolderRow, although the group node has no parent row.
    if (IMailFolder::Instance()->isInUsualFolder(id))
        drawCommonFolderRow(painter, opt, index);
    else if (index.parent().isValid())
        drawFolderRow(painter, opt, index);
    else
        drawAccountRow(painter, opt, index);
}

void MailFolderDelegate::drawAccountRow(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    opt.font.setWeight(QFont::Bold);
    // toAccountID gives -1 for a row that is not an account, and an empty picture is used then.
    const int account = AccountMgr::Instance()->toAccountID(idOf(index));
    const QPixmap picture = account != -1 ? AccountPixmap(account) : QPixmap();
    QRect rect = opt.rect;
    ItemDelegate::drawPixmap(painter, rect, picture, picture.width() + 5);
    darkWhenSelected(opt);
    drawPlainText(painter, opt, rect, index.data(Qt::DisplayRole).toString());
}

void MailFolderDelegate::drawFolderRow(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    const int id = idOf(index);
    const int t = IMailFolder::Instance()->GetType(id);
    const QString count = unreadCountText(id, t, m_showUnreadCount);
    // w reserves the badge width plus a margin of 10 at the right. Example: a count 14 pixels wide
    // gives w = 24, and the name rect ends 24 pixels short of the row's right edge.
    const int w = count.isEmpty() ? 0 : GetStringWidth(count) + 10;
    QRect nameRect = option.rect.adjusted(0, 0, -w, 0);

    QStyleOptionViewItem opt = option;
    darkWhenSelected(opt);
    const QString icon = serviceIconPath(t);
    if (!icon.isEmpty()) {
        const QPixmap pm = cachedPixmap(icon);
        nameRect.setLeft(nameRect.left() - pm.width());
        ItemDelegate::drawPixmap(painter, nameRect, pm);
    }
    drawPlainText(painter, opt, nameRect, index.data(Qt::DisplayRole).toString());

    if (!count.isEmpty()) {
        opt.font.setWeight(QFont::Bold);
        const QColor orange(QStringLiteral("#FE831C"));
        opt.palette.setColor(QPalette::Text, orange);
        // Selected rows draw their text with HighlightedText, so the count gets its own colour
        // there.
        opt.palette.setColor(QPalette::HighlightedText, (opt.state & QStyle::State_Selected) ? QColor(QStringLiteral("#c45f00")) : orange);
        // The count rect is the strip of w pixels at the right end of the original row rect, the
        // same part that was cut from nameRect.
        const QRect countRect(option.rect.right() + 1 - w, option.rect.top(), w, option.rect.height());
        drawPlainText(painter, opt, countRect, count);
    }
}

void MailFolderDelegate::drawCommonFolderRow(QPainter* painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    const int id = idOf(index);
    // For a child of the common group, the type icon is drawn, or for a label the colour the
    // engine gives that label. The row then goes to drawFolderRow with opt.rect set to rect as the
    // drawing call left it.
    if (index.parent().isValid()) {
        const int t = IMailFolder::Instance()->GetType(id);
        QRect rect = opt.rect;
        const QString icon = commonIconPath(t);
        if (!icon.isEmpty()) {
            ItemDelegate::drawPixmap(painter, rect, cachedPixmap(icon));
        } else if (t == Label) {
            const MailLabel label = Singleton<IMailLabel>::instance()->findByMfID(id);
            // A label the engine no longer finds gets no colour chip.
            if (label.isValid())
                ItemDelegate::fillRect(painter, rect, QColor(label.color));
        }
        opt.rect = rect;
        drawFolderRow(painter, opt, index);
        return;
    }
    // The group node itself is drawn like an account node: bold, with a picture only when its id
    // maps to an account.
    opt.font.setWeight(QFont::Bold);
    const int account = AccountMgr::Instance()->toAccountID(id);
    const QPixmap picture = account != -1 ? AccountPixmap(account) : QPixmap();
    QRect rect = opt.rect;
    ItemDelegate::drawPixmap(painter, rect, picture, picture.width() + 5);
    darkWhenSelected(opt);
    drawPlainText(painter, opt, rect, index.data(Qt::DisplayRole).toString());
}

QSize MailFolderDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = TreeViewDelegate::sizeHint(option, index);
    // Top-level rows get a fixed height of 40, and child rows keep the base delegate's height.
    if (!index.parent().isValid())
        size.setHeight(40);
    return size;
}
