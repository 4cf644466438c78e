/*
 * Groups the numeric folder types into the sets the folder views treat alike and maps service and
 * common-folders types to icon resources; each range test relies on the enum's numbering.
 */
#include "FolderTypes.h"

namespace FolderTypes {

bool isMailFolder(int type)
{
    // Inbox to Junk is 3 to 7, so this accepts 3 to 7 and 13.
    return (type >= Inbox && type <= Junk) || type == User;
}

bool isServiceOrGroupFolder(int type)
{
    // Accepts 8 to 11, 15 and 17 to 19; splitting the service range leaves 16 out.
    return (type >= CommonFolder && type <= Label) || type == ServiceVip || (type >= ServiceBills && type <= ServiceSubscribe);
}

bool isSelectableType(int type)
{
    return type != Hidden16 && type != Hidden20;
}

bool hasUnreadCount(int type)
{
    // Drafts, sent, deleted and junk show no unread count.
    return type == Inbox || type == User || isServiceOrGroupFolder(type);
}

QString serviceIconPath(int type)
{
    switch (type) {
    case ServiceVip: return QStringLiteral(":/rs/mail_account/icon_mail_vip_03.png");
    case ServiceSubscribe: return QStringLiteral(":/rs/mail_account/icon_mail_Subscribe.png");
    case ServiceLife: return QStringLiteral(":/rs/mail_account/icon_mail_life service.png");
    case ServiceBills: return QStringLiteral(":/rs/mail_account/icon_mail_mobile bills.png");
    default: return QString();
    }
}

QString commonIconPath(int type)
{
    switch (type) {
    case CommonFolder: return QStringLiteral(":/rs/mail_account/sidebar_icon_common-folder.png");
    case Star: return QStringLiteral(":/rs/mail_account/sidebar_icon_star.png");
    case LabelNode: return QStringLiteral(":/rs/mail_account/sidebar_icon_label.png");
    default: return QString();
    }
}

}
