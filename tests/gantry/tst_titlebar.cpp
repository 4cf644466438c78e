// The page tabs of the main window's title bar: the current tab's label is drawn bold by the style sheet,
// and no tab's label, current or not, is cut at its edges, in English and in Chinese.
#include "gantry/TitleBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRegularExpression>
#include <QFile>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

namespace {
QString sourceText(const QString& relative)
{
    QFile f(qEnvironmentVariable("ZEDO_SOURCE_DIR") + QLatin1Char('/') + relative);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Light label pixels in the outermost columns of a tab, above its underline: the label runs into the edge.
int inkAtEdges(QWidget* tab)
{
    const QImage image = tab->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const int w = image.width();
    const int h = int((tab->height() - 4) * ratio);
    int ink = 0;
    for (int y = 0; y < h; ++y)
        for (int x : {0, 1, w - 2, w - 1})
            if (qGray(image.pixel(x, y)) > 200)
                ++ink;
    return ink;
}
}

class tst_TitleBar : public QObject
{
    Q_OBJECT

private slots:
    void currentTabLabelIsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QString();
        QTest::newRow("Chinese") << QStringLiteral("zh_CN");
    }

    void currentTabLabelIsWhole()
    {
        QFETCH(QString, language);
        QTranslator translator;
        if (!language.isEmpty()) {
            QVERIFY(translator.load(QStringLiteral(":/rs/%1.qm").arg(language)));
            QCoreApplication::installTranslator(&translator);
        }
        const QString common = sourceText(QStringLiteral("platform/gantry/qss/common.qss"));
        const QString sheet = sourceText(QStringLiteral("rs/qss/mainwindow.qss"));
        QVERIFY(!common.isEmpty() && !sheet.isEmpty());
        qApp->setStyleSheet(common);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bar = new TitleBar(&window, TitleBarLogo | TitleBarStartTab | TitleBarFolderTab | TitleBarViewTab
                                              | TitleBarSettingTab | TitleBarClose, 10);
        bar->setObjectName(QStringLiteral("m_titleBar"));
        layout->addWidget(bar);
        layout->addStretch();
        window.setStyleSheet(sheet);
        window.resize(900, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<QAbstractButton*> tabs = bar->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("Tab$")));
        QCOMPARE(tabs.size(), 4);
        for (QAbstractButton* current : tabs) {
            QTest::mouseClick(current, Qt::LeftButton);
            QVERIFY(current->isChecked());
            for (QAbstractButton* tab : tabs)
                QVERIFY2(inkAtEdges(tab) == 0, qPrintable(QStringLiteral("\"%1\" is cut (current: \"%2\")")
                                                              .arg(tab->text(), current->text())));
        }
        QCoreApplication::removeTranslator(&translator);
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(tst_TitleBar)
#include "tst_titlebar.moc"
