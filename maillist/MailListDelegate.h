#pragma once
// Painter of the mail list's rows in the column layout: selection background, status icons, the
// text of each column with the running search's keys highlighted, label chips in the subject column,
// and the group rows (shared with the two-line layout).
#include "gantry/TreeViewDelegate.h"

#include <QPixmap>

struct MailLabel;

class MailListDelegate : public TreeViewDelegate {
    Q_OBJECT
public:
    explicit MailListDelegate(QObject* parent = nullptr);
    ~MailListDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The chip letter font: "Microsoft YaHei" at 10 points, or a CJK-capable system font without it.
    static QFont chipFont();
    static constexpr int kMaxChips = 5;
    // Up to five label chips right-aligned at rightEnd, the squares 26 + 20 i pixels left of it.
    static void drawLabelChips(QPainter* painter, const QList<MailLabel>& labels, int rightEnd, int top);

protected:
    // Step 1 of every mail row: the selection flag asked from the view, the background and grid.
    QStyleOptionViewItem paintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const;
    // Step 2: bold for unread mail, white on a selected row, else dark grey (read) or black.
    void applyTextStyle(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    const QPixmap& readStateIcon(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    const QPixmap& starIcon(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    const QPixmap& attachmentIcon(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    static QList<MailLabel> shownLabels(const QModelIndex& index);
    void paintGroupRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QPixmap m_encrypted, m_encryptedSelected, m_read, m_unread, m_replied, m_forwarded, m_star, m_noStar,
        m_attachment, m_attachmentSelected, m_sendFailed;
    QPixmap m_none;
    QString m_topMail, m_showAll, m_showRecently;

private:
    void paintMailRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};
