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
