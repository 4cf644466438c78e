/*
 * Paints the rows of the mail list's compact layout, which is a two-level tree. Rows with a valid
 * parent are mails and are drawn here. Other rows go to paintGroupRow. A mail row's rect is split
 * into an upper half and a lower half. Each piece's width is reserved from the right before its
 * text is drawn, so the name text stops short of the date, the attachment icon and the label
 * chips.
 */
#include "MailListDelegateLR.h"

#include "MailListModel.h"
#include "MailListRules.h"
#include "MailListView.h"
#include "gantry/TextHelpers.h"
#include "gantry/UiHelpers.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailLabel.h"
#include "tessel/Singleton.h"

#include <QPainter>

MailListDelegateLR::MailListDelegateLR(MailListView* parent)
    : MailListDelegate(parent)
    , m_yesterday(tr("Yestoday"))
{
}

MailListDelegateLR::~MailListDelegateLR() = default;

void MailListDelegateLR::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only second-level indexes have a valid parent, so a valid parent marks a mail row and an
    // invalid one marks a group header.
    if (index.parent().isValid())
        paintMailRow(painter, option, index);
    else
        paintGroupRow(painter, option, index);
}

QSize MailListDelegateLR::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Mail rows have a fixed height of kRowHeight (60). A width of -1 leaves the width to the
    // view. Group rows keep the base size.
    if (index.parent().isValid())
        return QSize(-1, kRowHeight);
    return TreeViewDelegate::sizeHint(option, index);
}

void MailListDelegateLR::paintMailRow(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    IMail* mail = Singleton<IMail>::instance();
    IMailFolder* folders = IMailFolder::Instance();
    // Without the mail singleton nothing is drawn. folders may be null, and then the sender is
    // shown instead of the recipients.
    if (!mail)
        return;
    // Pen and font are changed below, so save and restore keep those changes out of the rows
    // painted later.
    painter->save();
    const QStyleOptionViewItem opt = paintBackground(painter, option, index);
    applyTextStyle(painter, opt, index);
    const int id = index.data(MailListModel::IdRole).toInt();
    const bool selected = opt.state & QStyle::State_Selected;

    // The date is computed first because its width is taken off the upper line before anything
    // else is placed there.
    const QString date = MailListRules::twoLineDateText(mail->Time(id), QDate::currentDate(), m_yesterday);
    const QRect r = opt.rect;
    QRect upper = r;
    // Example: for r = (0,0,w,60), bottom is 59. The upper line spans y 10 to 29 and the lower
    // line spans y 30 to 49.
    upper.setBottom(upper.bottom() - r.height() / 2);
    upper.setTop(upper.top() + 10);
    // dateRect is copied before upper is narrowed, so the date stays right-aligned 5 px in from
    // the row's right edge.
    const QRect dateRect = upper.adjusted(0, 0, -5, 0);
    upper.setRight(upper.right() - GetStringWidth(date));
    QRect lower = r;
    lower.setTop(lower.top() + r.height() / 2);
    lower.setBottom(lower.bottom() - 10);

    drawPixmap(painter, upper, readStateIcon(opt, index), 20);
    drawPixmap(painter, lower, starIcon(opt, index), 20);

    // Only the ColSummary column returns the whole key map under KeysRole, so the keys are read
    // from that sibling.
    const SearchKeyMap keys = index.sibling(index.row(), MailListModel::ColSummary)
                                  .data(MailListModel::KeysRole)
                                  .value<SearchKeyMap>();
    const bool recipients = folders && folders->isShowRecipientColumn();
    // Text keys are highlighted in both lines. Recipient keys or sender keys are added for the
    // names, matching the people actually shown.
    const QStringList nameKeys = keys.value(SEARCH_TEXT) + keys.value(recipients ? SEARCH_RECIPIENTS : SEARCH_SENDER);
    const QStringList subjectKeys = keys.value(SEARCH_SUBJECT) + keys.value(SEARCH_TEXT);
    const QString names = MailAddressNames(recipients ? mail->Recipients(id) : QStringList{mail->Sender(id)});

    const QPixmap& attachment = attachmentIcon(opt, index);
    const int attachmentWidth = attachment.isNull() ? 0 : attachment.width();
    // Room for the attachment icon is reserved after the names. The rect is widened back by the
    // same amount before the icon is drawn into it.
    upper.setRight(upper.right() - attachmentWidth);
    const QList<MailLabel> labels = shownLabels(index);
    if (labels.isEmpty()) {
        drawALineTextWithKeys(painter, upper, names, nameKeys);
        upper.setRight(upper.right() + attachmentWidth);
        drawPixmap(painter, upper, attachment, 20);
    } else {
        // Each label reserves 20 px plus 16 px in total. For example, 2 labels take 56 px. The
        // chips start just past the names-and-attachment area.
        QRect nameRect = upper.adjusted(0, 0, -(labels.size() * 20 + 16), 0);
        drawALineTextWithKeys(painter, nameRect, names, nameKeys);
        nameRect.setRight(nameRect.right() + attachmentWidth);
        drawPixmap(painter, nameRect, attachment, 20);
        drawLabelChips(painter, labels, upper.x() + upper.width() + attachmentWidth, upper.top());
    }

    // The grey pen is set only when the row is not selected, so selected rows keep the selection's
    // text colour for the date and subject.
    if (!selected)
        painter->setPen(QColor(QStringLiteral("#999999")));
    QFont font = painter->font();
    // The date and subject are drawn non-bold, whatever weight applyTextStyle chose for the names.
    font.setBold(false);
    painter->setFont(font);
    painter->drawText(dateRect, Qt::AlignRight | Qt::AlignVCenter, date);
    // Only the subject's first line is drawn, highlighting subject keys and text keys.
    drawALineTextWithKeys(painter, lower, FirstLineText(mail->Subject(id)), subjectKeys);
    painter->restore();
}
