/*
 * A QssWidget that joins a CustomTextEdit to a bar of formatting controls, each wired to its own
 * private slot. The public calls read and write the content as HTML or plain text, move the cursor
 * and get or set the modified flag. The private helpers apply a character format and bring the
 * font, size and colour controls back in line with the text. The format painter keeps its state in
 * m_matchFormat and m_formatMatching. An event filter and a mouse-press override let the widget
 * step in on events as well.
 */
#pragma once
// A rich-text editor: a formatting bar (font, size, text and background colour, bold, italic,
// underline, strike-out, lists with a numbering menu, alignment and indent, format painter, undo and
// redo, image, table and link) above a CustomTextEdit. It starts in the composer's default font.
#include "gantry/QssWidget.h"

#include <QTextCharFormat>
#include <QTextCursor>

class ComboBox;
class CustomButton;
class CustomTable;
class CustomTextEdit;
class QAction;
class QActionGroup;
class QFontComboBox;
class QLabel;
class QMenu;
class QPushButton;

class RichTextEdit : public QssWidget {
    Q_OBJECT
public:
    explicit RichTextEdit(QWidget* parent = nullptr);
    ~RichTextEdit() override;

    QString getContent() const;
    void setContent(const QString& html);
    void insertHtml(const QString& html);
    QString getPlainText() const;
    void setPlainText(const QString& text);
    void insertPlainText(const QString& text);
    void clear();
    // With the default MoveAnchor the anchor moves with the cursor, so any selection is dropped;
    // KeepAnchor extends the selection instead.
    void moveCursor(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor);
    void setModify(bool modified);
    bool isModify() const;
    // The reduced bar: font, size, text colour, bold, italic, underline, alignment and image.
    void hideExtendedTools();

    // These accessors hand out the inner editor and the two menus, so callers can change them
    // directly.
    CustomTextEdit* textEdit() const { return m_textEdit; }
    QMenu* alignMenu() const { return m_alignMenu; }
    QMenu* bulletMenu() const { return m_bulletMenu; }

    // The link markup the link step inserts: every value escaped, each placed once.
    static QString anchorHtml(const QString& address, const QString& title, const QString& text);

signals:
    // The list is passed by non-const reference, so with a direct connection a receiver can change
    // the list the emitter holds.
    void sigAddAttachmentList(QStringList& files);

public slots:
    void slotSetDefaultFont();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void slotTextFamily(const QString& f);
    void slotTextSize(const QString& p);
    void slotTextBold();
    void slotTextItalic();
    void slotTextUnderline();
    void slotTextStrikeOut();
    void slotSetFontColor();
    void slotSetBgColor();
    void slotTextColor();
    void slotTextBgColor();
    void insertListDisc();
    void insertListDecimal();
    void slotTextStyle(int styleIndex);
    void slotShowBulletList();
    void bulletSelect(QAction* action);
    void slotShowAlignList();
    void textAlign(QAction* action);
    void slotTextBrush();
    // Takes a non-const reference, so a directly connected sender's string can be changed by this
    // slot.
    void slotSelectText(QString& text);
    void currentCharFormatChanged(const QTextCharFormat& format);
    void slotInsertImage();
    void slotShowCustomTable();
    void slotInsertTable(int row, int col);
    void insertAnchor();
    // Takes the address by non-const reference, like slotSelectText.
    void slotOpenAnchor(QString& href);
    void slotPickedColor(int type);

private:
    void applyCharFormat(const QTextCharFormat& f);
    void updateFontControls(const QFont& font);
    void updateTextColorButton(const QColor& c);
    // Takes two buttons and one state string, so both are given the same state in one call.
    void setPairState(QPushButton* a, QPushButton* b, const QString& state);
    void reloadSheet();
    // Builds one bar button from an object name and a tooltip; it is not checkable unless asked.
    QPushButton* toolButton(const char* name, const QString& tip, bool checkable = false);

    // The character format the format painter copies; it is only meaningful while m_formatMatching
    // is true.
    QTextCharFormat m_matchFormat;
    // Whether the format painter is waiting to apply m_matchFormat.
    bool m_formatMatching = false;
    QFontComboBox* m_comboFont = nullptr;
    ComboBox* m_comboSize = nullptr;
    CustomButton* m_textColorBtn = nullptr;
    QPushButton* m_selectTextColorBtn = nullptr;
    CustomButton* m_textBgColorBtn = nullptr;
    QPushButton* m_selectBgColorBtn = nullptr;
    QPushButton* m_textBoldBtn = nullptr;
    QPushButton* m_textItalicBtn = nullptr;
    QPushButton* m_textUnderlineBtn = nullptr;
    QPushButton* m_textStrikeOutBtn = nullptr;
    QPushButton* m_bulletListBtn = nullptr;
    QPushButton* m_numberBulletListBtn = nullptr;
    QPushButton* m_selectBulletBtn = nullptr;
    QPushButton* m_alignBtn = nullptr;
    QPushButton* m_selectAlignBtn = nullptr;
    QPushButton* m_formatMatchBtn = nullptr;
    QPushButton* m_undoBtn = nullptr;
    QPushButton* m_redoBtn = nullptr;
    QPushButton* m_insertImageBtn = nullptr;
    QPushButton* m_insertTableBtn = nullptr;
    QPushButton* m_insertAnchorBtn = nullptr;
    CustomTextEdit* m_textEdit = nullptr;
    // Five separator labels in the bar, null until they are built.
    QLabel* m_separators[5] = {};
    QMenu* m_alignMenu = nullptr;
    // Five alignment entries for m_alignMenu, null until they are built.
    QAction* m_alignActions[5] = {};
    QMenu* m_bulletMenu = nullptr;
    // Eight numbering entries for m_bulletMenu, null until they are built.
    QAction* m_bulletActions[8] = {};
    CustomTable* m_customTable = nullptr;
};
