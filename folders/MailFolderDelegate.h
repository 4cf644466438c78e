#pragma once
// Paints the rows of every folder tree and decides which rows may be picked: account nodes with the
// account picture and a bold name, folders with their icon and an orange unread count, the
// common-folders group with its own icons and label colour chips.
#include "gantry/TreeViewDelegate.h"

class MailFolderDelegate : public TreeViewDelegate {
    Q_OBJECT
public:
    // Which rows a picker accepts.
    struct PickFlags {
        bool topLevelSelectable = true;      // rows without a parent row
        bool otherFoldersSelectable = true;  // child rows of types other than 13
        bool draftsSelectable = true;        // child rows of type 4
        bool parentPickMode = false;         // a child row may be picked when it can take a sub-folder
    };

    explicit MailFolderDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setTopLevelSelectable(bool on) { m_flags.topLevelSelectable = on; }
    void setOtherFoldersSelectable(bool on) { m_flags.otherFoldersSelectable = on; }
    void setDraftsSelectable(bool on) { m_flags.draftsSelectable = on; }
    void setParentPickMode(bool on) { m_flags.parentPickMode = on; }
    void setShowUnreadCount(bool on) { m_showUnreadCount = on; }
    const PickFlags& pickFlags() const { return m_flags; }
    bool showUnreadCount() const { return m_showUnreadCount; }

    // The pick test of a row.
    bool isSelectable(const QModelIndex& index) const;
    // The pick test on plain values: canNewChild is read only in parent pick mode.
    static bool pickAllowed(const PickFlags& flags, bool hasParentRow, int type, bool canNewChild);
    // The unread count a folder row shows ("" for none): only for types with a count, and not 0.
    static QString unreadCountText(int folderId, int type, bool showUnreadCount);

    void drawAccountRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void drawFolderRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void drawCommonFolderRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    // Writes a text without the item delegate's own selection fill (the background is painted already).
    void drawPlainText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, const QString& text) const;
    // A resource picture, loaded once for the life of the process.
    static QPixmap cachedPixmap(const QString& path);

private:
    PickFlags m_flags;
    bool m_showUnreadCount = true;
};
