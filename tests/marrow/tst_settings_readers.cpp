// The one reading of every stored setting: the rule over the stored text as a table, and the readers over
// the real store of a fresh data root (what a new installation does, and what a written value changes).
#include "MarrowTestEnv.h"
#include "marrow/CConfigMgr.h"
#include "marrow/SettingsReaders.h"
#include "tessel/Singleton.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>
#include <functional>

using namespace SettingsReaders;

namespace {
using Rule = std::function<QVariant(const QString&)>;

// A line of C++ without its "//" comment (a "//" inside a string literal stays).
QString codeOf(const QString& line)
{
    bool inString = false;
    // The loop stops one character short because a comment needs two characters; a lone '/' at the
    // end can never start one.
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QChar c = line.at(i);
        // A backslash inside a string skips the next character, so an escaped quote does not end
        // the string: in "a\"//b" the slashes stay in the code.
        if (c == QLatin1Char('\\') && inString) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"'))
            inString = !inString;
        else if (!inString && c == QLatin1Char('/') && line.at(i + 1) == QLatin1Char('/'))
            return line.left(i);
    }
    // With no comment outside a string, the whole line comes back unchanged.
    return line;
}

// Every source file of the product: the tree without tests, benchmarks, fuzz targets and build folders.
QStringList productSources(const QString& root)
{
    QStringList files;
    // Walks every subfolder of the root, taking only .cpp and .h files; paths are returned
    // relative to the root.
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        // The first component of the relative path decides: "tests/marrow/x.cpp" gives "tests",
        // while a file lying directly in the root is judged by its own name.
        const QString top = rel.section(QLatin1Char('/'), 0, 0);
        // Besides tests, bench and fuzz, every folder whose name starts with "build" or "." is
        // skipped.
        if (top == QLatin1String("tests") || top == QLatin1String("bench") || top == QLatin1String("fuzz")
            || top.startsWith(QLatin1String("build")) || top.startsWith(QLatin1Char('.')))
            continue;
        // Kept relative so it can be matched against the readers' own paths in
        // keysAreNamedOnlyByTheReaders.
        files << rel;
    }
    return files;
}

// Maps each rule name used in rule_data to a lambda that runs the matching pure value function on
// stored text. The map is built once, on first call. Results are wrapped in QVariant because
// rule() compares only their text.
const QMap<QString, Rule>& rules()
{
    // The 284 given to paneSizeValue is the default that the paneSize rows expect for blank, zero
    // or non-numeric text.
    static const QMap<QString, Rule> map = {
        {"switchOn", [](const QString& v) { return QVariant(switchValue(v, true)); }},
        {"switchOff", [](const QString& v) { return QVariant(switchValue(v, false)); }},
        {"fontFamily", [](const QString& v) { return QVariant(fontFamilyValue(v)); }},
        {"fontSize", [](const QString& v) { return QVariant(fontSizeValue(v)); }},
        {"fontColor", [](const QString& v) { return QVariant(fontColorValue(v)); }},
        {"translatedPrefixes", [](const QString& v) { return QVariant(translatedPrefixesValue(v)); }},
        {"autoSaveMinutes", [](const QString& v) { return QVariant(autoSaveMinutesValue(v)); }},
        {"maxMailSize", [](const QString& v) { return QVariant(maxMailSizeValue(v)); }},
        {"paneSize", [](const QString& v) { return QVariant(paneSizeValue(v, 284)); }},
        {"currentFolder", [](const QString& v) {
             // An empty result becomes the text "none", so the rows can state "no folder" in the
             // same string column as the ids.
             const auto id = currentFolderValue(v);
             return id ? QVariant(*id) : QVariant(QStringLiteral("none"));
         }},
        {"noRemind", [](const QString& v) { return QVariant(noRemindValue(v)); }},
    };
    return map;
}
}

// Each slot runs against a fresh MarrowTest::Env built in init and dropped in cleanup. The
// CConfigMgr singleton is cleared on both sides, so no cached value crosses from one test to the
// next.
class TestSettingsReaders : public QObject {
    Q_OBJECT
    std::unique_ptr<MarrowTest::Env> env;

private slots:
    void init()
    {
        // Cleared before the new environment starts, so the config manager cannot still hold the
        // previous test's store.
        Singleton<CConfigMgr>::clear();
        env.reset(new MarrowTest::Env());
        // A failed start stops the test here, before any reader touches the store.
        QVERIFY(env->started);
    }
    void cleanup()
    {
        // The environment goes first, then the singleton that may still refer to its store.
        env.reset();
        Singleton<CConfigMgr>::clear();
    }

    void rule_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("expected");
        auto row = [](const char* rule, const QString& value, const QVariant& expected) {
            // Each row is named after its rule and value, e.g. switchOn("FALSE"), so a failure
            // shows which text was read.
            QTest::addRow("%s(\"%s\")", rule, qPrintable(value)) << QString::fromLatin1(rule) << value << expected;
        };
        // Every switch: blank is the setting's default; "false" in any case and "0" are off.
        row("switchOn", "", true);
        // Blanks alone count as blank, so the default applies.
        row("switchOn", "   ", true);
        row("switchOn", "false", false);
        row("switchOn", "FALSE", false);
        // Trimmed and compared in any case, so " False " is off.
        row("switchOn", " False ", false);
        row("switchOn", "0", false);
        row("switchOn", "true", true);
        row("switchOn", "1", true);
        row("switchOff", "", false);
        row("switchOff", "false", false);
        row("switchOff", "true", true);
        // For a switch that is off by default, any other non-blank text, such as "yes", reads as
        // on.
        row("switchOff", "yes", true);
        row("fontFamily", "", "DejaVu Sans");
        row("fontFamily", "Noto Sans", "Noto Sans");
        row("fontSize", "", "12");
        row("fontSize", "14", "14");
        // Text that is not a number falls back to the default "12", as does the negative size in
        // the next row.
        row("fontSize", "huge", "12");
        row("fontSize", "-3", "12");
        row("fontColor", "", "#000000");
        // A valid colour comes back in lower case.
        row("fontColor", "#FF0000", "#ff0000");
        // Goes into style sheets and HTML: nothing but #rrggbb passes.
        row("fontColor", "red;background:url(x)", "#000000");
        // Five hex digits are not #rrggbb, so the default is used.
        row("fontColor", "#12345", "#000000");
        row("translatedPrefixes", "Chinese", true);
        row("translatedPrefixes", "", false);
        row("translatedPrefixes", "English", false);
        // Only the exact, case-sensitive text "Chinese" turns this on.
        row("translatedPrefixes", "chinese", false);
        row("autoSaveMinutes", "", 5);
        row("autoSaveMinutes", "10", 10);
        // 0 and 100 both fall outside the accepted range and give the default of 5.
        row("autoSaveMinutes", "0", 5);
        row("autoSaveMinutes", "100", 5);
        row("autoSaveMinutes", "soon", 5);
        // The stored number is megabytes: the default 50 gives 50 × 1048576 = 52428800 bytes, and
        // "10" gives 10485760.
        row("maxMailSize", "", qint64(52428800));
        row("maxMailSize", "10", qint64(10485760));
        // 4096 MB is 4294967296 bytes, beyond 32 bits, so the expectation is built in qint64.
        row("maxMailSize", "4096", qint64(4096) * 1048576);
        row("maxMailSize", "-1", qint64(52428800));
        row("paneSize", "", 284);
        row("paneSize", "0", 284);
        row("paneSize", "wide", 284);
        row("paneSize", "350", 350);
        row("currentFolder", "", "none");
        row("currentFolder", "12", 12);
        // Blanks around the id are trimmed.
        row("currentFolder", " 7 ", 7);
        row("currentFolder", "inbox", "none");
        row("noRemind", "", false);
        row("noRemind", "0", false);
        row("noRemind", "1", true);
        // Any nonzero number, not only 1, reads as on.
        row("noRemind", "2", true);
    }
    void rule()
    {
        QFETCH(QString, rule);
        QFETCH(QString, value);
        QFETCH(QVariant, expected);
        // An unknown rule name fails with the name itself, instead of calling the empty
        // std::function that QMap::value would give back.
        QVERIFY2(rules().contains(rule), qPrintable(rule));
        // Compared as text so the variant types need not agree: a bool false and the expectation
        // false both give "false", and qint64 sizes compare digit by digit.
        QCOMPARE(rules().value(rule)(value).toString(), expected.toString());
    }

    void olderMailAsks_data()
    {
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<bool>("asks");
        // A blank threshold counts as 0, so a single waiting mail already asks.
        QTest::newRow("fresh install, one waits") << "" << 1 << true;
        QTest::newRow("fresh install, none waits") << "" << 0 << false;
        QTest::newRow("threshold above waiting") << "100" << 50 << false;
        // The user is asked only when more mail waits than the threshold: 50 waiting against 50
        // does not ask.
        QTest::newRow("threshold equals waiting") << "50" << 50 << false;
        QTest::newRow("threshold below waiting") << "49" << 50 << true;
        QTest::newRow("not a number counts as 0") << "many" << 1 << true;
    }
    void olderMailAsks()
    {
        QFETCH(QString, threshold);
        QFETCH(int, waiting);
        QFETCH(bool, asks);
        QCOMPARE(olderMailAsksUserValue(threshold, waiting), asks);
    }

    void composerGeometry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("x;y;width;height") << "300;200;800;600" << QRect(300, 200, 800, 600);
        // Empty fields between separators are skipped, so four numbers remain.
        QTest::newRow("double separator") << "300;;200;800;600" << QRect(300, 200, 800, 600);
        // Fewer than four numbers give a null QRect.
        QTest::newRow("three") << "300;200;800" << QRect();
        QTest::newRow("empty") << "  " << QRect();
        // A non-numeric field reads as 0 but keeps its place, so the rect stays valid.
        QTest::newRow("not a number") << "x;200;800;600" << QRect(0, 200, 800, 600);
    }
    void composerGeometry()
    {
        QFETCH(QString, text);
        QFETCH(QRect, rect);
        QCOMPARE(composerGeometryValue(text), rect);
        // For each valid rect the text written by composerGeometryText reads back as the same
        // rect.
        if (rect.isValid())
            QCOMPARE(composerGeometryValue(composerGeometryText(rect)), rect);
    }

    // A new installation: nothing stored, every reader gives its default.
    void freshStoreDefaults()
    {
        // Nothing has been stored in the environment that init started, so each reader gives its
        // default.
        QVERIFY(!exitOnClose());
        QVERIFY(popupRemind());
        QVERIFY(playSound());
        QCOMPARE(fontFamily(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(fontSize(), QStringLiteral("12"));
        QCOMPARE(fontColor(), QStringLiteral("#000000"));
        QVERIFY(autoRefer());
        QVERIFY(!translatedPrefixes());
        QVERIFY(autoSaveDraft());
        QCOMPARE(autoSaveMinutes(), 5);
        QVERIFY(useSign());
        QVERIFY(!clientLocked());
        QCOMPARE(mailListWidth(), 284);
        QCOMPARE(mailListHeight(), 220);
        QVERIFY(previewShown());
        QVERIFY(!listAboveReader());
        QVERIFY(!addressBookVertical());
        QVERIFY(!sendFailedWithoutAsking());
        QVERIFY(!skipSendConfirmation());
        // Qualified because the slot composerGeometry of this class would otherwise hide the
        // reader.
        QVERIFY(!SettingsReaders::composerGeometry().isValid());
        // The mail size limit is written back when it was never set.
        QCOMPARE(maxMailSize(), qint64(52428800));
        // Calling maxMailSize is also a write: the store holds "50" afterwards.
        QCOMPARE(Singleton<CConfigMgr>::instance()->get(SET_MAX_MAIL_SIZE), QStringLiteral("50"));
    }

    // What a switch written through setSwitch reads back as, for the same reader the program uses.
    void writtenSwitches_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("on");
        // Six switches, each with an on row and an off row: twelve rows, named by the item's
        // number.
        for (int item : {int(SET_EXIT_ON_CLOSE), int(SET_POPUP_REMIND), int(SET_PLAY_SOUND), int(SET_AUTO_REFER),
                         int(SET_AUTO_SAVE_DRAFT), int(SET_USE_SIGN)}) {
            QTest::addRow("item %d on", item) << item << true;
            QTest::addRow("item %d off", item) << item << false;
        }
    }
    void writtenSwitches()
    {
        QFETCH(int, item);
        QFETCH(bool, on);
        QVERIFY(setSwitch(SET_ITEM(item), on));
        Singleton<CConfigMgr>::clear();   // read from the store, not the cache
        // Must list the same items as writtenSwitches_data; each is mapped to the reader the
        // program calls for it.
        const QMap<int, std::function<bool()>> readers = {
            {SET_EXIT_ON_CLOSE, exitOnClose}, {SET_POPUP_REMIND, popupRemind}, {SET_PLAY_SOUND, playSound},
            {SET_AUTO_REFER, autoRefer},      {SET_AUTO_SAVE_DRAFT, autoSaveDraft}, {SET_USE_SIGN, useSign},
        };
        QCOMPARE(readers.value(item)(), on);
    }

    // "RemotePictureSenders": one address per entry, compared in any letter case; text that is no
    // single address is never listed, so it cannot smuggle a second sender in.
    void senderList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("has");
        QTest::addColumn<QString>("with");
        QTest::newRow("empty list") << "" << "a@x.example" << false << "a@x.example";
        // The address is trimmed and compared in any case, and a listed address leaves the list as
        // it was.
        QTest::newRow("listed, other case") << "a@x.example;b@y.example" << " B@Y.example " << true
                                            << "a@x.example;b@y.example";
        // A new address is added at the end after a ';'.
        QTest::newRow("added at the end") << "a@x.example" << "c@z.example" << false << "a@x.example;c@z.example";
        QTest::newRow("no address") << "a@x.example" << "" << false << "a@x.example";
        QTest::newRow("no at sign") << "" << "nobody" << false << "";
        // Text holding a ';' is refused, so nothing is added.
        QTest::newRow("two addresses in one") << "" << "a@x.example;evil@y.example" << false << "";
        QTest::newRow("a blank inside") << "" << "a b@x.example" << false << "";
        QTest::newRow("part of a listed address") << "bob@x.example" << "b@x.example" << false
                                                  << "bob@x.example;b@x.example";
    }
    void senderList()
    {
        QFETCH(QString, list);
        QFETCH(QString, address);
        QFETCH(bool, has);
        QFETCH(QString, with);
        QCOMPARE(senderListHas(list, address), has);
        QCOMPARE(senderListWith(list, address), with);
    }

    void trustedSendersAreStored()
    {
        QVERIFY(!remotePicturesTrusted(QStringLiteral("shop@pictures.example")));
        QVERIFY(trustRemotePictures(QStringLiteral("Shop@Pictures.example")));
        // Trusting an address a second time still succeeds and adds nothing; the last check shows
        // one entry.
        QVERIFY(trustRemotePictures(QStringLiteral("shop@pictures.example")));   // once is enough
        // Refused, and nothing from it reaches the store, as the check after the reload shows.
        QVERIFY(!trustRemotePictures(QStringLiteral("two@a.example;three@b.example")));
        Singleton<CConfigMgr>::clear();   // read from the store, not the cache
        QVERIFY(remotePicturesTrusted(QStringLiteral("shop@pictures.example")));
        QVERIFY(!remotePicturesTrusted(QStringLiteral("three@b.example")));
        // A single entry, in lower case, although the first trust gave capitals.
        QCOMPARE(Singleton<CConfigMgr>::instance()->get(QString::fromLatin1(KEY_REMOTE_PICTURE_SENDERS)),
                 QStringLiteral("shop@pictures.example"));
    }

    // Only the readers name a key of the store or touch an item: a key written out anywhere else is a
    // second reading with rules of its own.
    void keysAreNamedOnlyByTheReaders()
    {
        // ZEDO_SOURCE_DIR must name the source tree; checking for SettingsReaders.cpp makes a
        // wrong or unset variable fail at once instead of scanning nothing.
        const QString root = QString::fromLocal8Bit(qgetenv("ZEDO_SOURCE_DIR"));
        QVERIFY2(QFileInfo(root + QStringLiteral("/platform/marrow/SettingsReaders.cpp")).isFile(), qPrintable(root));
        QStringList patterns;
        // Each store key as a quoted string literal, escaped so that its characters match
        // literally.
        for (const QString& key : storeKeys())
            patterns << QRegularExpression::escape(QLatin1Char('"') + key + QLatin1Char('"'));
        // An item read or written past the readers, or a key constant used outside them.
        patterns << QStringLiteral("(->|\\.)\\s*(get|set)\\s*\\(\\s*SET_[A-Z_]+") << QStringLiteral("SettingsReaders::KEY_");
        // All patterns are joined into one alternation, so each line is matched once.
        const QRegularExpression named(patterns.join(QLatin1Char('|')));
        const QSet<QString> readers{QStringLiteral("platform/marrow/SettingsReaders.h"),
                                    QStringLiteral("platform/marrow/SettingsReaders.cpp")};
        const QStringList files = productSources(root);
        // Guards against a root that holds too few sources, where an empty result would pass for
        // the wrong reason.
        QVERIFY(files.size() > 100);
        QStringList found;
        for (const QString& rel : files) {
            if (readers.contains(rel))
                continue;
            QFile f(root + QLatin1Char('/') + rel);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(rel));
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                // "//" comments are cut off first, so a key that is only mentioned in a comment
                // does not count.
                const QRegularExpressionMatch m = named.match(codeOf(lines[i]));
                if (m.hasMatch())
                    found << QStringLiteral("%1:%2: %3").arg(rel).arg(i + 1).arg(m.captured(0));
            }
        }
        // The message lists every hit at once, not only the first.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The one answer to "is the client locked": "isLock" on, and a lock password behind it (without one
    // nothing could open the lock).
    void lockState_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("locked");
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("false") << "false" << true << false;
        QTest::newRow("FALSE") << "FALSE" << true << false;
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("true") << "true" << true << true;
        QTest::newRow("TRUE") << "TRUE" << true << true;
        // "true" without a lock password still reads as unlocked.
        QTest::newRow("true, no password") << "true" << false << false;
    }
    void lockState()
    {
        QFETCH(QString, value);
        QFETCH(bool, password);
        QFETCH(bool, locked);
        // Sets or clears the lock password for this row; 0 means it succeeded.
        QCOMPARE(AccountMgr::Instance()->setLockPassword(password ? QStringLiteral("secret") : QString()), 0);
        // Written straight to the config manager under KEY_IS_LOCK, past the reader, so that any
        // raw text can be set.
        QVERIFY(Singleton<CConfigMgr>::instance()->set(QString::fromLatin1(KEY_IS_LOCK), value));
        QCOMPARE(clientLocked(), locked);
        QVERIFY(setClientLocked(!locked));
        // Writing the opposite state holds only when a password exists: in the row without one,
        // setClientLocked(true) still reads back unlocked.
        QCOMPARE(clientLocked(), !locked && password);
    }
};

// Needs no GUI; the readers run on a QCoreApplication.
QTEST_GUILESS_MAIN(TestSettingsReaders)
#include "tst_settings_readers.moc"
