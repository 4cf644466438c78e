// Translations packed into the program, and the style without focus frames.
#include "MyProxyStyle.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <QTranslator>
#include <QtTest>

class TestLook : public QObject {
    Q_OBJECT
private slots:
    void programTranslationIsPacked();
    void qtTranslationWhenAvailable();
    void noFocusFrames();
};

void TestLook::programTranslationIsPacked()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/rs/zh_CN.qm")));
    QCOMPARE(translator.translate("MainWindow", "Receive mail fail"), QString::fromUtf8("收信失败"));
}

void TestLook::qtTranslationWhenAvailable()
{
    QTranslator translator;
    if (!QFile::exists(QStringLiteral(":/rs/qt_zh_CN.qm")))
        QSKIP("Qt's own Chinese translation is not installed on this machine");
    QVERIFY(translator.load(QStringLiteral(":/rs/qt_zh_CN.qm")));
    QVERIFY(!translator.isEmpty());
}

void TestLook::noFocusFrames()
{
    auto paint = [](QStyle* style, QStyle::PrimitiveElement element) {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionFocusRect option;
        option.rect = QRect(2, 2, 36, 16);
        option.state = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange | QStyle::State_Enabled;
        option.palette = QApplication::palette();
        style->drawPrimitive(element, &option, &painter);
        painter.end();
        return image;
    };
    QImage blank(40, 20, QImage::Format_ARGB32);
    blank.fill(Qt::white);

    MyProxyStyle* mine = new MyProxyStyle;   // takes over the default style of the application
    QStyle* plain = QStyleFactory::create(QStringLiteral("Fusion"));
    QVERIFY(plain);
    QVERIFY2(paint(plain, QStyle::PE_FrameFocusRect) != blank, "the plain style draws a focus frame");
    QCOMPARE(paint(mine, QStyle::PE_FrameFocusRect), blank);
    // Every other element is still drawn.
    QVERIFY(paint(mine, QStyle::PE_FrameLineEdit) != blank);
    delete plain;
    delete mine;
}

QTEST_MAIN(TestLook)
#include "tst_look.moc"
