// The shipped program: the test hooks (a crash, the start-up report) are compiled into the test build only,
// never into Zedo.
#include <QFile>
#include <QtTest>

class TestNoHooks : public QObject {
    Q_OBJECT
private slots:
    void shippedProgramHasNoCrashHook()
    {
        QFile program(QStringLiteral(ZEDO_BINARY));
        QVERIFY(program.open(QIODevice::ReadOnly));
        const QByteArray bytes = program.readAll();
        QVERIFY(bytes.size() > 1000);
        QVERIFY(!bytes.contains("ZEDO_TEST_CRASH"));
        QVERIFY(!bytes.contains("ZEDO_TEST_READY"));
    }
};

QTEST_GUILESS_MAIN(TestNoHooks)
#include "tst_nohooks.moc"
