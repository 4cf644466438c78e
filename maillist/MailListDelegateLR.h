#pragma once
// Painter of the mail list's compact two-line layout: names, date and attachment on the upper line,
// star and subject on the lower one, all in the one visible column.
#include "MailListDelegate.h"

class MailListView;

class MailListDelegateLR : public MailListDelegate {
    Q_OBJECT
public:
    explicit MailListDelegateLR(MailListView* parent = nullptr);
    ~MailListDelegateLR() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kRowHeight = 60;

private:
    void paintMailRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QString m_yesterday;
};
