#pragma once
// Paints the chips of a recipient bar (blue for a well-formed address, red otherwise, with a close
// button), sizes them and the editing slot, removes a chip whose close button is clicked, and edits a
// chip with an AddressLineEdit, reporting the committed text to the bar.
#include <QItemDelegate>
#include <QPoint>

class AddressBarDelegate : public QItemDelegate {
    Q_OBJECT
public:
    enum { ChipHeight = 22 };

    explicit AddressBarDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Commits an open editor and closes it, as leaving it would, without opening a new slot.
    void commitAndClose(QWidget* editor);
    // The close button of a chip drawn in rect.
    static QRect closeZone(const QRect& rect);

signals:
    void sigMousePressed(bool pressed);
    void sigAddAttachmentList(QStringList& fileNames);
    void sigAddMailList(QStringList& entries);
    void sigTextChanged(QString& text);
    void sigAddItem(QString& text);
    void sigSetItemText(int row, QString text, bool isEnter);
    void sigSelectAll();
    void sigDeleteSelected();
    void sigPaste();
    void sigCut();
    void sigCopy();
    void sigSetAdjustSize();
    void sigLeft();
    void sigShiftHome();
    void sigHome();
    void sigBackspace();
    // Tab in the chip editor: the chip was committed, the focus moves on.
    void sigTab();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private slots:
    void slotEditFinished();

private:
    QPoint m_pressPos;
};
