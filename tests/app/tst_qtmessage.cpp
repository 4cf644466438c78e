// Qt's messages in the main log: the line format, debug dropped, missing context names.
#include "QtMessageLog.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestQtMessage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void format_data();
    void format();
    void routedIntoMainLog();

private:
    QByteArray mainLog() const;
    QTemporaryDir m_home;
};

void TestQtMessage::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("ZEDO_HOME", QFile::encodeName(m_home.path()));
    ResetDataRootForTests();
    std::string error;
    QCOMPARE(LogInit::InitLog(error), 0);
}

void TestQtMessage::cleanupTestCase()
{
    qInstallMessageHandler(nullptr);
}

QByteArray TestQtMessage::mainLog() const
{
    QFile f(m_home.filePath(QStringLiteral("log/main.log")));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void TestQtMessage::format_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("full context") << QByteArray("main.cpp") << 82 << QByteArray("int main(int, char**)") << "main Thread ID: 0x1"
                                  << QByteArray("main Thread ID: 0x1 (main.cpp:82, int main(int, char**))\n");
    QTest::newRow("no file") << QByteArray() << 0 << QByteArray("f()") << "m" << QByteArray("m (:0, f())\n");
    QTest::newRow("no function") << QByteArray("a.cpp") << 7 << QByteArray() << "m" << QByteArray("m (a.cpp:7, )\n");
    QTest::newRow("nothing at all") << QByteArray() << 0 << QByteArray() << "" << QByteArray(" (:0, )\n");
    QTest::newRow("percent signs stay text") << QByteArray("a.cpp") << 1 << QByteArray("g") << "100% %s %n"
                                             << QByteArray("100% %s %n (a.cpp:1, g)\n");
}

void TestQtMessage::format()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QByteArray, function);
    QFETCH(QString, message);
    QFETCH(QByteArray, expected);
    const QMessageLogContext context(file.isNull() ? nullptr : file.constData(), line,
                                     function.isNull() ? nullptr : function.constData(), "default");
    QCOMPARE(formatQtMessage(context, message), expected);
}

void TestQtMessage::routedIntoMainLog()
{
    qInstallMessageHandler(qtMessageToLog);
    qDebug() << "debug-line-that-must-not-appear";
    const int warnLine = __LINE__ + 1;
    qWarning("warning-line %d%%", 42);
    qCritical() << "critical-line";
    const QMessageLogContext bare(nullptr, 0, nullptr, nullptr);
    qtMessageToLog(QtWarningMsg, bare, QStringLiteral("bare-context-line %s"));
    qInstallMessageHandler(nullptr);

    const QByteArray log = mainLog();
    QVERIFY2(!log.contains("debug-line-that-must-not-appear"), log.constData());
    const QByteArray expectedWarning = "WARN mainlog: warning-line 42% (" + QByteArray(__FILE__) + ':'
        + QByteArray::number(warnLine) + ", void TestQtMessage::routedIntoMainLog())";
    QVERIFY2(log.contains(expectedWarning), log.constData());
    QVERIFY2(log.contains("CRIT mainlog: critical-line ("), log.constData());
    QVERIFY2(log.contains("WARN mainlog: bare-context-line %s (:0, )"), log.constData());
    // One line a message: no blank line after each.
    QVERIFY2(!log.contains("\n\n"), log.constData());
}

QTEST_GUILESS_MAIN(TestQtMessage)
#include "tst_qtmessage.moc"
