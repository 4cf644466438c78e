#pragma once
// Paints the rows of the archive pickers: a tick image in front of each folder row (export picker)
// and the selection as the view's selection model sets it.
#include "MailFolderDelegate.h"

#include <QPixmap>

class QAbstractItemView;

class ArchiveFolderSelDelegate : public MailFolderDelegate {
    Q_OBJECT
public:
    explicit ArchiveFolderSelDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setShowCheckBoxes(bool on) { m_showCheckBoxes = on; }
    bool showCheckBoxes() const { return m_showCheckBoxes; }

    // Where the 13 x 13 tick goes in a row rectangle: at its left edge, centred in a taller row.
    static QRect tickRect(const QRect& row);

private:
    QPixmap m_unchecked;
    QPixmap m_checked;
    bool m_showCheckBoxes = true;
};
