// What each bus event carries: every named event gives its payload as the one type it is raised with and
// refuses every other type, a null payload is refused before anything reads it, and the two events that
// carry their datum in the pointer's own value give it back.
#include "marrow/BusPayload.h"
#include "marrow/MarrowTypes.h"
#include "tessel/WorkInfo.h"

#include <QtTest>
#include <functional>
#include <type_traits>
#include <vector>

// Compile-time: a named event gives a pointer to its own payload type.
static_assert(std::is_same<decltype(busPayload<EV_LOGIN_RESULT>(nullptr)), const LoginFailData*>::value, "");
static_assert(std::is_same<decltype(busPayload<EV_MAIL_LIST_CHANGED>(nullptr)), const MailListChange*>::value, "");
static_assert(std::is_same<decltype(busPayload<EV_UDISK_DOWNLOAD_BYTES>(nullptr)), const unsigned long long*>::value, "");
static_assert(std::is_same<decltype(busPayload<EV_UPDATE_FORCED>(nullptr)), const VersionTexts*>::value, "");

namespace {

// One reader per payload type: what busPayloadAs gives for that type.
struct TypeReader {
    const char* name;
    std::function<const void*(int, const void*)> read;
};

template <class T>
TypeReader reader(const char* name)
{
    return {name, [](int event, const void* data) -> const void* { return busPayloadAs<T>(event, data); }};
}

const std::vector<TypeReader>& readers()
{
    static const std::vector<TypeReader> all = {
        reader<int>("int"),
        reader<bool>("bool"),
        reader<unsigned long long>("ull"),
        reader<QString>("QString"),
        reader<std::string>("std::string"),
        reader<MailListChange>("MailListChange"),
        reader<LoginFailData>("LoginFailData"),
        reader<NewMailData>("NewMailData"),
        reader<NewMailTipData>("NewMailTipData"),
        reader<HistoryReceiceFinishData>("HistoryReceiceFinishData"),
        reader<WorkEvent>("WorkEvent"),
        reader<SkyletDate>("SkyletDate"),
        reader<VersionTexts>("VersionTexts"),
        reader<CHECK_CAPACITY>("CHECK_CAPACITY"),
        reader<sUdiskDownLoadSpeed>("sUdiskDownLoadSpeed"),
        reader<UDiskMail::UDISK_INSTALL_PARAMS>("UDISK_INSTALL_PARAMS"),
    };
    return all;
}

} // namespace

class TestBusPayload : public QObject {
    Q_OBJECT
private slots:
    void eachEventGivesItsType_data();
    void eachEventGivesItsType();
    void pointerValues_data();
    void pointerValues();
    void numbersOfOtherNumberings();
};

void TestBusPayload::eachEventGivesItsType_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("type");   // "" when the event carries nothing to read

    const struct {
        EngineEvent_e event;
        const char* type;
    } rows[] = {
        {EV_MAIL_LIST_CHANGED, "MailListChange"},
        {EV_FOLDER_READY, "int"},
        {EV_UNREAD_CHANGED, ""},
        {EV_UDISK_CAPACITY, "CHECK_CAPACITY"},
        {EV_UDISK_COUNT_FAILED, ""},
        {EV_UDISK_INSTALL_FAILED, ""},
        {EV_UDISK_INSTALL_ABORTED, ""},
        {EV_UDISK_BACKUP_FAILED, ""},      // the pointer's value, not an address
        {EV_UDISK_REMOVED, ""},
        {EV_UDISK_INSTALL_PROGRESS, "UDISK_INSTALL_PARAMS"},
        {EV_UDISK_DOWNLOAD_SPEED, "sUdiskDownLoadSpeed"},
        {EV_UDISK_DOWNLOAD_FINISHED, "int"},
        {EV_UDISK_DOWNLOAD_BYTES, "ull"},
        {EV_UDISK_JUMP_DOWNLOAD, "int"},
        {EV_CAPACITY_FULL, ""},
        {EV_NETWORK_STATE, "bool"},
        {EV_MAIL_CHANGED, "int"},
        {EV_NEW_MAIL, "NewMailData"},
        {EV_READERS_UPDATE_HEADER, ""},
        {EV_IMPORT_PROGRESS, "QString"},
        {EV_IMPORT_FINISHED, "QString"},
        {EV_MAIL_CONTENT_READY, "int"},
        {EV_MAIL_REFRESH, "int"},
        {EV_ASYNC_OP_BEGIN, "QString"},
        {EV_ASYNC_OP_TEXT, "QString"},
        {EV_ASYNC_OP_END, "QString"},
        {EV_ASYNC_OP_RESULT, "QString"},
        {EV_ASYNC_OP_STEP, "QString"},
        {EV_ASYNC_OP_UNSTOPPABLE, "QString"},
        {EV_ARCHIVE_STOPPED, ""},          // the pointer's value, not an address
        {EV_LOGIN_FAILED, "LoginFailData"},
        {EV_LOGIN_RESULT, "LoginFailData"},
        {EV_NETWORK_TYPE, "int"},
        {EV_OFFLINE_SEND, ""},
        {EV_ACCOUNT_MESSAGE, "LoginFailData"},
        {EV_WORK_CHANGED, "WorkEvent"},
        {EV_OPT_RESULT_CRITICAL, "QString"},
        {EV_OPT_RESULT_WARNING, "QString"},
        {EV_OPT_RESULT_INFO, "QString"},
        {EV_ACCOUNT_ERROR, "LoginFailData"},
        {EV_FOLDER_TREE_CHANGED, ""},
        {EV_CONTACTS_CHANGED, ""},
        {EV_LABELS_CHANGED, ""},
        {EV_MAIL_QUEUED, "int"},
        {EV_READER_MESSAGE, "LoginFailData"},
        {EV_HISTORY_RECV_FINISHED, "HistoryReceiceFinishData"},
        {EV_UPDATE_DOWNLOADED, ""},
        {EV_UPDATE_TIPS, "VersionTexts"},
        {EV_UPDATE_RECOMMEND, "VersionTexts"},
        {EV_UPDATE_FORCED, "VersionTexts"},
        {EV_MAILBOX_SIZE, "QString"},
        {EV_SKYLET_ICON, "SkyletDate"},
        {EV_SKYLET_BUBBLE, "SkyletDate"},
        {EV_NEW_MAIL_TIP, "NewMailTipData"},
        {EV_OPEN_URL, "std::string"},
        {EV_TOOLBAR_UPDATE, ""},
        {EV_ERROR_TIP, "NewMailTipData"},
        {EV_ACCOUNT_CHECKED, "LoginFailData"},
        {EV_CERTIFICATE_REFUSED, "LoginFailData"},
    };
    for (const auto& row : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(int(row.event)).arg(QLatin1String(row.type))))
            << int(row.event) << QString::fromLatin1(row.type);
    // Numbers the engine does not name carry nothing it could read.
    QTest::newRow("0 unnamed") << 0 << QString();
    QTest::newRow("99 unnamed") << 99 << QString();
}

void TestBusPayload::eachEventGivesItsType()
{
    QFETCH(int, event);
    QFETCH(QString, type);

    alignas(16) unsigned char storage[256] = {};   // an address only: nothing is read from it
    const void* data = storage;
    QCOMPARE(BusPayload::isNamedEvent(event), event != 0 && event != 99);
    for (const TypeReader& r : readers()) {
        const bool expected = type == QLatin1String(r.name);
        QVERIFY2((r.read(event, data) == data) == expected,
                 qPrintable(QStringLiteral("read as %1").arg(QLatin1String(r.name))));
        // A null payload is refused by every type, also the event's own.
        QVERIFY(r.read(event, nullptr) == nullptr);
    }
}

void TestBusPayload::pointerValues_data()
{
    QTest::addColumn<quintptr>("value");
    QTest::newRow("zero") << quintptr(0);
    QTest::newRow("backup failed") << quintptr(UDISK_BACKUP_FAILED);
    QTest::newRow("large account id") << quintptr(2147483647);
}

void TestBusPayload::pointerValues()
{
    QFETCH(quintptr, value);
    const void* data = reinterpret_cast<const void*>(value);
    QCOMPARE(quintptr(busPointerValue<EV_ARCHIVE_STOPPED>(data)), value);
    QCOMPARE(quintptr(busPointerValue<EV_UDISK_BACKUP_FAILED>(data)), value);
    // Such a pointer is never an address of an int to read.
    QVERIFY(!busPayloadAs<int>(EV_ARCHIVE_STOPPED, data));
    QVERIFY(!busUnnamedNumber(EV_ARCHIVE_STOPPED, data));
}

void TestBusPayload::numbersOfOtherNumberings()
{
    int number = 7;
    // A number the engine does not name brings an int; the engine's own events bring their own types.
    QCOMPARE(busUnnamedNumber(99, &number), &number);
    QVERIFY(!busUnnamedNumber(99, nullptr));
    QVERIFY(!busUnnamedNumber(EV_LOGIN_RESULT, &number));
    QVERIFY(!busUnnamedNumber(EV_MAIL_CHANGED, &number));
}

QTEST_GUILESS_MAIN(TestBusPayload)
#include "tst_buspayload.moc"
