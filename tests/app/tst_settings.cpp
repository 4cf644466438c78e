// Each reader's interpretation of a stored option, as a table: reader, stored text, what it means.
#include "SettingItems.h"
#include "SettingsReaders.h"

#include <QtTest>
#include <functional>

using namespace SettingsReaders;

namespace {
using Reader = std::function<QVariant(const QString&)>;

// Maps each reader's name, as the rows spell it, to a function that calls that reader on the
// stored text and wraps the result in a QVariant. This lets readers with different return types go
// through the same check in reader().
const QMap<QString, Reader>& readers()
{
    // The map is a function-local static, so it is built once, on the first call, and both lookups
    // in reader() use that same map.
    static const QMap<QString, Reader> map = {
        {"mainWindowQuitsOnClose", [](const QString& v) { return QVariant(mainWindowQuitsOnClose(v)); }},
        {"settingsDialogExitOnClose", [](const QString& v) { return QVariant(settingsDialogExitOnClose(v)); }},
        {"popupShowsNewMail", [](const QString& v) { return QVariant(popupShowsNewMail(v)); }},
        {"settingsDialogPopupRemind", [](const QString& v) { return QVariant(settingsDialogPopupRemind(v)); }},
        {"popupPlaysSound", [](const QString& v) { return QVariant(popupPlaysSound(v)); }},
        {"settingsDialogPlaySound", [](const QString& v) { return QVariant(settingsDialogPlaySound(v)); }},
        {"composerFontFamily", [](const QString& v) { return QVariant(composerFontFamily(v)); }},
        {"settingsDialogFontFamily", [](const QString& v) { return QVariant(settingsDialogFontFamily(v)); }},
        {"composerFontSize", [](const QString& v) { return QVariant(composerFontSize(v)); }},
        {"settingsDialogFontSize", [](const QString& v) { return QVariant(settingsDialogFontSize(v, "10.5")); }},
        {"composerFontColor", [](const QString& v) { return QVariant(composerFontColor(v)); }},
        {"settingsDialogFontColor", [](const QString& v) { return QVariant(settingsDialogFontColor(v)); }},
        {"composerAutoRefer", [](const QString& v) { return QVariant(composerAutoRefer(v)); }},
        {"settingsDialogAutoRefer", [](const QString& v) { return QVariant(settingsDialogAutoRefer(v)); }},
        {"composerUsesTranslatedPrefixes", [](const QString& v) { return QVariant(composerUsesTranslatedPrefixes(v)); }},
        {"settingsDialogChineseChecked", [](const QString& v) { return QVariant(settingsDialogChineseChecked(v)); }},
        {"composerAutoSaveDraft", [](const QString& v) { return QVariant(composerAutoSaveDraft(v)); }},
        {"settingsDialogAutoSaveDraft", [](const QString& v) { return QVariant(settingsDialogAutoSaveDraft(v)); }},
        {"composerAutoSaveIntervalMs", [](const QString& v) { return QVariant(composerAutoSaveIntervalMs(v)); }},
        {"settingsDialogAutoSaveMinutes", [](const QString& v) { return QVariant(settingsDialogAutoSaveMinutes(v)); }},
        {"composerUseSign", [](const QString& v) { return QVariant(composerUseSign(v)); }},
        {"settingsDialogUseSign", [](const QString& v) { return QVariant(settingsDialogUseSign(v)); }},
        {"composerMaxMailSize", [](const QString& v) {
             // The limit becomes text: the byte count, with "+writeback" appended when the reader
             // asks for the default to be stored back. An empty value gives 52428800 and the flag,
             // so the result is "52428800+writeback".
             const MailSizeLimit l = composerMaxMailSize(v);
             return QVariant(QString::number(l.bytes) + (l.writeBackDefault ? "+writeback" : ""));
         }},
        {"clientIsLocked", [](const QString& v) { return QVariant(clientIsLocked(v)); }},
        {"mailListPaneWidth", [](const QString& v) { return QVariant(mailListPaneWidth(v)); }},
        {"mailListPaneHeight", [](const QString& v) { return QVariant(mailListPaneHeight(v)); }},
        {"savedCurrentFolderId", [](const QString& v) {
             // The saved folder comes back as an optional. A present id is wrapped as its number
             // and an absent one as the text "none", so both cases compare as strings.
             const auto id = savedCurrentFolderId(v);
             return id ? QVariant(*id) : QVariant(QStringLiteral("none"));
         }},
        {"toolBarOnlyList", [](const QString& v) { return QVariant(toolBarOnlyList(v)); }},
        {"toolBarUpDownLayout", [](const QString& v) { return QVariant(toolBarUpDownLayout(v)); }},
        {"addressBookLayout", [](const QString& v) { return QVariant(addressBookLayout(v)); }},
        {"sendFailedMailWithoutAsking", [](const QString& v) { return QVariant(sendFailedMailWithoutAsking(v)); }},
        {"composerSkipsSendConfirmation", [](const QString& v) { return QVariant(composerSkipsSendConfirmation(v)); }},
    };
    return map;
}
}

// Each slot with a _data twin runs once per row of that twin's table. startupKeys and vocabulary
// check fixed cases directly.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void reader_data();
    void reader();
    void olderMailAsks_data();
    void olderMailAsks();
    void composerGeometry_data();
    void composerGeometry();
    void startupKeys();
    void vocabulary();
};

// Builds the table for reader(): the reader's name, the stored text and the expected result, held
// as a QVariant of whatever type is easiest to write (bool, int or text).
void TestSettings::reader_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QVariant>("expected");
    auto row = [](const char* reader, const QString& value, const QVariant& expected) {
        // Each row is named after its call, for example composerFontSize("14"), so a failing row
        // shows which reader got which text.
        QTest::addRow("%s(\"%s\")", reader, qPrintable(value)) << QString::fromLatin1(reader) << value << expected;
    };
    // Closing the main window: only "false" and blank hide to the tray; "0" quits.
    row("mainWindowQuitsOnClose", "", false);
    // Whitespace alone is expected to count as blank, so it also hides to the tray.
    row("mainWindowQuitsOnClose", "   ", false);
    row("mainWindowQuitsOnClose", "false", false);
    row("mainWindowQuitsOnClose", "true", true);
    row("mainWindowQuitsOnClose", "0", true);
    // For this reader only the lower-case "false" hides to the tray, so "FALSE" quits.
    row("mainWindowQuitsOnClose", "FALSE", true);
    row("settingsDialogExitOnClose", "", false);
    row("settingsDialogExitOnClose", "true", true);
    // The dialog's reader differs from the window's: "0" and "False" show the box unchecked here,
    // while mainWindowQuitsOnClose quits on both.
    row("settingsDialogExitOnClose", "0", false);
    row("settingsDialogExitOnClose", "False", false);
    // The popup is suppressed only by exactly "false"; the dialog shows "0" unchecked.
    row("popupShowsNewMail", "", true);
    row("popupShowsNewMail", "false", false);
    row("popupShowsNewMail", "0", true);
    row("popupShowsNewMail", "FALSE", true);
    row("settingsDialogPopupRemind", "", true);
    row("settingsDialogPopupRemind", "0", false);
    row("settingsDialogPopupRemind", "false", false);
    row("settingsDialogPopupRemind", "true", true);
    row("popupPlaysSound", "", true);
    row("popupPlaysSound", "false", false);
    row("popupPlaysSound", "0", true);
    row("settingsDialogPlaySound", "", true);
    row("settingsDialogPlaySound", "0", false);
    // Composer font defaults.
    row("composerFontFamily", "", "DejaVu Sans");
    row("composerFontFamily", "Noto Sans", "Noto Sans");
    row("settingsDialogFontFamily", "", "DejaVu Sans");
    row("composerFontSize", "", "12");
    row("composerFontSize", "14", "14");
    // settingsDialogFontSize takes its default as a second argument, and the lambda passes "10.5".
    // An empty value therefore gives "10.5", not composerFontSize's "12".
    row("settingsDialogFontSize", "", "10.5");
    row("settingsDialogFontSize", "16", "16");
    row("composerFontColor", "", "#000000");
    row("composerFontColor", "#ff0000", "#ff0000");
    row("settingsDialogFontColor", "", "#000000");
    // Quoting, auto-save and signature: empty is on; "0" and "false" in any case are off.
    row("composerAutoRefer", "", true);
    row("composerAutoRefer", "false", false);
    row("composerAutoRefer", "0", false);
    row("composerAutoRefer", "FALSE", false);
    // Only "0" and "false" turn the option off, so any other text, such as "yes", leaves it on.
    row("composerAutoRefer", "yes", true);
    row("settingsDialogAutoRefer", "", true);
    row("settingsDialogAutoRefer", "false", false);
    row("composerAutoSaveDraft", "", true);
    row("composerAutoSaveDraft", "false", false);
    row("settingsDialogAutoSaveDraft", "", true);
    row("composerUseSign", "", true);
    row("composerUseSign", "False", false);
    row("settingsDialogUseSign", "", true);
    row("settingsDialogUseSign", "0", false);
    // Reply prefixes: exactly "Chinese" translates them.
    row("composerUsesTranslatedPrefixes", "Chinese", true);
    row("composerUsesTranslatedPrefixes", "", false);
    row("composerUsesTranslatedPrefixes", "English", false);
    // The match is exact, case included, so "chinese" in lower case does not translate the
    // prefixes.
    row("composerUsesTranslatedPrefixes", "chinese", false);
    row("settingsDialogChineseChecked", "Chinese", true);
    row("settingsDialogChineseChecked", "", false);
    // Auto-save interval.
    row("composerAutoSaveIntervalMs", "", 300000);
    // The text is read as minutes: 10 × 60000 = 600000 ms. Empty gives 300000, which is 5 minutes,
    // and text that is not a number reads as 0.
    row("composerAutoSaveIntervalMs", "10", 600000);
    row("composerAutoSaveIntervalMs", "x", 0);
    // The dialog shows the same interval as minutes in text form, "5" when nothing is stored.
    row("settingsDialogAutoSaveMinutes", "", "5");
    row("settingsDialogAutoSaveMinutes", "3", "3");
    // Mail size limit: empty is 50 MB and asks for "50" to be stored; computed in 64 bits.
    row("composerMaxMailSize", "", "52428800+writeback");
    // 50 MB is 50 × 1024 × 1024 = 52428800 bytes. A stored "50" gives that value without asking
    // for a write back.
    row("composerMaxMailSize", "50", "52428800");
    // 4096 × 1048576 = 4294967296 = 2^32, one past the largest 32-bit unsigned value, so this row
    // only passes if the product is formed in 64 bits.
    row("composerMaxMailSize", "4096", "4294967296");
    // Text that is not a number reads as 0 bytes, and unlike the empty row it does not ask for a
    // write back.
    row("composerMaxMailSize", "abc", "0");
    // Client lock.
    row("clientIsLocked", "", false);
    row("clientIsLocked", "false", false);
    row("clientIsLocked", "true", true);
    // Only "" and "false" leave the client unlocked, so "0" locks it.
    row("clientIsLocked", "0", true);
    // Pane sizes: 0 and empty take the defaults.
    row("mailListPaneWidth", "", 284);
    row("mailListPaneWidth", "0", 284);
    row("mailListPaneWidth", "300", 300);
    // Text that is not a number falls back to the default of 284, just as 0 and empty do.
    row("mailListPaneWidth", "abc", 284);
    row("mailListPaneHeight", "", 220);
    row("mailListPaneHeight", "250", 250);
    // Saved folder: empty means none; anything else is read as a number.
    row("savedCurrentFolderId", "", "none");
    row("savedCurrentFolderId", "17", 17);
    // Layout buttons and the address-book layout.
    row("toolBarOnlyList", "false", true);
    row("toolBarOnlyList", "", false);
    row("toolBarOnlyList", "0", false);
    row("toolBarUpDownLayout", "", false);
    row("toolBarUpDownLayout", "false", false);
    row("toolBarUpDownLayout", "true", true);
    // The up-down layout is off only for "" and "false", so "0" turns it on.
    row("toolBarUpDownLayout", "0", true);
    row("addressBookLayout", "", false);
    row("addressBookLayout", "false", false);
    row("addressBookLayout", "true", true);
    // "NoRemind": any non-zero number counts as checked.
    row("sendFailedMailWithoutAsking", "", false);
    row("sendFailedMailWithoutAsking", "0", false);
    row("sendFailedMailWithoutAsking", "1", true);
    row("sendFailedMailWithoutAsking", "2", true);
    // "NoRemindAgain": read as a QVariant bool.
    row("composerSkipsSendConfirmation", "", false);
    row("composerSkipsSendConfirmation", "0", false);
    row("composerSkipsSendConfirmation", "FALSE", false);
    row("composerSkipsSendConfirmation", "true", true);
}

// Looks the reader up by name, calls it on the stored text and compares both results through
// toString(). That way an int 17 or a bool false matches an expected value written as a number, a
// bool or text.
void TestSettings::reader()
{
    QFETCH(QString, reader);
    QFETCH(QString, value);
    QFETCH(QVariant, expected);
    // Checking first makes a misspelt name fail with that name as the message. Otherwise value()
    // would return an empty std::function, and calling it throws std::bad_function_call.
    QVERIFY2(readers().contains(reader), qPrintable(reader));
    const QVariant actual = readers().value(reader)(value);
    QCOMPARE(actual.toString(), expected.toString());
}

// The asks column holds true only when more mails wait than the threshold allows. "49" asks with
// 50 waiting, while "50" does not, and both empty and non-numeric thresholds count as 0.
void TestSettings::olderMailAsks_data()
{
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<bool>("asks");
    QTest::newRow("fresh install, one waits") << "" << 1 << true;
    QTest::newRow("fresh install, none waits") << "" << 0 << false;
    QTest::newRow("threshold above waiting") << "100" << 50 << false;
    QTest::newRow("threshold equals waiting") << "50" << 50 << false;
    QTest::newRow("threshold below waiting") << "49" << 50 << true;
    QTest::newRow("not a number counts as 0") << "many" << 1 << true;
}

void TestSettings::olderMailAsks()
{
    QFETCH(QString, threshold);
    QFETCH(int, waiting);
    QFETCH(bool, asks);
    QCOMPARE(olderMailAsksUser(threshold, waiting), asks);
}

// The stored text is "height;width;top;left", and empty parts are dropped. A null QRect in the
// table means the reader gave no rect, so the default placement applies.
void TestSettings::composerGeometry_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QRect>("expected");   // null: default placement
    QTest::newRow("height;width;top;left") << "600;800;100;50" << QRect(50, 100, 800, 600);
    QTest::newRow("empty parts dropped") << ";600;;800;100;50;" << QRect(50, 100, 800, 600);
    QTest::newRow("three parts") << "600;800;100" << QRect();
    QTest::newRow("five parts") << "600;800;100;50;1" << QRect();
    QTest::newRow("not a number") << "600;wide;100;50" << QRect();
    // A left of 1500 with a width of 800 reaches x 2299, past the 1920-wide screen given in
    // composerGeometry(), so the reader returns nothing.
    QTest::newRow("outside the screen") << "600;800;100;1500" << QRect();
    QTest::newRow("empty") << "" << QRect();
}

void TestSettings::composerGeometry()
{
    QFETCH(QString, value);
    QFETCH(QRect, expected);
    const auto rect = SettingsReaders::composerGeometry(value, QRect(0, 0, 1920, 1080));
    // value_or(QRect()) turns an absent result into the null rect the table uses for "no rect".
    QCOMPARE(rect.value_or(QRect()), expected);
    // Round trip: a rect that was read, written back with composerGeometryText and read again must
    // come out unchanged.
    if (rect)
        QCOMPARE(SettingsReaders::composerGeometry(composerGeometryText(*rect), QRect(0, 0, 1920, 1080)), rect);
}

// An invalid QVariant does not skip the update check, while a bool true or the text "true" does.
// The account list is joined with commas, and an empty list gives an empty string.
void TestSettings::startupKeys()
{
    QVERIFY(!startupSkipsUpdateCheck(QVariant()));
    QVERIFY(startupSkipsUpdateCheck(QVariant(true)));
    QVERIFY(startupSkipsUpdateCheck(QVariant(QStringLiteral("true"))));
    QVERIFY(!startupSkipsUpdateCheck(QVariant(QStringLiteral("false"))));
    QCOMPARE(acclistValue({QStringLiteral("a@x.cn"), QStringLiteral("b@y.cn")}), QStringLiteral("a@x.cn,b@y.cn"));
    QCOMPARE(acclistValue({}), QString());
}

void TestSettings::vocabulary()
{
    using namespace SettingItems;
    // Pins the numeric values of four SettingItems enumerators, so any reordering of that enum
    // fails here.
    QCOMPARE(int(SET_EXIT_ON_CLOSE), 2);
    QCOMPARE(int(SET_USE_SIGN), 20);
    QCOMPARE(int(SET_MAX_MAIL_SIZE), 27);
    QCOMPARE(int(SET_HISTORY_ASK_THRESHOLD), 28);
    // The program-wide key constants are spelled as their names.
    QCOMPARE(CONFIGFILE_MAIL_PREVIEW, QStringLiteral("CONFIGFILE_MAIL_PREVIEW"));
    QCOMPARE(ADDRESS_CONFIGFILE_MAILLISTVIEW, QStringLiteral("ADDRESS_CONFIGFILE_MAILLISTVIEW"));
    QCOMPARE(MailFolder_CURRENTINDEX, QStringLiteral("MailFolder_CURRENTINDEX"));
}

// The readers need no widgets, so a QCoreApplication-based test main is enough.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
