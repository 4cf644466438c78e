// The composer's subject field (limit, one-line paste, file lists, menu, highlight, height) and the
// rich text editor (lists, numbering, indent, format painter, default font, links, files), each on its
// own, driven through their real events.
#include "../marrow/MarrowTestEnv.h"

#include "marrow/CConfigMgr.h"
#include "marrow/SettingsReaders.h"
#include "tessel/Singleton.h"
#include "writer/CustomTextEdit.h"
#include "writer/RichTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFontComboBox>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {
// A subject field as the composer sets it up.
void subjectSetUp(CustomTextEdit& edit)
{
    // Every row of the limit test is built around this limit of 100; single-line mode and plain
    // text only are what the paste and Return tests rely on.
    edit.setMaxLength(100);
    edit.setSingleLine(true);
    edit.setAcceptRichText(false);
    edit.resize(400, 26);
}

// Returns a new object owned by the caller that holds only plain text.
QMimeData* textData(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

// Returns a new object owned by the caller. For an empty list it adds the text/uri-list format
// explicitly with empty data, so that the clipboard still offers a file list that has no addresses
// in it.
QMimeData* uriData(const QList<QUrl>& urls)
{
    auto* data = new QMimeData;
    data->setUrls(urls);
    if (urls.isEmpty())
        data->setData(QStringLiteral("text/uri-list"), QByteArray());
    return data;
}

// The (start, length) runs of the document that have a yellow background.
QList<QPair<int, int>> yellowRuns(QTextDocument* doc)
{
    QList<QPair<int, int>> runs;
    // Walks every fragment of every block and collects each one whose background is solid yellow,
    // giving its document position and length.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // The style check keeps a yellow brush that is not a solid fill from counting as a
            // highlight.
            if (f.charFormat().background().color() == QColor(Qt::yellow) && f.charFormat().background().style() == Qt::SolidPattern)
                runs << qMakePair(f.position(), f.length());
        }
    }
    return runs;
}

// Finds a push button by its object name. It returns null when no child has that name.
QPushButton* button(RichTextEdit& editor, const char* name)
{
    return editor.findChild<QPushButton*>(QLatin1String(name));
}

// Matches the action text exactly, including leading blanks and the '&' mnemonic marker. The first
// match wins, and null is returned when nothing matches.
QAction* menuAction(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}
}

// Every test function shares one MarrowTest::Env, made in initTestCase and dropped in
// cleanupTestCase. The first group of tests covers CustomTextEdit set up as a subject field, and
// the second covers RichTextEdit.
class TestTextEditors : public QObject {
    Q_OBJECT
    std::unique_ptr<MarrowTest::Env> env;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void limitKeepsTheFirstCharacters_data();
    void limitKeepsTheFirstCharacters();
    void oneLinePaste_data();
    void oneLinePaste();
    void returnDoesNothingInOneLine();
    void fileListsBecomeAttachments_data();
    void fileListsBecomeAttachments();
    void droppedFilesBecomeAttachments();
    void menuFollowsSelectionAndClipboard_data();
    void menuFollowsSelectionAndClipboard();
    void highlightMarksExactSpelling_data();
    void highlightMarksExactSpelling();
    void heightFollowsTheText_data();
    void heightFollowsTheText();
    void linkPressIsReported();
    void releaseReportsTheSelection();

    void listButtons_data();
    void listButtons();
    void numberingMenu_data();
    void numberingMenu();
    void indentMenu_data();
    void indentMenu();
    void formatPainterCopiesTheFormat();
    void defaultFontFromSettings();
    void linkMarkupIsEscaped_data();
    void linkMarkupIsEscaped();
    void tableIsInserted();
    void filesDroppedOnTheEditorAttach();
    void reducedBarHidesTheExtendedTools();
    void undoButtonsFollowTheDocument();
};

void TestTextEditors::initTestCase()
{
    env.reset(new MarrowTest::Env);
    // Aborts the whole run early if the environment did not start.
    QVERIFY(env->started);
}

void TestTextEditors::cleanupTestCase()
{
    env.reset();
}

// Rows give the starting text, the cursor position, the input, the expected text and the expected
// cursor position. For example, with 95 characters and the cursor at 95, a paste of 10 keeps only
// "01234", which makes 100 characters with the cursor at 100.
void TestTextEditors::limitKeepsTheFirstCharacters_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("cursorAfter");
    const QString full(100, QLatin1Char('a'));
    const QString ninetyFive(95, QLatin1Char('a'));
    QTest::newRow("101st character typed goes") << full << 100 << "x" << full << 100;
    // Here the field is already full, so the whole paste is dropped and the cursor stays at 95, in
    // the middle of the text.
    QTest::newRow("paste into a full field at 95 goes whole") << full << 95 << "0123456789" << full << 95;
    QTest::newRow("paste at the end of 95 keeps 5") << ninetyFive << 95 << "0123456789" << ninetyFive + "01234" << 100;
    QTest::newRow("within the limit all stays") << "abc" << 3 << "def" << "abcdef" << 6;
    // Each of these CJK characters is one UTF-16 unit, so 98 plus 4 keeps only the first 2 of the
    // pasted characters.
    QTest::newRow("cjk counts per character") << QString(98, QChar(0x4E2D)) << 98 << QString::fromUtf8("机密文件")
                                              << QString(98, QChar(0x4E2D)) + QString::fromUtf8("机密") << 100;
    // The cut never splits what the reader sees as one character (no "?" for half an emoji).
    const QString ninetyNine(99, QLatin1Char('a'));
    // The emoji is a surrogate pair of two UTF-16 units. At 99 only one unit is free, so it is
    // dropped whole. Likewise, in the next row 95 plus three emojis (6 units) keeps two emojis and
    // ends at 99. The "e" with a combining accent is also two units and is dropped whole at 99.
    QTest::newRow("an emoji over the limit goes whole") << ninetyNine << 99 << QString::fromUtf8("😀") << ninetyNine << 99;
    QTest::newRow("whole emojis of a paste stay") << ninetyFive << 95 << QString::fromUtf8("😀😀😀")
                                                  << ninetyFive + QString::fromUtf8("😀😀") << 99;
    QTest::newRow("a letter with its accent goes whole") << ninetyNine << 99 << QString::fromUtf8("e\u0301") << ninetyNine << 99;
    QTest::newRow("an emoji that fits stays") << QString(98, QLatin1Char('a')) << 98 << QString::fromUtf8("😀")
                                              << QString(98, QLatin1Char('a')) + QString::fromUtf8("😀") << 100;
}

void TestTextEditors::limitKeepsTheFirstCharacters()
{
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    QFETCH(int, cursorAfter);
    CustomTextEdit edit;
    subjectSetUp(edit);
    edit.setPlainText(start);
    QTextCursor c = edit.textCursor();
    c.setPosition(cursor);
    edit.setTextCursor(c);
    // Only inputs of exactly one UTF-16 unit are typed. The emoji and accent rows have a size of
    // 2, so they go through paste like the longer inputs.
    if (pasted.size() == 1) {
        QTest::keyClicks(&edit, pasted);
    } else {
        // Uses the real system clipboard, replacing whatever it held before.
        QApplication::clipboard()->setText(pasted);
        edit.paste();
    }
    QCOMPARE(edit.toPlainText(), expected);
    QCOMPARE(edit.textCursor().position(), cursorAfter);
}

void TestTextEditors::oneLinePaste_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    // Only the text before the first line break is kept: a leading break keeps nothing, "\r\n"
    // loses its "\r" too, and tags stay literal because rich text is off.
    QTest::newRow("three lines, the first stays") << "first\nsecond\nthird" << "Re: first";
    QTest::newRow("leading line break, nothing") << "\nsecond" << "Re: ";
    QTest::newRow("windows line ends") << "one\r\ntwo" << "Re: one";
    QTest::newRow("markup stays literal") << "<b>bold</b>\nx" << "Re: <b>bold</b>";
}

void TestTextEditors::oneLinePaste()
{
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    CustomTextEdit edit;
    subjectSetUp(edit);
    edit.setPlainText("Re: ");
    edit.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(pasted);
    edit.paste();
    QCOMPARE(edit.toPlainText(), expected);
    // A block count of one shows that no line break got into the document.
    QCOMPARE(edit.document()->blockCount(), 1);
}

void TestTextEditors::returnDoesNothingInOneLine()
{
    CustomTextEdit edit;
    subjectSetUp(edit);
    edit.setPlainText("Hello");
    edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&edit, Qt::Key_Return);
    // Both the main Return key and the keypad Enter, sent with KeypadModifier as a real keypad
    // would, must be ignored.
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(edit.toPlainText(), QString("Hello"));
    // Outside the one-line mode Return starts a line as usual.
    edit.setSingleLine(false);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.document()->blockCount(), 2);
}

// Rows give the addresses on the clipboard, whether sigAddAttachmentList fires, and the paths it
// carries. A web address yields an empty string in its slot, so the paths line up with the
// addresses one for one.
void TestTextEditors::fileListsBecomeAttachments_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("signalled");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile("/tmp/a b.txt"), QUrl::fromLocalFile(QString::fromUtf8("/tmp/März.pdf"))}
                               << true << QStringList{"/tmp/a b.txt", QString::fromUtf8("/tmp/März.pdf")};
    QTest::newRow("a web address gives an empty entry") << QList<QUrl>{QUrl("https://example.org/x"), QUrl::fromLocalFile("/tmp/c")}
                                                        << true << QStringList{QString(), "/tmp/c"};
    QTest::newRow("a list without addresses does nothing") << QList<QUrl>() << false << QStringList();
}

void TestTextEditors::fileListsBecomeAttachments()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, signalled);
    QFETCH(QStringList, paths);
    CustomTextEdit edit;
    subjectSetUp(edit);
    edit.setPlainText("Subject");
    QStringList got;
    int calls = 0;
    // The signal passes a non-const list reference. The lambda copies it and counts the calls, and
    // the edit as context object ends the connection with the edit.
    connect(&edit, &CustomTextEdit::sigAddAttachmentList, &edit, [&](QStringList& files) {
        got = files;
        ++calls;
    });
    QMimeData* data = uriData(urls);
    // Plain text sits beside the addresses. The final check shows that the file list wins and the
    // text is never inserted, even in the row with an empty list.
    data->setText("should not appear");
    // The clipboard takes ownership of the data.
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    QCOMPARE(calls, signalled ? 1 : 0);
    QCOMPARE(got, paths);
    QCOMPARE(edit.toPlainText(), QString("Subject"));
}

void TestTextEditors::droppedFilesBecomeAttachments()
{
    CustomTextEdit edit;
    subjectSetUp(edit);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QStringList got;
    connect(&edit, &CustomTextEdit::sigAddAttachmentList, &edit, [&](QStringList& files) { got = files; });
    // The drag events do not take ownership of the data, so the scoped pointer frees it.
    QScopedPointer<QMimeData> data(uriData({QUrl::fromLocalFile("/tmp/one.txt")}));
    const QPoint at(10, 10);
    // Enter, move and drop are sent in the order a real drag delivers them, all to the viewport.
    // The enter must be accepted, because a real drag would deliver nothing further after a
    // refused enter.
    QDragEnterEvent enter(at, Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &drop);
    QCOMPARE(got, QStringList{"/tmp/one.txt"});
    // The field started empty and must stay empty: the dropped path becomes an attachment, not
    // text.
    QVERIFY(edit.toPlainText().isEmpty());
}

void TestTextEditors::menuFollowsSelectionAndClipboard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("clipboardText");
    // Rows give the field text, whether everything is selected, and whether the clipboard holds
    // text or only a file list.
    QTest::addColumn<QList<bool>>("enabled");   // Cut, Copy, Paste, Delete, SelectAll
    QTest::newRow("empty field, empty clipboard") << "" << false << false << QList<bool>{false, false, false, false, false};
    QTest::newRow("text, no selection, clipboard text") << "abc" << false << true << QList<bool>{false, false, true, false, true};
    // With only addresses on the clipboard, Paste is disabled in the menu, even though paste()
    // turns such a list into attachments.
    QTest::newRow("selection, clipboard of files") << "abc" << true << false << QList<bool>{true, true, false, true, true};
}

void TestTextEditors::menuFollowsSelectionAndClipboard()
{
    QFETCH(QString, text);
    QFETCH(bool, select);
    QFETCH(bool, clipboardText);
    QFETCH(QList<bool>, enabled);
    CustomTextEdit edit;
    subjectSetUp(edit);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setPlainText(text);
    if (select)
        edit.selectAll();
    if (clipboardText)
        QApplication::clipboard()->setText("pasted");
    else
        QApplication::clipboard()->setMimeData(uriData({QUrl::fromLocalFile("/tmp/f")}));
    QStringList texts;
    QList<bool> states;
    // Nothing follows sendEvent, so the timer must fire inside the menu's own event loop to
    // collect the entries before the comparisons run. If no menu is active, the lists stay empty.
    QTimer::singleShot(50, [&]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions()) {
            texts << a->text();
            states << a->isEnabled();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit.viewport(), &event);
    // The texts are compared too, so the menu must have exactly these five entries in this order.
    // A separator would add an entry with empty text.
    QCOMPARE(texts, (QStringList{"Cut", "Copy", "Paste", "Delete", "SelectAll"}));
    QCOMPARE(states, enabled);
}

// Matching is exact and case-sensitive: "secret" inside "secretary" is marked at 10, "SECRET" is
// not marked, and an empty word marks nothing. In the CJK row the full-width colon is one unit, so
// the second match starts at 3.
void TestTextEditors::highlightMarksExactSpelling_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QList<int>>("starts");
    QTest::newRow("every lower-case occurrence") << "secret, a secretary" << "secret" << QList<int>{0, 10};
    QTest::newRow("not the upper-case one") << "SECRET secret" << "secret" << QList<int>{7};
    QTest::newRow("absent word") << "nothing here" << "secret" << QList<int>();
    QTest::newRow("empty word") << "nothing here" << "" << QList<int>();
    QTest::newRow("cjk") << QString::fromUtf8("机密：机密文件") << QString::fromUtf8("机密") << QList<int>{0, 3};
}

void TestTextEditors::highlightMarksExactSpelling()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(QList<int>, starts);
    CustomTextEdit edit;
    subjectSetUp(edit);
    edit.setPlainText(text);
    edit.highlightWords(word);
    const auto runs = yellowRuns(edit.document());
    QList<int> got;
    for (const auto& r : runs) {
        got << r.first;
        // Every run must cover exactly the word's length, with no more and no less.
        QCOMPARE(r.second, word.size());
    }
    QCOMPARE(got, starts);
    // Highlighting changes formats only, never the text.
    QCOMPARE(edit.toPlainText(), text);
    // One undo step takes the whole highlight back.
    if (!starts.isEmpty()) {
        // A single undo must clear every mark, so all of them have to go in as one undo step.
        edit.undo();
        QVERIFY(yellowRuns(edit.document()).isEmpty());
    }
}

// Heights step by 26 per line: the 789/790 pair sets the point where a third line starts for a
// 400-wide field, and a zero field width gives one line's height.
void TestTextEditors::heightFollowsTheText_data()
{
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<int>("fieldWidth");
    QTest::addColumn<int>("height");
    QTest::newRow("fits") << 100 << 400 << 26;
    QTest::newRow("just under two lines") << 789 << 400 << 52;
    QTest::newRow("beyond two lines") << 790 << 400 << 78;
    QTest::newRow("field not laid out") << 100 << 0 << 26;
}

void TestTextEditors::heightFollowsTheText()
{
    QFETCH(int, textWidth);
    QFETCH(int, fieldWidth);
    QFETCH(int, height);
    // heightFor is static and needs no widget, so these rows test the arithmetic alone.
    QCOMPARE(CustomTextEdit::heightFor(textWidth, fieldWidth), height);
}

void TestTextEditors::linkPressIsReported()
{
    CustomTextEdit edit;
    edit.resize(400, 100);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // The link text takes positions 0 to 10 of the document, so position 2 lies inside it.
    edit.setHtml("<p><a href=\"https://example.org/x\">a link here</a> and text</p>");
    edit.moveCursor(QTextCursor::End);
    // The cursor starts at the end, and the click on the link must report the address without
    // moving it.
    const int before = edit.textCursor().position();
    QString href;
    connect(&edit, &CustomTextEdit::sigAnchor, &edit, [&](QString& h) { href = h; });
    QTextCursor at(edit.document());
    at.setPosition(2);
    const QPoint p = edit.cursorRect(at).center();
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QCOMPARE(href, QString("https://example.org/x"));
    QCOMPARE(edit.textCursor().position(), before);
}

void TestTextEditors::releaseReportsTheSelection()
{
    CustomTextEdit edit;
    edit.resize(400, 100);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setPlainText("pick me");
    edit.selectAll();
    QStringList reported;
    connect(&edit, &CustomTextEdit::sigSelectText, &edit, [&](QString& t) { reported << t; });
    // A hand-made release with no press before it; what gets reported is the selection made by
    // selectAll.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &release);
    // A left release reports twice: first a text containing the selection, flagged as HTML by
    // isHtmlSelection, then an empty string. A right-button release reports nothing.
    QCOMPARE(reported.size(), 2);
    QVERIFY(reported.first().contains("pick me"));
    QVERIFY(edit.isHtmlSelection());
    QVERIFY(reported.last().isEmpty());
    reported.clear();
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &right);
    QVERIFY(reported.isEmpty());
}

// ---- rich text editor ----------------------------------------------------------------------------

void TestTextEditors::listButtons_data()
{
    QTest::addColumn<QString>("first");    // "disc", "decimal" or "" for the paragraph's list before
    QTest::addColumn<int>("blockIndent");
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("listIndent");
    // Rows give the paragraph's list beforehand, its block indent, the button to press, and the
    // list style and indent expected after. With a block indent of 2, the bullet list takes indent
    // 2 and the block indent drops to 0. Pressing either button on a bulleted paragraph leaves it
    // in a list with an undefined style and indent 0.
    QTest::newRow("bullets on a plain paragraph") << "" << 0 << "m_bulletListBtn" << int(QTextListFormat::ListDisc) << 1;
    QTest::newRow("bullets on an indented paragraph") << "" << 2 << "m_bulletListBtn" << int(QTextListFormat::ListDisc) << 2;
    QTest::newRow("bullets on bullets take the marker") << "disc" << 0 << "m_bulletListBtn" << int(QTextListFormat::ListStyleUndefined) << 0;
    QTest::newRow("numbers on bullets take the marker") << "disc" << 0 << "m_numberBulletListBtn" << int(QTextListFormat::ListStyleUndefined) << 0;
    QTest::newRow("numbers on numbers: a new list") << "decimal" << 0 << "m_numberBulletListBtn" << int(QTextListFormat::ListDecimal) << 1;
}

void TestTextEditors::listButtons()
{
    QFETCH(QString, first);
    QFETCH(int, blockIndent);
    QFETCH(QString, buttonName);
    QFETCH(int, style);
    QFETCH(int, listIndent);
    RichTextEdit editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText("item");
    QTextCursor c = editor.textEdit()->textCursor();
    // Only the single block holding "item" is changed, because the cursor sits in it.
    if (blockIndent) {
        QTextBlockFormat b = c.blockFormat();
        b.setIndent(blockIndent);
        c.setBlockFormat(b);
    }
    if (!first.isEmpty()) {
        QTextListFormat f;
        f.setStyle(first == "disc" ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
        c.createList(f);
    }
    // The QString behind qPrintable lives until the end of this statement, which is long enough
    // because button() copies the name right away.
    QTest::mouseClick(button(editor, qPrintable(buttonName)), Qt::LeftButton);
    QTextList* list = editor.textEdit()->textCursor().currentList();
    // In every row the paragraph must still be in a list, even when the style becomes undefined.
    QVERIFY(list);
    QCOMPARE(int(list->format().style()), style);
    QCOMPARE(list->format().indent(), listIndent);
    // In every row the block indent ends at 0, whatever it was before.
    QCOMPARE(editor.textEdit()->textCursor().blockFormat().indent(), 0);
}

void TestTextEditors::numberingMenu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("indent");
    // Entry texts must match the menu exactly, including six leading blanks and any '&'.
    // "DecimalRight" is decimal with a ")" suffix. Both CN entries are expected to give an
    // undefined style with indent 0, the same as None.
    QTest::newRow("none") << "      &None" << int(QTextListFormat::ListStyleUndefined) << "" << 0;
    QTest::newRow("decimal") << "      Decimal" << int(QTextListFormat::ListDecimal) << "" << 1;
    QTest::newRow("decimal right") << "      DecimalRight" << int(QTextListFormat::ListDecimal) << ")" << 1;
    QTest::newRow("upper alpha") << "      UpperAlpha" << int(QTextListFormat::ListUpperAlpha) << "" << 1;
    QTest::newRow("lower alpha") << "      LowerAlpha" << int(QTextListFormat::ListLowerAlpha) << "" << 1;
    QTest::newRow("lower roman") << "      LowerRoman" << int(QTextListFormat::ListLowerRoman) << "" << 1;
    QTest::newRow("cn decimal") << "      CNDecimal" << int(QTextListFormat::ListStyleUndefined) << "" << 0;
    QTest::newRow("cn decimal bracket") << "      CNDecimalBracket" << int(QTextListFormat::ListStyleUndefined) << "" << 0;
}

void TestTextEditors::numberingMenu()
{
    QFETCH(QString, entry);
    QFETCH(int, style);
    QFETCH(QString, suffix);
    QFETCH(int, indent);
    RichTextEdit editor;
    editor.setPlainText("one\ntwo");
    // Both lines are selected, so the chosen numbering applies to each of them.
    editor.textEdit()->selectAll();
    QAction* action = menuAction(editor.bulletMenu(), entry);
    QVERIFY(action);
    // trigger() runs the action without opening the menu, so this test never shows the editor.
    action->trigger();
    QTextList* list = editor.textEdit()->textCursor().currentList();
    QVERIFY(list);
    QCOMPARE(int(list->format().style()), style);
    QCOMPARE(list->format().numberSuffix(), suffix);
    QCOMPARE(list->format().indent(), indent);
    // The suffix must show up in the rendered marker, so the first item reads "1)".
    if (entry == "      DecimalRight")
        QCOMPARE(list->itemText(list->item(0)), QString("1)"));
    // Choosing from the menu puts the pair back to its normal look.
    QCOMPARE(button(editor, "m_selectBulletBtn")->property("type").toString(), QString("hoverLeave"));
}

void TestTextEditors::indentMenu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // IndentLeft lowers the block indent by one but never below 0 (0 stays 0, 1 goes to 0, 3 goes
    // to 2); IndentRight from 0 gives 1.
    QTest::newRow("out from 0") << "      &IndentLeft" << 0 << 0;
    QTest::newRow("out from 1") << "      &IndentLeft" << 1 << 0;
    QTest::newRow("out from 3") << "      &IndentLeft" << 3 << 2;
    QTest::newRow("in from 0") << "      &IndentRight" << 0 << 1;
}

void TestTextEditors::indentMenu()
{
    QFETCH(QString, entry);
    QFETCH(int, before);
    QFETCH(int, after);
    RichTextEdit editor;
    editor.setPlainText("para");
    QTextCursor c = editor.textEdit()->textCursor();
    QTextBlockFormat b = c.blockFormat();
    b.setIndent(before);
    c.setBlockFormat(b);
    QAction* action = menuAction(editor.alignMenu(), entry);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(editor.textEdit()->textCursor().blockFormat().indent(), after);
    menuAction(editor.alignMenu(), "      &Right")->trigger();
    // The mask keeps only the horizontal bits, and AlignAbsolute is among them, so Right from this
    // menu means absolute right alignment.
    QCOMPARE(editor.textEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
}

void TestTextEditors::formatPainterCopiesTheFormat()
{
    RichTextEdit editor;
    editor.resize(600, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    CustomTextEdit* text = editor.textEdit();
    // In the plain text "bold" is positions 0 to 3, "plain" 5 to 9 and "words" 11 to 15. The
    // cursor at 2 sits inside the bold word, whose format the painter picks up.
    text->setHtml("<p><b>bold</b> plain words</p>");
    QTextCursor c(text->document());
    c.setPosition(2);
    text->setTextCursor(c);
    QPushButton* painter = button(editor, "m_formatMatchBtn");
    QTest::mouseClick(painter, Qt::LeftButton);
    QVERIFY(painter->isChecked());
    // Select "plain" and release the button over it: it takes the bold.
    c.setPosition(5);
    c.setPosition(10, QTextCursor::KeepAnchor);
    text->setTextCursor(c);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The release applies the picked format to the current selection, after which the painter
    // button must be unchecked again.
    QApplication::sendEvent(text->viewport(), &release);
    QTextCursor probe(text->document());
    // A cursor's charFormat is that of the character before its position, so 7 reads inside
    // "plain" and 13 reads inside "words".
    probe.setPosition(7);
    QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
    probe.setPosition(13);
    QVERIFY(probe.charFormat().fontWeight() != int(QFont::Bold));
    QVERIFY(!painter->isChecked());
}

void TestTextEditors::defaultFontFromSettings()
{
    CConfigMgr* config = Singleton<CConfigMgr>::instance();
    // Empty values first, to check the defaults. The configuration is a shared singleton, so the
    // loop at the end puts the values back to empty for later tests.
    config->set(SET_FONT_FAMILY, QString());
    config->set(SET_FONT_SIZE, QString());
    config->set(SET_FONT_COLOR, QString());
    {
        RichTextEdit editor;
        // The expected family is whatever fontFamilyValue returns for an empty setting, while 12
        // points and black are the expected defaults.
        QCOMPARE(editor.textEdit()->currentCharFormat().fontFamily(), SettingsReaders::fontFamilyValue(QString()));
        QCOMPARE(editor.textEdit()->currentCharFormat().fontPointSize(), 12.0);
        auto* size = editor.findChild<QComboBox*>("m_comboSize");
        QCOMPARE(size->currentText(), QString("12"));
        // The text colour is checked in the inner edit's style sheet, not in the character format.
        QVERIFY(editor.textEdit()->styleSheet().contains("color:#000000"));
    }
    config->set(SET_FONT_FAMILY, QString("DejaVu Serif"));
    config->set(SET_FONT_SIZE, QString("14"));
    config->set(SET_FONT_COLOR, QString("#123456"));
    {
        RichTextEdit editor;
        QCOMPARE(editor.textEdit()->currentCharFormat().fontFamily(), QString("DejaVu Serif"));
        QCOMPARE(editor.textEdit()->currentCharFormat().fontPointSize(), 14.0);
        QVERIFY(editor.textEdit()->styleSheet().contains("color:#123456"));
    }
    for (SET_ITEM item : {SET_FONT_FAMILY, SET_FONT_SIZE, SET_FONT_COLOR})
        config->set(item, QString());
}

void TestTextEditors::linkMarkupIsEscaped_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    // Each "%" sequence stays exactly as given. A single quote becomes "&#39;" and "<" and ">"
    // become entities in the address, the title and the text alike, so none of them can close the
    // attribute or open a tag.
    QTest::newRow("plain") << "https://a.org" << "A" << "here"
                           << "<a href='https://a.org' title = 'A' style='font-family:Microsoft YaHei;font-size:12pt;'>here</a>";
    QTest::newRow("percent and digit stay") << "https://a.org/%20x%1" << "50%2" << "%3"
                                            << "<a href='https://a.org/%20x%1' title = '50%2' style='font-family:Microsoft YaHei;font-size:12pt;'>%3</a>";
    QTest::newRow("quotes and tags are text") << "https://a.org/'><script>" << "it's" << "<b>x</b>"
                                              << "<a href='https://a.org/&#39;&gt;&lt;script&gt;' title = 'it&#39;s' style='font-family:Microsoft YaHei;font-size:12pt;'>&lt;b&gt;x&lt;/b&gt;</a>";
}

void TestTextEditors::linkMarkupIsEscaped()
{
    QFETCH(QString, address);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, html);
    // anchorHtml is static and compared as an exact string, so fixed spacing such as "title = '"
    // and the style attribute must match character for character.
    QCOMPARE(RichTextEdit::anchorHtml(address, title, text), html);
}

void TestTextEditors::tableIsInserted()
{
    RichTextEdit editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTest::mouseClick(button(editor, "m_insertTableBtn"), Qt::LeftButton);
    // The slot is invoked by name through the meta-object, so it must stay callable that way with
    // two ints, rows first and columns second.
    QMetaObject::invokeMethod(&editor, "slotInsertTable", Q_ARG(int, 2), Q_ARG(int, 3));
    // Exactly one child frame, the table, is expected, with 2 rows, 3 columns and a width of 50
    // percent.
    const QList<QTextFrame*> frames = editor.textEdit()->document()->rootFrame()->childFrames();
    QCOMPARE(frames.size(), 1);
    auto* table = qobject_cast<QTextTable*>(frames.first());
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 3);
    QCOMPARE(table->format().width(), QTextLength(QTextLength::PercentageLength, 50));
}

void TestTextEditors::filesDroppedOnTheEditorAttach()
{
    RichTextEdit editor;
    QStringList got;
    connect(&editor, &RichTextEdit::sigAddAttachmentList, &editor, [&](QStringList& files) { got = files; });
    // A file list pasted into the inner edit must reach RichTextEdit's own sigAddAttachmentList,
    // and no text is inserted.
    QApplication::clipboard()->setMimeData(uriData({QUrl::fromLocalFile("/tmp/pic.png")}));
    editor.textEdit()->paste();
    QCOMPARE(got, QStringList{"/tmp/pic.png"});
    QVERIFY(editor.getPlainText().isEmpty());
}

void TestTextEditors::reducedBarHidesTheExtendedTools()
{
    RichTextEdit editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The editor is shown because isVisible needs shown parents. The first list must end up hidden
    // and the second must stay visible, and QVERIFY2 names the button that fails.
    editor.hideExtendedTools();
    for (const char* name : {"m_textBgColorBtn", "m_textStrikeOutBtn", "m_bulletListBtn", "m_formatMatchBtn", "m_undoBtn",
                             "m_insertTableBtn", "m_insertAnchorBtn"})
        QVERIFY2(!button(editor, name)->isVisible(), name);
    for (const char* name : {"m_textColorBtn", "m_textBoldBtn", "m_textItalicBtn", "m_textUnderlineBtn", "m_alignBtn",
                             "m_insertImageBtn"})
        QVERIFY2(button(editor, name)->isVisible(), name);
}

void TestTextEditors::undoButtonsFollowTheDocument()
{
    RichTextEdit editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QPushButton* undo = button(editor, "m_undoBtn");
    QPushButton* redo = button(editor, "m_redoBtn");
    // A fresh document has nothing to undo. Typing enables undo, undo empties the text and enables
    // redo, and redo brings "typed" back.
    QVERIFY(!undo->isEnabled());
    QTest::keyClicks(editor.textEdit(), "typed");
    QVERIFY(undo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    QVERIFY(editor.getPlainText().isEmpty());
    QVERIFY(redo->isEnabled());
    QTest::mouseClick(redo, Qt::LeftButton);
    QCOMPARE(editor.getPlainText(), QString("typed"));
}

QTEST_MAIN(TestTextEditors)
#include "tst_texteditors.moc"
