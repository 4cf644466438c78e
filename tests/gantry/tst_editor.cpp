#include "gantry/QWebViewEdit.h"

#include <QWebFrame>
#include <QWebView>
#include <QtTest/QTest>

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
        QVERIFY(!edit.isModify());
        edit.setHtml("<p>changed</p>");
        QVERIFY(edit.isModify());
        edit.setModify(false);
        QVERIFY(!edit.isModify());
        edit.setSignHtml();
        QVERIFY(edit.getContent().isEmpty());
    }

    void insertGoesAfterTheContentWithoutACaret()
    {
        QWebViewEdit edit;
        edit.setContent("<html><body><p>body text</p></body></html>");
        edit.insertHtml("<div id=\"quote\">quoted <b>mail</b></div>");
        const QString text = edit.getPlainText();
        QVERIFY2(text.indexOf("body text") >= 0 && text.indexOf("quoted") > text.indexOf("body text"), qPrintable(text));
        QVERIFY(edit.getContent().contains("<b>mail</b>"));
        QVERIFY(edit.isModify());
    }

    void insertedTextIsTakenLiterally()
    {
        QWebViewEdit edit;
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
        QTest::qWait(200);
        QVERIFY(edit.getWebView()->title().isEmpty());
    }

    void defaultFontStylesTheBodyWithoutCountingAsAnEdit()
    {
        QWebViewEdit edit;
        edit.setContent("<p>x</p>");
        edit.setDefaultFont("Serif", 14, QColor("#112233"));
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
        const QString expected = plain.page()->mainFrame()->toHtml();
        QWebViewEdit edit;
        edit.setContent(html);
        QCOMPARE(edit.getContent(), expected);
    }

    void findHighlights()
    {
        QWebViewEdit edit;
        edit.setContent("<p>secret word here</p>");
        QVERIFY(edit.findText("secret", QWebPage::HighlightAllOccurrences));
        QVERIFY(!edit.findText("absent"));
    }
};

QTEST_MAIN(EditorTest)
#include "tst_editor.moc"
