// The open-with programs of a file type from desktop entries in a temporary XDG_DATA_HOME and the
// mimeapps.list of a temporary XDG_CONFIG_HOME: which programs are listed and in what order, and
// the argument vector an Exec line gives for one file.
#include "DesktopApps.h"
#include "OpenWith.h"
#include "tessel/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QListWidget>
#include <QTranslator>
#include <functional>

class tst_OpenWith : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void programsForAType();
    void removedAndHiddenAreLeftOut();
    void unknownTypeOffersNothing();
    void execArguments_data();
    void execArguments();
    void menuStartsTheProgramWithTheFile();
    void runnableFilesAreNeverStarted();
    void noProgramForTheTypeOffersTheChooser();
    void chooserOffersTheTypesDefaultFirst();
    void chooserWithoutProgramsSaysSo_data();
    void chooserWithoutProgramsSaysSo();

private:
    // Creates missing parent folders and writes the text over any earlier content; the file is
    // closed when f goes out of scope.
    void writeFile(const QString& path, const QByteArray& text);
    QString m_bin;
    QTemporaryDir m_root;
};

void tst_OpenWith::writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// The data and config variables all point into the temporary root, so programsFor sees only the
// entries and mimeapps.list written below, plus the system MIME database linked in.
void tst_OpenWith::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString data = m_root.path() + QStringLiteral("/data");
    const QString system = m_root.path() + QStringLiteral("/system");
    const QString config = m_root.path() + QStringLiteral("/config");
    m_bin = m_root.path() + QStringLiteral("/bin");
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_DATA_DIRS", system.toUtf8());
    // The system's MIME database stays reachable through the one system folder.
    QDir().mkpath(system);
    QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), system + QStringLiteral("/mime")));
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_CONFIG_DIRS", (m_root.path() + QStringLiteral("/etc")).toUtf8());
    // PATH holds only the temporary bin folder: a program found there counts as installed, and
    // no-such-program is found nowhere.
    qputenv("PATH", m_bin.toUtf8());
    // The copies handed to programs go below the data root.
    qputenv("ZEDO_HOME", (m_root.path() + QStringLiteral("/home")).toUtf8());
    ResetDataRootForTests();
    // Programs that exist (and one that does not: its entry is left out).
    for (const char* name : {"pdfview", "editor", "reader-two", "hidden-app", "mupdf"}) {
        const QString path = m_bin + QLatin1Char('/') + QLatin1String(name);
        writeFile(path, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    writeFile(data + QStringLiteral("/applications/pdfview.desktop"),
              "[Desktop Entry]\nType=Application\nName=PDF Viewer\nExec=pdfview --page 1 %f\nMimeType=application/pdf;\n");
    // The entry in the vendor subfolder gets the id vendor-reader-two.desktop, the id that
    // mimeapps.list uses as the PDF default.
    writeFile(data + QStringLiteral("/applications/vendor/reader-two.desktop"),
              "[Desktop Entry]\nType=Application\nName=Another Reader\nExec=reader-two %U\nMimeType=application/pdf;\n");
    // The editor names only text/plain; it reaches the PDF list solely through the added
    // association below.
    writeFile(data + QStringLiteral("/applications/editor.desktop"),
              "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\nExec=editor %F\n"
              "MimeType=text/plain;\n");
    // no-such-program is absent from PATH, so this entry must be left out.
    writeFile(data + QStringLiteral("/applications/missing.desktop"),
              "[Desktop Entry]\nType=Application\nName=Not Installed\nExec=no-such-program %f\nMimeType=application/pdf;\n");
    // hidden-app does exist in bin, so only Hidden=true keeps this entry out.
    writeFile(data + QStringLiteral("/applications/hidden.desktop"),
              "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\nExec=hidden-app %f\nMimeType=application/pdf;\n");
    // A Link entry has no Exec line and must never be listed as a program.
    writeFile(data + QStringLiteral("/applications/link.desktop"),
              "[Desktop Entry]\nType=Link\nName=A Link\nURL=https://example.com\nMimeType=application/pdf;\n");
    // A viewer kept out of the desktop's menus, yet the default for its type (as Debian's MuPDF).
    writeFile(system + QStringLiteral("/applications/mupdf.desktop"),
              "[Desktop Entry]\nType=Application\nName=MuPDF\nNoDisplay=true\nExec=mupdf %f\n"
              "MimeType=application/epub+zip;\n");
    // A system-wide entry under the same id loses against the user's.
    writeFile(system + QStringLiteral("/applications/pdfview.desktop"),
              "[Desktop Entry]\nType=Application\nName=System PDF\nExec=pdfview %f\nMimeType=application/pdf;\n");
    // The default sets the first program for a type, the added association puts the editor on
    // PDFs, and the removal takes it off text/x-csrc, a type below text/plain that the editor
    // would otherwise reach.
    writeFile(config + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\napplication/pdf=vendor-reader-two.desktop\n"
              "application/epub+zip=mupdf.desktop\n"
              "[Added Associations]\napplication/pdf=editor.desktop;\n"
              "[Removed Associations]\ntext/x-csrc=editor.desktop;\n");
}

void tst_OpenWith::programsForAType()
{
    const QList<DesktopApps::App> apps = DesktopApps::programsFor(QStringLiteral("application/pdf"));
    QStringList ids;
    for (const auto& a : apps)
        ids << a.id;
    // The default first, then the added association, then the others by name.
    QCOMPARE(ids, QStringList({QStringLiteral("vendor-reader-two.desktop"), QStringLiteral("editor.desktop"),
                               QStringLiteral("pdfview.desktop")}));
    // The last name shows that the user's pdfview.desktop replaced the system one of the same id,
    // which is named "System PDF".
    QCOMPARE(apps.last().name, QStringLiteral("PDF Viewer"));
    // The upper-case extension still maps to application/pdf.
    QCOMPARE(DesktopApps::mimeTypeOfName(QStringLiteral("report.PDF")), QStringLiteral("application/pdf"));
    // Only the programs that name the type (or a parent of it).
    QStringList forText;
    for (const auto& a : DesktopApps::programsFor(QStringLiteral("text/plain")))
        forText << a.id;
    QCOMPARE(forText, QStringList(QStringLiteral("editor.desktop")));
}

// Checks a removal from mimeapps.list and three ways an entry is dropped: Hidden, a program not
// found, and a type other than Application.
void tst_OpenWith::removedAndHiddenAreLeftOut()
{
    QStringList ids;
    for (const auto& a : DesktopApps::programsFor(QStringLiteral("text/x-csrc")))
        ids << a.id;
    QVERIFY(!ids.contains(QStringLiteral("editor.desktop")));
    for (const auto& a : DesktopApps::programsFor(QStringLiteral("application/pdf"))) {
        QVERIFY(a.id != QLatin1String("hidden.desktop"));
        QVERIFY(a.id != QLatin1String("missing.desktop"));
        QVERIFY(a.id != QLatin1String("link.desktop"));
    }
}

// A type that no entry names gives an empty list.
void tst_OpenWith::unknownTypeOffersNothing()
{
    QVERIFY(DesktopApps::programsFor(QStringLiteral("application/x-nothing-handles-this")).isEmpty());
}

// Every row uses the file /tmp/my file.pdf, whose space must never split it into two arguments.
void tst_OpenWith::execArguments_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("expected");
    const QString f = QStringLiteral("/tmp/my file.pdf");
    QTest::newRow("%f") << "viewer %f" << QStringList({"viewer", f});
    QTest::newRow("%F") << "viewer --new %F" << QStringList({"viewer", "--new", f});
    // %u and %U give the plain path, as %f does, not a file URL.
    QTest::newRow("%u") << "viewer %u" << QStringList({"viewer", f});
    QTest::newRow("%U") << "viewer %U" << QStringList({"viewer", f});
    // An Exec line without a file code still gets the file appended at the end.
    QTest::newRow("no code appends the file") << "viewer --flag" << QStringList({"viewer", "--flag", f});
    // The icon code becomes two arguments, --icon and the icon name.
    QTest::newRow("%i with icon") << "viewer %i %f" << QStringList({"viewer", "--icon", "viewer-icon", f});
    QTest::newRow("%c name") << "viewer --title=%c %f" << QStringList({"viewer", "--title=My Viewer", f});
    QTest::newRow("%k desktop file") << "viewer %k %f" << QStringList({"viewer", "/apps/viewer.desktop", f});
    QTest::newRow("%% percent") << "viewer --zoom=50%% %f" << QStringList({"viewer", "--zoom=50%", f});
    // The deprecated codes vanish without leaving empty arguments behind.
    QTest::newRow("deprecated codes dropped") << "viewer %d %D %n %N %v %m %f" << QStringList({"viewer", f});
    QTest::newRow("quoted argument") << "\"/opt/my viewer/bin\" \"--arg with space\" %f"
                                     << QStringList({"/opt/my viewer/bin", "--arg with space", f});
    QTest::newRow("escapes in quotes") << "viewer \"a\\\"b\\\\c\\$d\" %f" << QStringList({"viewer", "a\"b\\c$d", f});
    // Single quotes do not quote here: they stay in the arguments, and ; is kept as text, since no
    // shell reads the line.
    QTest::newRow("shell text stays text") << "viewer ';rm' '-rf' %f" << QStringList({"viewer", "';rm'", "'-rf'", f});
    // A quote left open, like an empty Exec line, gives no arguments at all.
    QTest::newRow("unterminated quote") << "viewer \"open %f" << QStringList();
    QTest::newRow("empty") << "" << QStringList();
}

// The name, icon and path set here are what %c, %i and %k expand to in the rows above.
void tst_OpenWith::execArguments()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, expected);
    DesktopApps::App app;
    app.exec = exec;
    app.name = QStringLiteral("My Viewer");
    app.icon = QStringLiteral("viewer-icon");
    app.path = QStringLiteral("/apps/viewer.desktop");
    QCOMPARE(DesktopApps::execArguments(app, QStringLiteral("/tmp/my file.pdf")), expected);
}

// The file name holds ; and $(...), yet it reaches the starter as plain text, since the starter
// gets the program and its arguments as a list.
void tst_OpenWith::menuStartsTheProgramWithTheFile()
{
    QTemporaryDir files;
    const QString pdf = files.path() + QStringLiteral("/report; $(touch x).pdf");
    writeFile(pdf, "%PDF-1.4");
    QString started;
    QStringList arguments;
    // The starter takes the place of a real start, records what would run and reports success;
    // setStarter(nullptr) at the end clears it again.
    OpenWith::setStarter([&](const QString& program, const QStringList& args) {
        started = program;
        arguments = args;
        return true;
    });
    QMenu menu;
    int asked = 0;
    OpenWith::fillOpenWithMenu(&menu, QStringLiteral("report.pdf"), [&] {
        ++asked;
        return pdf;
    });
    // Three PDF programs in programsFor's order: the default, the editor, then pdfview; the first
    // text is indented by six spaces.
    QCOMPARE(menu.actions().size(), 3);
    QCOMPARE(menu.actions().first()->text(), QStringLiteral("      Another Reader"));
    QCOMPARE(asked, 0);   // the file is extracted only when a program is chosen
    // The last action is pdfview, so started must be its full path in the temporary bin folder.
    menu.actions().last()->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(started, m_bin + QStringLiteral("/pdfview"));
    // The program gets a read-only copy of its own, under the same name, never the file itself.
    QCOMPARE(arguments.size(), 3);
    QCOMPARE(arguments.mid(0, 2), QStringList({QStringLiteral("--page"), QStringLiteral("1")}));
    const QFileInfo copy(arguments.last());
    QVERIFY(copy.absoluteFilePath() != QFileInfo(pdf).absoluteFilePath());
    QCOMPARE(copy.fileName(), QFileInfo(pdf).fileName());
    // The copy sits below the data root set by ZEDO_HOME, in cache/opened.
    QVERIFY(copy.absoluteFilePath().startsWith(m_root.path() + QStringLiteral("/home/cache/opened/")));
    // Nobody may write the copy, and others may not read it either.
    QCOMPARE(copy.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther | QFile::ReadOther),
             QFile::Permissions());
    QFile copied(copy.absoluteFilePath());
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("%PDF-1.4"));
    OpenWith::setStarter(nullptr);
}

// The file is a shell script whose name ends in .sh after .pdf; launch must refuse it even with
// the PDF default and never call the starter.
void tst_OpenWith::runnableFilesAreNeverStarted()
{
    QTemporaryDir files;
    const QString script = files.path() + QStringLiteral("/invoice.pdf.sh");
    writeFile(script, "#!/bin/sh\necho owned\n");
    bool started = false;
    OpenWith::setStarter([&](const QString&, const QStringList&) {
        started = true;
        return true;
    });
    DesktopApps::App app = DesktopApps::programsFor(QStringLiteral("application/pdf")).first();
    // The warning and the save question are answered by closing them.
    QTimer::singleShot(0, [] {
        for (int i = 0; i < 2; ++i)
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
    });
    // The repeating timer closes any dialog that comes up after the single shot has run; it is
    // parented to the test object.
    auto closer = new QTimer(this);
    connect(closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    closer->start(50);
    QVERIFY(!OpenWith::launch(app, script));
    closer->stop();
    QVERIFY(!started);
    OpenWith::setStarter(nullptr);
}

// A file no installed program opens: opening it says so and offers the chooser, whose pick starts.
void tst_OpenWith::noProgramForTheTypeOffersTheChooser()
{
    QTemporaryDir files;
    const QString odd = files.path() + QStringLiteral("/data.zq7");
    writeFile(odd, "odd bytes");
    // The made-up extension matches no type that any entry names, so programsFor is empty and
    // openFile has to tell the user and offer the chooser.
    QVERIFY(DesktopApps::programsFor(DesktopApps::mimeTypeOfName(QStringLiteral("data.zq7"))).isEmpty());
    QString started;
    QStringList arguments;
    OpenWith::setStarter([&](const QString& program, const QStringList& args) {
        started = program;
        arguments = args;
        return true;
    });
    QStringList seen;
    auto answer = new QTimer(this);
    // Answers like BoxAnswerer in the default-program test, except that the chooser is accepted
    // with Ok, so its selected program is started.
    connect(answer, &QTimer::timeout, [&seen] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        if (box->objectName() == QLatin1String("OpenWithChooser")) {
            seen << QStringLiteral("chooser");
            static_cast<QDialog*>(box)->done(QMessageBox::Ok);
            return;
        }
        QStringList texts;
        for (QLabel* label : box->findChildren<QLabel*>())
            texts << label->text();
        seen << texts.join(QLatin1Char(' '));
        if (QPushButton* ok = box->findChild<QPushButton*>(QStringLiteral("okBtn")))
            ok->click();
        else
            box->close();
    });
    answer->start(20);
    QVERIFY(OpenWith::openFile(odd));
    answer->stop();
    // Two dialogs in order: the message naming data.zq7, then the chooser.
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen.first().contains(QStringLiteral("data.zq7")), qPrintable(seen.first()));
    QCOMPARE(seen.last(), QStringLiteral("chooser"));
    // Only that some program was started is checked, not which one the chooser had selected.
    QVERIFY(!started.isEmpty());
    // The chosen program gets a copy of its own, with the file's name and content.
    QCOMPARE(QFileInfo(arguments.last()).fileName(), QFileInfo(odd).fileName());
    QVERIFY(arguments.last() != odd);
    QFile original(odd), handed(arguments.last());
    QVERIFY(original.open(QIODevice::ReadOnly) && handed.open(QIODevice::ReadOnly));
    QCOMPARE(handed.readAll(), original.readAll());
    OpenWith::setStarter(nullptr);
}

namespace {
// What the "Choose a program" dialog showed, read while it is open; then it is answered.
struct ChooserSeen {
    bool shown = false;
    QStringList programs;
    bool listVisible = false;
    bool okEnabled = false;
    QString notice;   // the text that says there is no program, empty when none shows
};

// Calls run while a timer answers the first visible modal dialog named OpenWithChooser with
// answer, after reading its list, OK button and notice; other dialogs are left alone.
ChooserSeen answerChooser(QObject* owner, QMessageBox::StandardButton answer, const std::function<void()>& run)
{
    ChooserSeen seen;
    auto timer = new QTimer(owner);
    // seen is captured by reference, and the timer is deleted before seen is returned, so the
    // lambda never outlives it.
    QObject::connect(timer, &QTimer::timeout, [&seen, answer] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible() || box->objectName() != QLatin1String("OpenWithChooser"))
            return;
        seen.shown = true;
        if (auto* list = box->findChild<QListWidget*>(QStringLiteral("programList"))) {
            seen.listVisible = list->isVisible();
            for (int i = 0; i < list->count(); ++i)
                seen.programs << list->item(i)->text();
        }
        if (auto* ok = box->findChild<QPushButton*>(QStringLiteral("okBtn")))
            seen.okEnabled = ok->isEnabled();
        if (auto* none = box->findChild<QLabel*>(QStringLiteral("noProgramLabel")))
            seen.notice = none->isVisible() ? none->text() : QString();
        // Every field is read before done() closes the dialog, because visibility is only
        // meaningful while the dialog is shown.
        static_cast<QDialog*>(box)->done(answer);
    });
    timer->start(20);
    // run blocks while the modal chooser runs its own event loop, and that loop is where the timer
    // fires.
    run();
    delete timer;
    return seen;
}
} // namespace

// A program the desktop keeps out of its menus is still offered for the type it is the default of,
// first, as the "Open with" list offers it.
void tst_OpenWith::chooserOffersTheTypesDefaultFirst()
{
    QTemporaryDir files;
    const QString book = files.path() + QStringLiteral("/novel.epub");
    writeFile(book, "PK epub");
    // Before any dialog, programsFor already puts mupdf.desktop first for epub, even though its
    // entry has NoDisplay=true.
    QCOMPARE(DesktopApps::programsFor(QStringLiteral("application/epub+zip")).value(0).id,
             QStringLiteral("mupdf.desktop"));
    QString started;
    OpenWith::setStarter([&](const QString& program, const QStringList&) {
        started = program;
        return true;
    });
    bool opened = false;
    // OK accepts the chooser with its current selection, and started then shows that MuPDF ran.
    const ChooserSeen seen = answerChooser(this, QMessageBox::Ok, [&] { opened = OpenWith::OpenFileBySelectDefault(book); });
    QVERIFY(seen.shown);
    QVERIFY(!seen.programs.isEmpty());
    QCOMPARE(seen.programs.first(), QStringLiteral("MuPDF"));
    // MuPDF is both the default and a listed program for epub, yet it must appear only once.
    QCOMPARE(seen.programs.count(QStringLiteral("MuPDF")), 1);
    // The others follow, each once.
    QVERIFY(seen.programs.contains(QStringLiteral("Text Editor")));
    QVERIFY(seen.okEnabled);
    QVERIFY(seen.notice.isEmpty());
    QVERIFY(opened);
    QCOMPARE(started, m_bin + QStringLiteral("/mupdf"));
    OpenWith::setStarter(nullptr);

    // For a type it does not name, the hidden viewer stays out of the list.
    QVERIFY(!DesktopApps::allPrograms().isEmpty());
    for (const DesktopApps::App& app : DesktopApps::chooserPrograms(QStringLiteral("text/plain")))
        QVERIFY(app.id != QLatin1String("mupdf.desktop"));
}

void tst_OpenWith::chooserWithoutProgramsSaysSo_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("notice");
    QTest::newRow("English") << "en" << "There is no program on this computer that can open \"notes.txt\".";
    // Each row loads the matching translation, so the notice must come out in that language with
    // the file name inside its quotes.
    QTest::newRow("Chinese") << "zh_CN" << QString::fromUtf8("本机没有可以打开“notes.txt”的程序。");
}

// No program at all: the dialog says so instead of showing an empty list beside a grey OK.
void tst_OpenWith::chooserWithoutProgramsSaysSo()
{
    QFETCH(QString, language);
    QFETCH(QString, notice);
    QTranslator translator;
    // The translation comes from the :/rs/ resource, and loading must succeed even for English.
    QVERIFY(translator.load(QStringLiteral(":/rs/%1.qm").arg(language)));
    QCoreApplication::installTranslator(&translator);
    QTemporaryDir empty;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    // Empty data folders mean no desktop entry exists at all, for any type.
    qputenv("XDG_DATA_HOME", (empty.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_DATA_DIRS", (empty.path() + QStringLiteral("/system")).toUtf8());
    const QString text = empty.path() + QStringLiteral("/notes.txt");
    writeFile(text, "notes");
    bool started = false;
    OpenWith::setStarter([&](const QString&, const QStringList&) {
        started = true;
        return true;
    });
    // opened starts as true, so only a false return from the call can pass the check below.
    bool opened = true;
    const ChooserSeen seen = answerChooser(this, QMessageBox::Ok, [&] { opened = OpenWith::OpenFileBySelectDefault(text); });
    // The environment, the translator and the starter are put back before any check, so a failing
    // check cannot leave them changed for the next row or test.
    qputenv("XDG_DATA_HOME", dataHome);
    qputenv("XDG_DATA_DIRS", dataDirs);
    QCoreApplication::removeTranslator(&translator);
    OpenWith::setStarter(nullptr);
    QVERIFY(seen.shown);
    QVERIFY(seen.programs.isEmpty());
    // With nothing listed, OK stays disabled and the notice label shows instead.
    QVERIFY(!seen.okEnabled);
    QCOMPARE(seen.notice, notice);
    QVERIFY(!opened);
    QVERIFY(!started);
}

QTEST_MAIN(tst_OpenWith)
#include "tst_openwith.moc"
