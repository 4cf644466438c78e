/*
 * A QTextEdit for the composer's fields with its own edit menu, an optional length limit, a height
 * that follows its text, word highlighting, and file pastes turned into attachments. Once
 * setMaxLength has been called, every text change passes through slotTextChanged, which cuts
 * overlong text with Composer::limitedText and then refits the height. Resizes also refit the
 * height when auto height is on. Clipboard or dropped file lists never enter the text and are sent
 * out as sigAddAttachmentList. In single-line mode Return and Enter are swallowed, and pasted text
 * keeps only its first line.
 */
#include "CustomTextEdit.h"

#include "ComposerRules.h"

#include "gantry/UiHelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

CustomTextEdit::CustomTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    // The actions belong to the widget and are reused by every context menu; contextMenuEvent
    // re-enables them each time.
    m_cutAction = new QAction(tr("Cut"), this);
    m_copyAction = new QAction(tr("Copy"), this);
    m_pasteAction = new QAction(tr("Paste"), this);
    m_deleteAction = new QAction(tr("Delete"), this);
    m_selectAllAction = new QAction(tr("SelectAll"), this);
    m_cutAction->setObjectName(QStringLiteral("cut"));
    m_copyAction->setObjectName(QStringLiteral("copy"));
    m_pasteAction->setObjectName(QStringLiteral("paste"));
    m_deleteAction->setObjectName(QStringLiteral("delete"));
    m_selectAllAction->setObjectName(QStringLiteral("selectAll"));
    connect(m_cutAction, &QAction::triggered, this, &QTextEdit::cut);
    connect(m_copyAction, &QAction::triggered, this, &QTextEdit::copy);
    connect(m_pasteAction, &QAction::triggered, this, &QTextEdit::paste);
    connect(m_deleteAction, &QAction::triggered, this, [this]() { textCursor().removeSelectedText(); });
    connect(m_selectAllAction, &QAction::triggered, this, &QTextEdit::selectAll);
}

CustomTextEdit::~CustomTextEdit() = default;

void CustomTextEdit::setMaxLength(int n)
{
    m_maxLength = n;
    // UniqueConnection keeps repeated calls from connecting the slot twice, so a text change is
    // still handled once.
    connect(this, &QTextEdit::textChanged, this, &CustomTextEdit::slotTextChanged, Qt::UniqueConnection);
}

int CustomTextEdit::heightFor(int textWidth, int fieldWidth)
{
    // A field not laid out yet (width 0) counts as one line.
    const int lines = fieldWidth > 0 ? (textWidth + 10) / fieldWidth : 0;
    // From two lines up the height stays at 78; otherwise each line adds 26. For example, text 290
    // wide in a field 200 wide gives (290 + 10) / 200 = 1, and so 52.
    return lines >= 2 ? 78 : (lines + 1) * 26;
}

void CustomTextEdit::adjustHeight()
{
    setFixedHeight(heightFor(GetStringWidth(toPlainText(), font()), width()));
}

void CustomTextEdit::setModify(bool modified)
{
    document()->setModified(modified);
}

bool CustomTextEdit::isModify() const
{
    return document()->isModified();
}

void CustomTextEdit::highlightWords(const QString& word)
{
    if (word.isEmpty())
        return;
    QTextDocument* doc = document();
    QTextCursor block(doc);
    // The edit block makes all the highlighting a single undo step.
    block.beginEditBlock();
    QTextCharFormat marked = QTextCursor(doc).charFormat();
    marked.setBackground(QBrush(Qt::yellow, Qt::SolidPattern));
    QTextCursor at(doc);
    // find returns a null cursor when no further match exists, which ends the loop; the empty word
    // is rejected above because it would never advance.
    while (!at.isNull() && !at.atEnd()) {
        at = doc->find(word, at, QTextDocument::FindCaseSensitively);
        if (!at.isNull())
            at.mergeCharFormat(marked);
    }
    block.endEditBlock();
}

void CustomTextEdit::slotTextChanged()
{
    // setPlainText below emits textChanged again, and this flag turns that nested call into a
    // no-op.
    if (m_limiting)
        return;
    const QString text = toPlainText();
    const int count = text.size();
    if (m_maxLength > 0 && count > m_maxLength) {
        // Cut the run just typed or pasted (it ends at the cursor); text set from code leaves the
        // cursor before the excess, and then its end goes.
        m_limiting = true;
        int cursorAt = 0;
        const QString kept = Composer::limitedText(text, textCursor().position(), m_maxLength, &cursorAt);
        setPlainText(kept);
        QTextCursor c = textCursor();
        // The cursor is clamped to the kept text's length so that setPosition never gets a
        // position past the end.
        c.setPosition(qMin(cursorAt, kept.size()));
        setTextCursor(c);
        m_limiting = false;
    }
    adjustHeight();
}

void CustomTextEdit::mousePressEvent(QMouseEvent* event)
{
    QString href = anchorAt(event->pos());
    if (!href.isEmpty()) {
        emit sigAnchor(href);
        event->accept();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void CustomTextEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag reflects only the latest release: it is true only while the last left-button
    // selection yielded HTML.
    m_htmlSelection = false;
    if (event->button() == Qt::LeftButton) {
        if (textCursor().hasSelection()) {
            QString text;
            QScopedPointer<QMimeData> data(createMimeDataFromSelection());
            if (data && data->hasHtml()) {
                text = data->html();
                m_htmlSelection = true;
            } else if (data && data->hasText()) {
                text = data->text();
            }
            emit sigSelectText(text);
        }
        QString none;
        emit sigSelectText(none);
    }
    QTextEdit::mouseReleaseEvent(event);
}

void CustomTextEdit::mouseMoveEvent(QMouseEvent* event)
{
    QTextEdit::mouseMoveEvent(event);
}

void CustomTextEdit::keyPressEvent(QKeyEvent* event)
{
    // A single-line field drops Return and Enter instead of starting a new paragraph.
    if (m_singleLine && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void CustomTextEdit::enterEvent(QEvent* event)
{
    QTextEdit::enterEvent(event);
}

void CustomTextEdit::leaveEvent(QEvent* event)
{
    QTextEdit::leaveEvent(event);
}

void CustomTextEdit::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // Qt applies the new width before this point, so the line count is computed against it.
    if (m_autoHeight)
        adjustHeight();
}

void CustomTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu;
    menu.addAction(m_cutAction);
    menu.addAction(m_copyAction);
    menu.addAction(m_pasteAction);
    menu.addAction(m_deleteAction);
    menu.addAction(m_selectAllAction);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // Text only: a file list (which also answers as text) goes through paste as attachments.
    m_pasteAction->setEnabled(clip && clip->hasFormat(QStringLiteral("text/plain")) && !clip->text().isEmpty());
    // Select All is offered only when there is text; Cut and Delete also need a writable field.
    m_selectAllAction->setEnabled(!toPlainText().isEmpty());
    const bool selected = textCursor().hasSelection();
    m_cutAction->setEnabled(selected && !isReadOnly());
    m_copyAction->setEnabled(selected);
    m_deleteAction->setEnabled(selected && !isReadOnly());
    menu.exec(event->globalPos());
}

// File lists are accepted even where QTextEdit itself would refuse them, so drops of files reach
// insertFromMimeData.
bool CustomTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return !Composer::copiedFiles(source).isEmpty() || QTextEdit::canInsertFromMimeData(source);
}

void CustomTextEdit::insertFromMimeData(const QMimeData* source)
{
    // With either file format present, nothing is inserted as text; the data yields attachments
    // only, or nothing when no file is found.
    if (source->hasFormat(QStringLiteral("text/uri-list"))
        || source->hasFormat(QStringLiteral("x-special/gnome-copied-files"))) {
        QStringList files = Composer::copiedFiles(source);
        if (!files.isEmpty())
            emit sigAddAttachmentList(files);
        return;
    }
    if (m_singleLine && source->hasText()) {
        QString text = source->text();
        // Windows line ends are folded first so the split finds the first line; only that line is
        // inserted.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        textCursor().insertText(text.split(QLatin1Char('\n')).first());
        ensureCursorVisible();
        return;
    }
    QTextEdit::insertFromMimeData(source);
}
