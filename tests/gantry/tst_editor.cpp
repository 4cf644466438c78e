/*
 * Exercises QWebViewEdit, the composer built on a QWebView, and the data: picture handling it
 * shares with the mail views. setContent does not count as an edit, while setHtml and insertHtml
 * do. Inserted markup is taken as text and markup, never run as script, and page scripts or event
 * handlers never change the page. Two table tests check the editor hands back exactly what a plain
 * QWebView would write for the same input, and that Copy puts a picture on the clipboard under its
 * data: address though the view holds it under x-mail-data:.
 */
#include "gantry/MailContentNetwork.h"
#include "gantry/MailWebSettings.h"
#include "gantry/QWebViewEdit.h"

#include <QClipboard>
#include <QMimeData>
#include <QWebFrame>
#include <QWebView>
#include <QtTest/QTest>

#include <memory>

class EditorTest : public QObject {
    Q_OBJECT
private slots:
    void contentRoundTrip()
    {
        QWebViewEdit edit;
        QVERIFY(edit.getContent().isEmpty());
        edit.setContent("<html><body><p>Hello there</p></body></html>");
        QVERIFY(edit.getContent().contains("Hello there"));
        QCOMPARE(edit.getPlainText().trimmed(), QString("Hello there"));
        // Loading through setContent leaves the modified flag clear; setHtml sets it.
        QVERIFY(!edit.isModify());
        edit.setHtml("<p>changed</p>");
        QVERIFY(edit.isModify());
        edit.setModify(false);
        QVERIFY(!edit.isModify());
        edit.setSignHtml();
        // After setSignHtml() the editor's content reads back empty.
        QVERIFY(edit.getContent().isEmpty());
    }

    void insertGoesAfterTheContentWithoutACaret()
    {
        QWebViewEdit edit;
        edit.setContent("<html><body><p>body text</p></body></html>");
        // With no caret placed, the insert goes after the existing text, as the order of the two
        // strings in the plain text shows.
        edit.insertHtml("<div id=\"quote\">quoted <b>mail</b></div>");
        const QString text = edit.getPlainText();
        QVERIFY2(text.indexOf("body text") >= 0 && text.indexOf("quoted") > text.indexOf("body text"), qPrintable(text));
        QVERIFY(edit.getContent().contains("<b>mail</b>"));
        QVERIFY(edit.isModify());
    }

    void insertedTextIsTakenLiterally()
    {
        QWebViewEdit edit;
        // The quotes and backslash come through unchanged, and the quote-closing piece in the
        // second paragraph does not run as script, as the empty title shows.
        edit.insertHtml("<p>it's \"quoted\" \\ back</p><p>');document.title='ran';('</p>");
        QVERIFY(edit.getPlainText().contains("it's \"quoted\" \\ back"));
        QVERIFY(edit.getWebView()->title().isEmpty());
    }

    void pageScriptsNeverRun()
    {
        QWebViewEdit edit;
        edit.setContent("<html><head><title></title></head><body><p>x</p><script>document.title='ran'</script>"
                        "<img src=\"no-such.png\" onerror=\"document.title='ran'\"></body></html>");
        edit.insertHtml("<img src=\"missing.png\" onerror=\"document.title='ran'\">");
        // The wait gives the failed image loads time to fire onerror before the title is read.
        QTest::qWait(200);
        QVERIFY(edit.getWebView()->title().isEmpty());
    }

    void defaultFontStylesTheBodyWithoutCountingAsAnEdit()
    {
        QWebViewEdit edit;
        edit.setContent("<p>x</p>");
        edit.setDefaultFont("Serif", 14, QColor("#112233"));
        // slotSetDefaultFont applies the font set just before; its size appears in the HTML as
        // 14pt, yet isModify stays false.
        edit.slotSetDefaultFont();
        const QString html = edit.getContent();
        QVERIFY2(html.contains("14pt"), qPrintable(html));
        QVERIFY(!edit.isModify());
    }

    // The editor bounds its data: pictures as the reader does, yet hands out the HTML a view would write back
    // of what it was given, byte for byte: the same pictures under data:, nothing of the bound left.
    void handsOutTheHtmlItWasGiven_data()
    {
        QTest::addColumn<QString>("html");
        const QString png = QStringLiteral(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
        // The rows vary what the bound must undo: quoted and unquoted upper-case attributes,
        // doctype and comments, style url() and srcset, text naming both schemes, a page with its
        // own policy, and a page with no head.
        QTest::newRow("picture") << "<html><head><meta  charset=utf-8></head><body><p>Look</p><img src=\"data:image/png;base64,"
                                        + png + "\"></body></html>";
        QTest::newRow("doctype, line ends, comment")
            << "<!DOCTYPE html>\n<!-- first -->\n<html>\n<head>\n<title>t</title>\n</head>\n<body>\n<IMG SRC=DATA:IMAGE/PNG;base64,"
                   + png + ">\n</body>\n</html>\n";
        QTest::newRow("style sheet and srcset")
            << "<style>p{background:url( 'data:image/png;base64," + png + "')}</style><p>x</p><img srcset=\"data:image/png;base64,"
                   + png + " 1x, data:image/png;base64," + png + " 2x\">";
        QTest::newRow("the text names both schemes")
            << QStringLiteral("<p>src=\"data:image/png;base64,AA\" and src=\"x-mail-data:image/png;base64,AA\"</p>"
                              "<p title=\"x-mail-data:image/png\">url(x-mail-data:image/png;base64,B)</p>");
        QTest::newRow("a policy of its own")
            << QStringLiteral("<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"img-src cid:\"></head>"
                              "<body><p>x</p></body></html>");
        QTest::newRow("no head, a font") << QStringLiteral("<p>x</p><style>@font-face{src:url(data:font/woff;base64,AA)}</style>");
    }
    void handsOutTheHtmlItWasGiven()
    {
        QFETCH(QString, html);
        // What a view without the bound writes back.
        QWebView plain;
        plain.setHtml(html);
        // Comparing against a plain view's serialisation, rather than the input string, allows for
        // WebKit's own rewriting while still requiring the bound to leave no trace.
        const QString expected = plain.page()->mainFrame()->toHtml();
        QWebViewEdit edit;
        edit.setContent(html);
        QCOMPARE(edit.getContent(), expected);
    }

    // A mail's data: picture copied out of the composer or a mail view (a page with the reader's guard), by the
    // page's Copy action or by Ctrl+C: another program gets the picture's address as the mail has it.
    void copiedPicturesLeaveAsTheMailHadThem_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::addColumn<bool>("keys");
        QTest::newRow("composer, Copy") << true << false;
        QTest::newRow("composer, Ctrl+C") << true << true;
        QTest::newRow("mail view, Copy") << false << false;
        QTest::newRow("mail view, Ctrl+C") << false << true;
    }
    void copiedPicturesLeaveAsTheMailHadThem()
    {
        QFETCH(bool, editor);
        QFETCH(bool, keys);
        const QString picture = QStringLiteral(
            "data:image/png;base64,"
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
        const QString html = "<html><body><p>Look at this</p><img src=\"" + picture + "\"><p>and this</p></body></html>";
        std::unique_ptr<QWidget> window;
        QWebView* view = nullptr;
        if (editor) {
            auto* edit = new QWebViewEdit;
            edit->setContent(html);
            view = edit->getWebView();
            window.reset(edit);
        } else {
            view = new QWebView;
            // The mail view gets the guard and the bounded HTML, so its picture sits under
            // x-mail-data: just as the editor's does.
            MailWebSettings::guardPage(view->page(), false);
            view->setHtml(MailContentNetwork::withDataPicturesBounded(html));
            window.reset(view);
        }
        // Cleared first so the retrying check cannot pass on HTML left by an earlier row.
        QGuiApplication::clipboard()->clear();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        view->setFocus();
        // Focus and SelectAll give both Copy and Ctrl+C a selection that takes in the picture.
        view->triggerPageAction(QWebPage::SelectAll);
        QVERIFY(view->page()->mainFrame()->toHtml().contains("x-mail-data:"));   // the view's own name for it
        if (keys)
            QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        else
            view->triggerPageAction(QWebPage::Copy);
        const auto copied = []() {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data ? data->html() : QString();
        };
        // QTRY_VERIFY2 retries while the clipboard fills; the copied HTML must hold the mail's
        // data: address and no x-mail- prefix.
        QTRY_VERIFY2(copied().contains("src=\"" + picture + "\"") && !copied().contains("x-mail-"), qPrintable(copied()));
        QVERIFY(QGuiApplication::clipboard()->mimeData()->text().contains("Look at this"));
    }

    void findHighlights()
    {
        QWebViewEdit edit;
        edit.setContent("<p>secret word here</p>");
        // findText returns true when the text is found and false when it is absent.
        QVERIFY(edit.findText("secret", QWebPage::HighlightAllOccurrences));
        QVERIFY(!edit.findText("absent"));
    }
};

QTEST_MAIN(EditorTest)
#include "tst_editor.moc"
