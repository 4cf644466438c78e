// Search keys marked in a shown mail body, and old marks gone when the keys change.
#include "BodyHighlight.h"
#include "SafeMailPage.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWebFrame>
#include <QWebView>

class tst_Highlight : public QObject
{
    Q_OBJECT

private slots:
    void keysAreMarked();

private:
    static QImage shot(QWebPage* page)
    {
        QImage image(page->viewportSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        page->mainFrame()->render(&p);
        return image;
    }
};

void tst_Highlight::keysAreMarked()
{
    QWebView view;
    view.setPage(new SafeMailPage(false, &view));
    view.resize(500, 200);
    view.page()->setViewportSize(QSize(500, 200));
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.setHtml(QStringLiteral("<html><body><p>Meeting notes: the notes of the meeting.</p>"
                                "<p>Budget &lt;draft&gt; attached.</p></body></html>"));
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));

    const QImage plain = shot(view.page());
    QCOMPARE(highlightBodyKeys(view.page(), {QStringLiteral("notes"), QStringLiteral("absent"), QString()}), 1);
    const QImage marked = shot(view.page());
    QVERIFY(marked != plain);

    // Keys matching the text as shown (entities decoded), in any letter case.
    QCOMPARE(highlightBodyKeys(view.page(), {QStringLiteral("<DRAFT>")}), 1);
    const QImage other = shot(view.page());
    QVERIFY(other != marked);

    // No keys: every earlier mark is gone.
    QCOMPARE(highlightBodyKeys(view.page(), {}), 0);
    QCOMPARE(shot(view.page()), plain);
    QCOMPARE(highlightBodyKeys(nullptr, {QStringLiteral("x")}), 0);
}

QTEST_MAIN(tst_Highlight)
#include "tst_highlight.moc"
