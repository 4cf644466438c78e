/*
 * Paints one header section. The background is always drawn. Sections 0 and 1 also get the read,
 * star and attachment icons, and every other section gets a split line. The title is then drawn 6
 * px in from the section's left edge.
 */
#include "MailListHeaderDelegate.h"

#include "ListIcons.h"

#include <QModelIndex>
#include <QPainter>
#include <QPixmap>

MailListHeaderDelegate::MailListHeaderDelegate(QObject* parent)
    : HeaderDelegate(parent)
{
}

MailListHeaderDelegate::~MailListHeaderDelegate() = default;

void MailListHeaderDelegate::drawSection(QPainter* painter, const QStyleOptionViewItem& option, int logicalIndex) const
{
    QStyleOptionViewItem opt(option);
    drawBackground(painter, opt, QModelIndex());
    // Both section 0 and section 1 receive all three icons in their own rect. Where each icon
    // lands within the rect is left to drawPixmap.
    if (logicalIndex == 0 || logicalIndex == 1) {
        drawPixmap(painter, opt.rect, ListIcon(QStringLiteral(":/rs/mail_account/mail_account_unread_pre.png")), 20);
        drawPixmap(painter, opt.rect, ListIcon(QStringLiteral(":/rs/mail_account/mail_account_star_pre.png")), 20);
        drawPixmap(painter, opt.rect, ListIcon(QStringLiteral(":/rs/mainframe/list_icon_accessory_normal.png")), 20);
    } else {
        drawSplitLine(painter, opt.rect);
    }
    // The indent is applied after the decorations, so it moves only the title.
    opt.rect.setLeft(opt.rect.left() + 6);
    drawTitle(painter, opt, logicalIndex);
}
