// The typed adapter between the engine's bus and the window, on its own (no window, no engine): each
// event raised on a worker thread becomes the signal of its kind with the payload read as the event
// defines it, and queued receivers get the copies on the adapter's thread.
#include "../shared/BusPayloadMaker.h"
#include "EngineEventBridge.h"

#include <QSignalSpy>
#include <QtTest>
#include <cstdint>
#include <thread>

namespace {

using Payload = EngineTest::BusPayloadMaker;
using Bridge = EngineEventBridge;

} // namespace

class TestEventBridge : public QObject {
    Q_OBJECT
private slots:
    void typedSignals_data();
    void typedSignals();
    void queuedCopiesReachTheAdaptersThread();
};

void TestEventBridge::typedSignals_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("signal");        // the typed signal, "" when none of its own
    QTest::addColumn<QVariantList>("args");     // its arguments, with their types
    QTest::addColumn<bool>("notice");           // the window's account and reader handling follows
    QTest::addColumn<int>("code");              // errorCode of that record

    const QVariantList none;
    // An import's texts are strings on the channel the window listens to, not an int.
    QTest::newRow("import progress") << int(EV_IMPORT_PROGRESS) << "str:3/10" << "importProgress(QString)"
                                     << QVariantList{QStringLiteral("3/10")} << true << 0;
    QTest::newRow("import finished") << int(EV_IMPORT_FINISHED) << "str:9/10" << "importFinished(QString)"
                                     << QVariantList{QStringLiteral("9/10")} << true << 0;
    QTest::newRow("import progress without text") << int(EV_IMPORT_PROGRESS) << "none" << "" << none << false << 0;
    // The copy already on a portable drive could not be moved aside: the pointer's value is the reason.
    QTest::newRow("drive backup failed") << int(EV_UDISK_BACKUP_FAILED) << "ptr:1" << "" << none << true << 1;
    // A named event brings its number when its payload is one; a record or a progress is not read as one.
    QTest::newRow("mail queued") << int(EV_MAIL_QUEUED) << "int:12" << "" << none << true << 12;
    QTest::newRow("login result is a record") << int(EV_LOGIN_RESULT) << "login:9,3,x" << "" << none << true << 0;
    QTest::newRow("unnamed event with an int") << 99 << "int:7" << "" << none << true << 7;
    QTest::newRow("unnamed event without data") << 99 << "none" << "" << none << false << 0;
    QTest::newRow("online") << int(EV_NETWORK_STATE) << "bool:1" << "netNotice(EngineEventBridge::NetNotice)"
                            << QVariantList{QVariant::fromValue(Bridge::NetNotice::NetworkBack)} << true << 0;
    QTest::newRow("offline") << int(EV_NETWORK_STATE) << "bool:0" << "netNotice(EngineEventBridge::NetNotice)"
                             << QVariantList{QVariant::fromValue(Bridge::NetNotice::NetworkLost)} << true << 0;
    QTest::newRow("capacity full") << int(EV_CAPACITY_FULL) << "none" << "netNotice(EngineEventBridge::NetNotice)"
                                   << QVariantList{QVariant::fromValue(Bridge::NetNotice::CapacityFull)} << true << 0;
    QTest::newRow("offline send") << int(EV_OFFLINE_SEND) << "none" << "netNotice(EngineEventBridge::NetNotice)"
                                  << QVariantList{QVariant::fromValue(Bridge::NetNotice::OfflineSend)} << true << 0;
    QTest::newRow("async step 31") << int(EV_ASYNC_OP_STEP) << "str:x" << "asyncOperation(EngineEventBridge::AsyncStep,QString)"
                                   << QVariantList{QVariant::fromValue(Bridge::AsyncStep::Step), QStringLiteral("x")} << true << 0;
    QTest::newRow("critical result") << int(EV_OPT_RESULT_CRITICAL) << "str:bad"
                                     << "resultMessage(EngineEventBridge::ResultLevel,QString)"
                                     << QVariantList{QVariant::fromValue(Bridge::ResultLevel::Critical), QStringLiteral("bad")}
                                     << true << 0;
    QTest::newRow("archive stopped") << int(EV_ARCHIVE_STOPPED) << "ptr:5" << "archiveStopped(int)" << QVariantList{5}
                                     << true << 0;
    QTest::newRow("forced update") << int(EV_UPDATE_FORCED) << "version:fixes"
                                   << "updateOffered(EngineEventBridge::UpdateOffer,QString,QString)"
                                   << QVariantList{QVariant::fromValue(Bridge::UpdateOffer::Forced), QStringLiteral("2.7.0"),
                                                   QStringLiteral("fixes")}
                                   << true << 0;
    QTest::newRow("content ready") << int(EV_MAIL_CONTENT_READY) << "int:42" << "readerStep(EngineEventBridge::ReaderStep,int)"
                                   << QVariantList{QVariant::fromValue(Bridge::ReaderStep::ReloadText), 42} << true << 0;
}

void TestEventBridge::typedSignals()
{
    QFETCH(int, event);
    QFETCH(QString, payload);
    QFETCH(QString, signal);
    QFETCH(QVariantList, args);
    QFETCH(bool, notice);
    QFETCH(int, code);

    Bridge bridge;
    QSignalSpy notices(&bridge, &Bridge::notice);
    QScopedPointer<QSignalSpy> spy;
    if (!signal.isEmpty()) {
        spy.reset(new QSignalSpy(&bridge, qPrintable(QStringLiteral("2") + signal)));
        QVERIFY(spy->isValid());
    }
    Payload data;
    void* raw = data.make(payload);
    std::thread worker([&bridge, event, raw] { bridge.dispatch(event, raw); });
    worker.join();

    if (spy) {
        QCOMPARE(spy->count(), 1);
        QCOMPARE(spy->first().size(), args.size());
        for (int i = 0; i < args.size(); ++i) {
            QCOMPARE(spy->first().at(i).userType(), args.at(i).userType());
            QCOMPARE(spy->first().at(i), args.at(i));
        }
    }
    QCOMPARE(notices.count(), notice ? 1 : 0);
    if (notice) {
        QCOMPARE(notices.first().at(0).toInt(), event);
        QCOMPARE(qvariant_cast<LoginFailData>(notices.first().at(1)).errorCode, code);
    }
}

void TestEventBridge::queuedCopiesReachTheAdaptersThread()
{
    Bridge bridge;
    QStringList texts;
    QList<QThread*> threads;
    auto record = [&](const QString& text) {
        texts << text;
        threads << QThread::currentThread();
    };
    connect(&bridge, &Bridge::importProgress, this, record, Qt::QueuedConnection);
    connect(&bridge, &Bridge::importFinished, this, record, Qt::QueuedConnection);
    QList<Bridge::NetNotice> net;
    connect(&bridge, &Bridge::netNotice, this, [&](Bridge::NetNotice n) { net << n; }, Qt::QueuedConnection);
    std::thread worker([&bridge] {
        // The raiser's strings are gone when the receivers run: they get copies.
        QString progress = QStringLiteral("1/2");
        bridge.dispatch(EV_IMPORT_PROGRESS, &progress);
        progress = QStringLiteral("2/2");
        bridge.dispatch(EV_IMPORT_FINISHED, &progress);
        bool online = false;
        bridge.dispatch(EV_NETWORK_STATE, &online);
    });
    worker.join();
    QVERIFY(texts.isEmpty());
    QTRY_COMPARE(texts, (QStringList{QStringLiteral("1/2"), QStringLiteral("2/2")}));
    for (QThread* thread : threads)
        QCOMPARE(thread, bridge.thread());
    QTRY_COMPARE(net, QList<Bridge::NetNotice>{Bridge::NetNotice::NetworkLost});
}

QTEST_GUILESS_MAIN(TestEventBridge)
#include "tst_eventbridge.moc"
