// Opening an attachment with the desktop's default program, with desktop entries and mimeapps.list
// files in temporary XDG folders: the default of the file's own type is started (one set for an alias
// of the type only when the type has none), and a program that cannot start or ends at once with an
// error is told, naming the file, with the choice of another program.
#include "OpenWith.h"
#include "ProgramStart.h"
#include "tessel/AppPaths.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// What a row of openWithTheDefault waits for: the file opened by the default program, or a message
// naming the program followed by the program chooser.
enum class Expect { Opened, ToldWithChooser };
}
// Registers the outcome and Expect types with Qt's meta-type system, which QTest::addColumn and
// QFETCH need for types Qt does not know.
Q_DECLARE_METATYPE(ProgramStart::Outcome)
Q_DECLARE_METATYPE(Expect)

namespace {

// Creates any missing parent folders, then writes the text over whatever was there; with
// executable set, the file becomes owner read, write and run only, as the fake viewers need for
// their #! lines.
void writeFile(const QString& path, const QByteArray& text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    if (executable)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Answers every message box: records its text, takes its OK; closes the program chooser.
class BoxAnswerer : public QObject {
public:
    // The texts of the dialogs answered, in the order they came up: each message box's labels
    // joined by spaces, and "chooser" for the program chooser.
    QStringList seen;
    BoxAnswerer()
    {
        // Polls the active modal widget every 20 ms; the timer still fires while a dialog runs its
        // own event loop, so the dialog is answered from inside the call that opened it. A hidden
        // or absent widget is left for the next tick.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible())
                return;
            // The chooser is recognised by its object name and cancelled, so no other program is
            // started and the marker file stays absent.
            if (box->objectName() == QLatin1String("OpenWithChooser")) {
                seen << QStringLiteral("chooser");
                static_cast<QDialog*>(box)->done(QMessageBox::Cancel);
                return;
            }
            QStringList texts;
            for (QLabel* label : box->findChildren<QLabel*>())
                texts << label->text();
            seen << texts.join(QLatin1Char(' '));
            // Pressing the button named okBtn takes the offer of another program, which brings up
            // the chooser; a box without that button is just closed.
            if (QPushButton* ok = box->findChild<QPushButton*>(QStringLiteral("okBtn")))
                ok->click();
            else
                box->close();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

} // namespace

class tst_OpenDefault : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void watchedStart_data();
    void watchedStart();
    void openWithTheDefault_data();
    void openWithTheDefault();

private:
    QTemporaryDir m_root;
    QString m_bin, m_data, m_config, m_marker;
};

// Points every XDG folder, PATH and ZEDO_HOME into the temporary root before
// ResetDataRootForTests, so only the entries, lists and programs written here are seen.
void tst_OpenDefault::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_data = m_root.path() + QStringLiteral("/data");
    m_config = m_root.path() + QStringLiteral("/config");
    m_bin = m_root.path() + QStringLiteral("/bin");
    const QString system = m_root.path() + QStringLiteral("/system");
    qputenv("XDG_DATA_HOME", m_data.toUtf8());
    qputenv("XDG_DATA_DIRS", system.toUtf8());
    QDir().mkpath(system);
    // The system MIME database is linked in so report.pdf can still be recognised as a PDF while
    // XDG_DATA_DIRS names only the temporary system folder.
    QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), system + QStringLiteral("/mime")));
    qputenv("XDG_CONFIG_HOME", m_config.toUtf8());
    qputenv("XDG_CONFIG_DIRS", (m_root.path() + QStringLiteral("/etc")).toUtf8());
    // The fake viewers' folder comes first in PATH, so the Exec names resolve to them, while
    // /bin/sh and the cp and mv the scripts call stay reachable.
    qputenv("PATH", (m_bin + QStringLiteral(":/usr/bin:/bin")).toUtf8());
    qputenv("ZEDO_HOME", (m_root.path() + QStringLiteral("/home")).toUtf8());
    // With TestDesk as the first desktop, its own list is testdesk-mimeapps.list, the file the
    // third data column writes.
    qputenv("XDG_CURRENT_DESKTOP", "TestDesk:Other");
    ResetDataRootForTests();
    m_marker = m_root.path() + QStringLiteral("/opened");
    // A viewer that works: it copies the file it got next to the marker under its final name at the end.
    writeFile(m_bin + QStringLiteral("/marking-viewer"),
              "#!/bin/sh\ncp \"$1\" '" + m_marker.toUtf8() + ".part' && mv '" + m_marker.toUtf8() + ".part' '"
                  + m_marker.toUtf8() + "'\n",
              true);
    // One that ends at once with an error, and one whose interpreter is missing (it cannot start).
    writeFile(m_bin + QStringLiteral("/failing-viewer"), "#!/bin/sh\nexit 3\n", true);
    writeFile(m_bin + QStringLiteral("/broken-viewer"), "#!/no/such/interpreter\n", true);
    // The killed viewer ends by a signal at once; it has no desktop entry and serves only
    // watchedStart.
    writeFile(m_bin + QStringLiteral("/killed-viewer"), "#!/bin/sh\nkill -9 $$\n", true);
    // Desktop entries for three of the viewers; each is named "<name> viewer", the text the
    // failing rows expect in the message, and its Exec passes the file as %f.
    for (const char* name : {"marking", "failing", "broken"})
        writeFile(m_data + QStringLiteral("/applications/%1.desktop").arg(QLatin1String(name)),
                  "[Desktop Entry]\nType=Application\nName=" + QByteArray(name) + " viewer\nExec=" + QByteArray(name)
                      + "-viewer %f\n");
}

// Runs before each data row, so no marker or list left by one row can decide the next.
void tst_OpenDefault::init()
{
    QFile::remove(m_marker);
    QFile::remove(m_config + QStringLiteral("/mimeapps.list"));
    QFile::remove(m_data + QStringLiteral("/applications/mimeapps.list"));
    QFile::remove(m_config + QStringLiteral("/testdesk-mimeapps.list"));
}

void tst_OpenDefault::watchedStart_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("started");
    QTest::addColumn<ProgramStart::Outcome>("outcome");
    // Every program that starts must report exactly one outcome, whether it ends with an error, by
    // a signal or cleanly; one that cannot start makes start return false.
    QTest::newRow("ends at once with an error") << "failing-viewer" << true << ProgramStart::Outcome::Failed;
    QTest::newRow("killed at once") << "killed-viewer" << true << ProgramStart::Outcome::Failed;
    QTest::newRow("ends at once without an error") << "marking-viewer" << true << ProgramStart::Outcome::EndedCleanly;
    QTest::newRow("its interpreter is missing") << "broken-viewer" << false << ProgramStart::Outcome::Failed;
    QTest::newRow("no such program") << "no-such-viewer" << false << ProgramStart::Outcome::Failed;
}

void tst_OpenDefault::watchedStart()
{
    QFETCH(QString, program);
    QFETCH(bool, started);
    QFETCH(ProgramStart::Outcome, outcome);
    QTemporaryDir files;
    const QString file = files.path() + QStringLiteral("/report.pdf");
    writeFile(file, "%PDF-1.4");
    QObject context;
    int calls = 0;
    // Starting from EndedCleanly, the failure rows pass only if the callback set Failed, and the
    // count check below makes sure it ran exactly once.
    ProgramStart::Outcome got = ProgramStart::Outcome::EndedCleanly;
    QCOMPARE(ProgramStart::start(m_bin + QLatin1Char('/') + program, {file}, &context, [&](ProgramStart::Outcome o) {
        ++calls;
        got = o;
    }), started);
    // A row where start returns false ends here, with no callback waited for.
    if (!started)
        return;
    // QTRY processes events while waiting up to 20 s, so the callback can arrive here.
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 20000);
    QCOMPARE(got, outcome);
}

void tst_OpenDefault::openWithTheDefault_data()
{
    QTest::addColumn<QByteArray>("userList");     // the person's mimeapps.list, read first
    QTest::addColumn<QByteArray>("dataList");     // the one beside the desktop entries, read later
    QTest::addColumn<QByteArray>("desktopList");  // the running desktop's own, read before the person's
    QTest::addColumn<Expect>("expect");
    QTest::addColumn<QString>("program");         // the program the message names
    // The user's list sets only image/pdf, an alias of application/pdf, to the failing viewer; the
    // data list, read later, sets application/pdf itself to the marking viewer, and the type's own
    // entry must win.
    QTest::newRow("the type's own default over an alias's set in a file read before")
        << QByteArray("[Default Applications]\nimage/pdf=failing.desktop\n")
        << QByteArray("[Default Applications]\napplication/pdf=marking.desktop\n") << QByteArray() << Expect::Opened
        << QString();
    QTest::newRow("an alias's default when the type has none")
        << QByteArray("[Default Applications]\nimage/pdf=marking.desktop\n") << QByteArray() << QByteArray()
        << Expect::Opened << QString();
    // Both the desktop's list and the user's name application/pdf; the desktop's list is read
    // first and wins, so the marking viewer opens the file instead of the failing one.
    QTest::newRow("the running desktop's default first")
        << QByteArray("[Default Applications]\napplication/pdf=failing.desktop\n") << QByteArray()
        << QByteArray("[Default Applications]\napplication/pdf=marking.desktop\n") << Expect::Opened << QString();
    // These rows expect the message to name the program by its Name, whether it ended with an
    // error or never started.
    QTest::newRow("the default ends at once with an error")
        << QByteArray("[Default Applications]\napplication/pdf=failing.desktop\n") << QByteArray() << QByteArray()
        << Expect::ToldWithChooser << QStringLiteral("failing viewer");
    QTest::newRow("the default cannot start")
        << QByteArray("[Default Applications]\napplication/pdf=broken.desktop\n") << QByteArray() << QByteArray()
        << Expect::ToldWithChooser << QStringLiteral("broken viewer");
}

void tst_OpenDefault::openWithTheDefault()
{
    QFETCH(QByteArray, userList);
    QFETCH(QByteArray, dataList);
    QFETCH(QByteArray, desktopList);
    QFETCH(Expect, expect);
    QFETCH(QString, program);
    // The user's list is written in every row, even when empty; the other two only when given, so
    // otherwise they stay absent after init.
    writeFile(m_config + QStringLiteral("/mimeapps.list"), userList);
    if (!dataList.isEmpty())
        writeFile(m_data + QStringLiteral("/applications/mimeapps.list"), dataList);
    if (!desktopList.isEmpty())
        writeFile(m_config + QStringLiteral("/testdesk-mimeapps.list"), desktopList);
    QTemporaryDir files;
    const QString pdf = files.path() + QStringLiteral("/report.pdf");
    writeFile(pdf, "%PDF-1.4 the attachment");
    QWidget window;
    // Made before openFile, so its timer is already running when a dialog blocks inside the call.
    BoxAnswerer answerer;
    const bool opened = OpenWith::openFile(pdf, &window);
    if (expect == Expect::Opened) {
        QVERIFY(opened);
        // The viewer runs on its own, so the marker is waited for; its bytes must be the
        // attachment's, and no dialog may have come up.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_marker), 20000);
        QFile got(m_marker);
        QVERIFY(got.open(QIODevice::ReadOnly));
        QCOMPARE(got.readAll(), QByteArray("%PDF-1.4 the attachment"));
        QCOMPARE(answerer.seen, QStringList());
        return;
    }
    // Told, naming the file and the program; the person took the offer and the chooser came up.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 2, 20000);
    QVERIFY2(answerer.seen.first().contains(QStringLiteral("report.pdf")), qPrintable(answerer.seen.first()));
    QVERIFY2(answerer.seen.first().contains(program), qPrintable(answerer.seen.first()));
    QCOMPARE(answerer.seen.last(), QStringLiteral("chooser"));
    // The chooser was cancelled, so no viewer may have written the marker.
    QVERIFY(!QFileInfo::exists(m_marker));
}

QTEST_MAIN(tst_OpenDefault)
#include "tst_opendefault.moc"
