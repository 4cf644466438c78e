#pragma once
// The composer's subject field, and the editing area of the rich text editor: a text edit with its own
// context menu, a one-line mode, a character limit, a height of one to three lines that follows the
// text, file lists pasted or dropped turned into attachment requests, and a yellow word highlight.
#include <QTextEdit>

class QAction;

class CustomTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CustomTextEdit(QWidget* parent = nullptr);
    ~CustomTextEdit() override;

    // Starts the limit: every change then cuts the text back to n characters.
    void setMaxLength(int n);
    int maxLength() const { return m_maxLength; }
    void setSingleLine(bool on) { m_singleLine = on; }
    bool isSingleLine() const { return m_singleLine; }
    void setAutoHeight(bool on) { m_autoHeight = on; }
    void adjustHeight();

    void setModify(bool modified);
    bool isModify() const;
    // Marks every occurrence of word (exact letter case, also inside longer words) on a yellow ground.
    void highlightWords(const QString& word);
    bool isHtmlSelection() const { return m_htmlSelection; }

    // The height rule: the fixed height for a text of textWidth pixels in a field fieldWidth wide.
    static int heightFor(int textWidth, int fieldWidth);

signals:
    void sigSelectText(QString& text);
    void sigAnchor(QString& href);
    void sigAddAttachmentList(QStringList& files);

protected slots:
    void slotTextChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    bool m_autoHeight = true;
    bool m_htmlSelection = false;
    int m_maxLength = 0;
    bool m_singleLine = false;
    QAction* m_cutAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_selectAllAction = nullptr;
    bool m_limiting = false;
};
