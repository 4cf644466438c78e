#pragma once
// One recipient field of the composer: a list of chips, one per recipient (de-duplicated by address
// key), laid out on one to three lines, edited in place with completion, with cut, copy and paste,
// chips dragged within and between bars, and dropped files handed on as attachments.
#include <QListWidget>
#include <QPoint>
#include <QStringList>

class AddressBarDelegate;
class QAction;

class AddressBar : public QListWidget {
    Q_OBJECT
public:
    // Line heights of the bar by the number of wrapped lines (one, two, three and more).
    enum { OneLineHeight = 26, TwoLinesHeight = 52, ThreeLinesHeight = 78 };

    explicit AddressBar(QWidget* parent = nullptr);

    // Appends entries as chips, no de-duplication (replies, drafts, picked contacts).
    void appendAddresses(const QStringList& entries);
    void setDefaultDomain(const QString& domain) { m_defaultDomain = domain; }
    QString defaultDomain() const { return m_defaultDomain; }
    bool isEditorPressed() const { return m_editorPressed; }
    void setEditorPressed(bool pressed) { m_editorPressed = pressed; }
    bool isPressOutside() const { return m_pressOutside; }

    // The recipients: the non-empty chip texts in order.
    QStringList entries() const;
    // The recipients as one line ("a; b"), and the bar rebuilt from such a line.
    QString text() const;
    void setText(const QString& text);
    // Commits the chip being typed (sending and saving read the chips, not an open editor).
    void commitEditing();
    // Commits the chip being typed and opens an empty chip at the end, with the focus.
    void startNewEntry();
    // A move of the pointer (in viewport coordinates) while a press that hit no chip is held: reaching
    // the last chip before the editing slot starts a selection; from then on the chip under the pointer
    // is selected and the chips before it are not (the selection grows backwards from the editing slot);
    // above the bar it scrolls up.
    void extendPressSelection(const QPoint& pos);
    AddressBarDelegate* delegate() const { return m_delegate; }

signals:
    void sigHasText(bool hasText);
    void sigAddAttachmentList(QStringList& fileNames);
    // Tab was pressed on the bar or in its chip editor (the chip being typed is committed).
    void sigTab();

public slots:
    void addAddressees(QStringList& entries);
    void slotBackspace();
    void slotLeft();
    void slotShiftHome();
    void slotHome();
    void slotCut();
    void slotCopy();
    void slotPaste();
    void slotDelete();
    void slotSelectAll();
    void slotDoubleClidked(QListWidgetItem* item);
    void slotAddItem(QString& text);
    void setAdjustSize();
    void slotTextChanged(QString& text);
    void setModify(bool modified) { m_isModify = modified; }
    bool getIsModify() const { return m_isModify; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QListWidgetItem* newChip(const QString& text) const;
    void removeDuplicates(const QString& text);
    QRect lastChipRect() const;
    void appendItemCopy(QListWidgetItem* chip);
    void finishEditedChip(int row, QString text, bool isEnter);
    QString selectedText() const;
    void removeSelected();
    void startChipDrag();
    void acceptDrag(QDropEvent* event);
    QWidget* openEditor() const;
    void openNewChip();

    AddressBarDelegate* m_delegate = nullptr;
    QAction* m_cutAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_selectAllAction = nullptr;
    QPoint m_dragStartPos;
    QString m_defaultDomain;
    bool m_hasText = false;
    bool m_isModify = false;
    bool m_editorPressed = false;
    bool m_pressOutside = false;
};
