/*
 * Paints each cell of the mail list. paint splits on the row kind: child rows are mails and
 * top-level rows are groups. A mail cell is painted in a fixed order. First comes the background,
 * with the selection taken from the view, then the text style, then up to three status icons in
 * the sender or recipients column. Next comes the column's formatted text with the search keys
 * highlighted, and in the subject column the label chips, whose space is cut from the text first.
 * Icons are loaded once in the constructor and handed out by reference; m_none is never loaded and
 * stands for no icon.
 */
#include "MailListDelegate.h"

#include "ListIcons.h"
#include "MailListModel.h"
#include "MailListRules.h"
#include "MailListView.h"
#include "gantry/TextHelpers.h"
#include "marrow/IMail.h"
#include "marrow/IMailLabel.h"
#include "marrow/IMailList.h"
#include "tessel/Singleton.h"

#include <QFontDatabase>
#include <QPainter>

// Each pixmap is loaded once here and the three texts are translated once here.
MailListDelegate::MailListDelegate(QObject* parent)
    : TreeViewDelegate(parent)
    , m_encrypted(ListIcon(QStringLiteral(":/rs/mainframe/dropdown-list_icon_sensitive.png")))
    , m_encryptedSelected(ListIcon(QStringLiteral(":/rs/mainframe/dropdown-list_icon_sensitive_press.png")))
    , m_read(ListIcon(QStringLiteral(":/rs/mail_account/mail_account_read_pre.png")))
    , m_unread(ListIcon(QStringLiteral(":/rs/mail_account/mail_account_unread_pre.png")))
    , m_replied(ListIcon(QStringLiteral(":/rs/mainframe/mail_icon_reply_normal.png")))
    , m_forwarded(ListIcon(QStringLiteral(":/rs/mainframe/mail_icon_forwarding_normal.png")))
    , m_star(ListIcon(QStringLiteral(":/rs/mail_account/mail_account_star_pre.png")))
    , m_noStar(ListIcon(QStringLiteral(":/rs/mail_account/mail_account_star_normal.png")))
    , m_attachment(ListIcon(QStringLiteral(":/rs/mainframe/list_icon_accessory_normal.png")))
    , m_attachmentSelected(ListIcon(QStringLiteral(":/rs/mainframe/list_icon_accessory_pre.png")))
    , m_sendFailed(ListIcon(QStringLiteral(":/rs/mainframe/list_icon_send_failed.png")))
    , m_topMail(tr("Top Mail"))
    , m_showAll(tr(" (Show All)"))
    , m_showRecently(tr(" (Show Recently)"))
{
}

MailListDelegate::~MailListDelegate() = default;

QFont MailListDelegate::chipFont()
{
    // The static lambda runs once per process; later calls reuse the family it found.
    static const QString family = [] {
        const QStringList installed = QFontDatabase().families();
        // The first installed family in this list wins, compared without regard to case.
        for (const char* name : {"Microsoft YaHei", "Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei",
                                 "Source Han Sans SC", "Droid Sans Fallback"}) {
            const QString candidate = QString::fromLatin1(name);
            if (installed.contains(candidate, Qt::CaseInsensitive))
                return candidate;
        }
        // No known family: whatever the system gives for Chinese writing.
        const QStringList chinese = QFontDatabase().families(QFontDatabase::SimplifiedChinese);
        // Empty when the system lists no Chinese family either, which leaves QFont its default
        // family.
        return chinese.isEmpty() ? QString() : chinese.first();
    }();
    QFont font(family);
    // The size is set on every call; the family is chosen only once.
    font.setPointSize(10);
    return font;
}

void MailListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Mail rows are children of group rows; top-level rows are group headers.
    if (index.parent().isValid())
        paintMailRow(painter, option, index);
    else
        paintGroupRow(painter, option, index);
}

QStyleOptionViewItem MailListDelegate::paintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                                       const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    // The view has no row selection; it knows the selected ids.
    auto* view = qobject_cast<MailListView*>(parent());
    // The option's own selected flag is replaced, whether set or cleared, by the view's answer.
    if (view && view->isMailSelected(index))
        opt.state |= QStyle::State_Selected;
    else
        opt.state &= ~QStyle::State_Selected;
    QColor fill(Qt::white);
    if (opt.state & QStyle::State_Selected) {
        // Darker blue while the list has focus, paler blue without focus; unselected rows stay
        // white.
        const bool focused = opt.widget && opt.widget->hasFocus();
        fill = focused ? QColor(QStringLiteral("#7698b9")) : QColor(QStringLiteral("#bfccd9"));
    }
    painter->fillRect(opt.rect, fill);
    painter->setBackground(QBrush());
    drawGrid(painter, opt.rect);
    // Returned so the later painting steps see the corrected selected state.
    return opt;
}

void MailListDelegate::applyTextStyle(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const bool read = index.data(MailListModel::ReadRole).toBool();
    QFont font = option.font;
    font.setBold(!read);
    painter->setFont(font);
    if (option.state & QStyle::State_Selected)
        painter->setPen(QColor(QStringLiteral("#ffffff")));
    else
        painter->setPen(QColor(read ? QStringLiteral("#333333") : QStringLiteral("#000000")));
}

const QPixmap& MailListDelegate::readStateIcon(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Checked in this order, and the first match wins: failed send, encrypted send, unread,
    // replied, forwarded, then read.
    const bool selected = option.state & QStyle::State_Selected;
    const bool hover = option.state & QStyle::State_MouseOver;
    // A failed send outweighs every other state of the mail: it waits for the person (the row's tooltip
    // says why).
    if (index.data(MailListModel::SendFailedRole).toBool())
        return m_sendFailed;
    if (index.data(MailListModel::EncryptedSendRole).toBool())
        return selected ? m_encryptedSelected : m_encrypted;
    if (!index.data(MailListModel::ReadRole).toBool())
        return m_unread;
    const int id = index.data(MailListModel::IdRole).toInt();
    IMail* mail = Singleton<IMail>::instance();
    if (mail && mail->replyFlag(id))
        return m_replied;
    if (mail && mail->forwardFlag(id))
        return m_forwarded;
    // A plain read mail shows the read icon only on a selected or hovered row; otherwise it gets
    // the empty m_none.
    return selected || hover ? m_read : m_none;
}

const QPixmap& MailListDelegate::starIcon(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(MailListModel::StarRole).toBool())
        return m_star;
    // A starred mail always shows the star; an unstarred mail shows the outline star only on
    // selected or hovered rows.
    return option.state & (QStyle::State_Selected | QStyle::State_MouseOver) ? m_noStar : m_none;
}

const QPixmap& MailListDelegate::attachmentIcon(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.data(MailListModel::AttachmentRole).toBool())
        return m_none;
    return option.state & QStyle::State_Selected ? m_attachmentSelected : m_attachment;
}

QList<MailLabel> MailListDelegate::shownLabels(const QModelIndex& index)
{
    IMailLabel* labels = Singleton<IMailLabel>::instance();
    if (!labels)
        return {};
    // mid(0, kMaxChips) keeps at most five attached labels, in the order returned; with no label
    // service there are none.
    return labels->allAttachedMailLabels(index.data(MailListModel::IdRole).toInt()).mid(0, kMaxChips);
}

void MailListDelegate::drawLabelChips(QPainter* painter, const QList<MailLabel>& labels, int rightEnd, int top)
{
    // save and restore keep the caller's font and pen intact.
    painter->save();
    painter->setFont(chipFont());
    // Chip i fills a 16-pixel square starting at rightEnd - 26 - 20 i, so chips sit 4 pixels apart
    // and grow leftwards. Chip 0 spans rightEnd - 26 to rightEnd - 10, and chip 1 spans rightEnd -
    // 46 to rightEnd - 30.
    for (int i = 0; i < labels.size() && i < kMaxChips; ++i) {
        const MailLabel& label = labels.at(i);
        QColor colour(label.color);
        // A colour string that does not parse falls back to grey.
        if (!colour.isValid())
            colour = QColor(QStringLiteral("#999999"));
        painter->fillRect(QRect(rightEnd - 26 - 20 * i, top + 4, 16, 16), colour);
        painter->setPen(QColor(QStringLiteral("#ffffff")));
        // The letter box sits 2 pixels right of the square and 2 pixels above it.
        QRect letter(rightEnd - 24 - 20 * i, top + 2, 16, 16);
        // A label without a name gets a bare chip.
        drawALineText(painter, letter, label.name.left(1));
    }
    painter->restore();
}

void MailListDelegate::paintMailRow(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    painter->save();
    const QStyleOptionViewItem opt = paintBackground(painter, option, index);
    applyTextStyle(painter, opt, index);
    QRect rect = opt.rect;
    const int column = index.column();
    // Sender and recipient cells start with three 20-pixel icon slots, so their text moves right
    // by 60 pixels.
    if (column == MailListModel::ColSender || column == MailListModel::ColRecipients) {
        QRect icons = rect;
        drawPixmap(painter, icons, readStateIcon(opt, index), 20);
        drawPixmap(painter, icons, starIcon(opt, index), 20);
        drawPixmap(painter, icons, attachmentIcon(opt, index), 20);
        rect.setLeft(rect.left() + 60);
    }
    // These are the search keys to highlight within the text.
    const QStringList keys = index.data(MailListModel::KeysRole).toStringList();
    const QVariant value = index.data(Qt::DisplayRole);
    QString text;
    switch (column) {
    case MailListModel::ColSender: text = MailAddressName(value.toString()); break;
    case MailListModel::ColRecipients: text = MailAddressNames(value.toStringList()); break;
    case MailListModel::ColSubject: text = FirstLineText(value.toString().trimmed()); break;
    case MailListModel::ColTime: text = MailListRules::columnTimeText(value.toDateTime()); break;
    case MailListModel::ColSize: text = GetHumanSize(value.toLongLong(), 1); break;
    case MailListModel::ColFolder: text = FirstLineText(value.toString().trimmed()); break;
    default: break;
    }
    // Every column adds 10 more pixels of padding before its text.
    rect.setLeft(rect.left() + 10);
    const QList<MailLabel> labels = column == MailListModel::ColSubject ? shownLabels(index) : QList<MailLabel>();
    if (labels.isEmpty()) {
        drawALineTextWithKeys(painter, rect, text, keys);
    } else {
        const int n = labels.size();
        // The text gives up n*20 + 16 pixels. With two labels that is 56 pixels, so the text ends
        // 10 pixels before the left chip at rightEnd - 46; the gap stays 10 pixels for any n.
        QRect textRect = rect.adjusted(0, 0, -(n * 20 + 16), 0);
        drawALineTextWithKeys(painter, textRect, text, keys);
        // rightEnd is one past the rect's right edge.
        drawLabelChips(painter, labels, rect.x() + rect.width(), rect.top());
    }
    painter->restore();
}

void MailListDelegate::paintGroupRow(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    painter->save();
    QStyleOptionViewItem opt(option);
    painter->fillRect(opt.rect, QColor(QStringLiteral("#f1f1f1")));
    drawGrid(painter, opt.rect);
    // Only the first visible column draws the branch and the name; the other cells of a group row
    // are just grey with the grid.
    if (index.column() == firstShowColumn(opt)) {
        drawBranch(painter, opt, index, false);
        QFont font = opt.font;
        font.setBold(false);
        painter->setFont(font);
        painter->setPen(QColor(QStringLiteral("#333333")));
        QRect rect = opt.rect;
        const QString name = index.data(Qt::DisplayRole).toString();
        drawALineText(painter, rect, name);
        IMailList* list = Singleton<IMailList>::instance();
        // The top mail group is recognised by its translated name. When the engine reports too
        // many starred mails, a green hint follows the name, naming the other mode: "(Show All)"
        // while recent ones are shown, and "(Show Recently)" otherwise.
        if (list && name == m_topMail && list->isStarGroupTooMany()) {
            painter->setPen(QColor(QStringLiteral("#3cb42c")));
            drawALineText(painter, rect, list->isShowRecently() ? m_showAll : m_showRecently);
        }
    }
    painter->restore();
}
