// The default mail program and the start with the session as files of a freedesktop.org desktop:
// written into a temporary XDG_CONFIG_HOME / XDG_DATA_HOME and read back the way the settings dialog does.
#include "settings/DesktopIntegration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace DesktopIntegration;

namespace {
// Returns the file decoded as UTF-8, or a null QString when it cannot be opened, so a missing file
// reads the same as an empty one.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Creates the parent folders first, because the fresh temporary home has neither the config nor
// the applications folders. A failed open is recorded as a failure, but QVERIFY returns only from
// this helper, so the calling test goes on.
void writeAll(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}
}

// QTest runs init before and cleanup after every test function and every data row, so each one
// starts with an empty home of its own.
class TestDesktopIntegration : public QObject {
    Q_OBJECT
    QTemporaryDir* home = nullptr;

private slots:
    void init()
    {
        // Both XDG variables point under this directory, so every path the functions compute, and
        // every file they write, lands inside it, as paths() checks.
        home = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", (home->path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home->path() + "/data").toUtf8());
    }
    void cleanup()
    {
        // Deleting the QTemporaryDir removes it with everything written into it. The variables
        // keep naming the removed folder until the next init sets them again.
        delete home;
        home = nullptr;
    }

    void paths()
    {
        QCOMPARE(mimeappsPath(), home->path() + "/config/mimeapps.list");
        QCOMPARE(applicationEntryPath(), home->path() + "/data/applications/zedo.desktop");
        QCOMPARE(autostartEntryPath(), home->path() + "/config/autostart/zedo.desktop");
        // The XDG base directory rules ignore a relative value, so the config home falls back to
        // ~/.config. This value lasts only until the next init.
        qputenv("XDG_CONFIG_HOME", "relative/ignored");
        QCOMPARE(configHome(), QDir::homePath() + "/.config");
    }

    void execQuoting_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/zedo/Zedo" << "\"/opt/zedo/Zedo\"";
        QTest::newRow("blank") << "/home/a b/Zedo" << "\"/home/a b/Zedo\"";
        // Inside the quotes, a quote, a dollar or a backslash gets a backslash, and then every
        // backslash is doubled as a desktop file value. So the text `"` becomes `\\"`, and `a\b`
        // becomes `a\\\\b`.
        QTest::newRow("quote and dollar") << "/x/\"$HOME\"/Zedo" << "\"/x/\\\\\"\\\\$HOME\\\\\"/Zedo\"";
        // A literal percent is doubled, because a single one would start a field code such as %u.
        QTest::newRow("percent") << "/x/100%/Zedo" << "\"/x/100%%/Zedo\"";
        QTest::newRow("backslash") << "/x/a\\b/Zedo" << "\"/x/a\\\\\\\\b/Zedo\"";
    }
    void execQuoting()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(execArgument(program), exec);
        // execProgram undoes that quoting and drops what follows the quoted path, so " -autoRun"
        // is cut and the original path comes back for each row.
        QCOMPARE(execProgram(execArgument(program) + " -autoRun"), program);
    }

    // Each row gives the file text before, whether the entry is switched on, and the exact text
    // expected after, comment lines included.
    void handlerLists_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty file, on") << "" << true
                                        << "[Default Applications]\nmessage/rfc822=zedo.desktop;\n";
        QTest::newRow("other handler kept second")
            << "[Default Applications]\nmessage/rfc822=thunderbird.desktop;\ntext/html=firefox.desktop\n" << true
            << "[Default Applications]\nmessage/rfc822=zedo.desktop;thunderbird.desktop;\ntext/html=firefox.desktop\n";
        QTest::newRow("already first, no duplicate")
            << "[Default Applications]\nmessage/rfc822=zedo.desktop;other.desktop;\n" << true
            << "[Default Applications]\nmessage/rfc822=zedo.desktop;other.desktop;\n";
        QTest::newRow("off leaves the others")
            << "[Default Applications]\nmessage/rfc822=zedo.desktop;other.desktop;\n" << false
            << "[Default Applications]\nmessage/rfc822=other.desktop;\n";
        // Removing the only handler drops the whole key line rather than leaving an empty value.
        QTest::newRow("off removes an empty line")
            << "# mine\n[Default Applications]\nmessage/rfc822=zedo.desktop;\nimage/png=eog.desktop;\n" << false
            << "# mine\n[Default Applications]\nimage/png=eog.desktop;\n";
        QTest::newRow("group added after others")
            << "[Added Associations]\ntext/plain=gedit.desktop;\n" << true
            << "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\nmessage/rfc822=zedo.desktop;\n";
        // A new key goes at the end of its group, before the blank line that precedes the next
        // group. A missing group is added at the end after a blank line.
        QTest::newRow("key added inside its group, before the next")
            << "[Default Applications]\ntext/plain=gedit.desktop;\n\n[Added Associations]\nx=y;\n" << true
            << "[Default Applications]\ntext/plain=gedit.desktop;\nmessage/rfc822=zedo.desktop;\n\n"
               "[Added Associations]\nx=y;\n";
        QTest::newRow("same key in another group untouched")
            << "[Added Associations]\nmessage/rfc822=other.desktop;\n[Default Applications]\n" << true
            << "[Added Associations]\nmessage/rfc822=other.desktop;\n[Default Applications]\nmessage/rfc822=zedo.desktop;\n";
    }
    void handlerLists()
    {
        QFETCH(QString, before);
        QFETCH(bool, on);
        QFETCH(QString, after);
        // withHandler is pure text in and text out: it only changes the named key in the named
        // group.
        QCOMPARE(withHandler(before, "Default Applications", "message/rfc822", "zedo.desktop", on), after);
    }

    // The dialog's two check boxes: what a save writes is what the next opening shows.
    void defaultClientRoundTrip()
    {
        // The blank in the folder name makes the Exec line depend on quoting.
        const QString program = home->path() + "/bin dir/Zedo";
        writeAll(mimeappsPath(), "[Default Applications]\nmessage/rfc822=thunderbird.desktop;\ntext/html=firefox.desktop;\n");
        QVERIFY(!isDefaultClient());
        // Switching on puts zedo.desktop first for both message/rfc822 and mailto under Default
        // Applications, adds it under Added Associations, and writes the application entry.
        // text/html is left as it was.
        QVERIFY(writeDefaultClient(true, program));
        QVERIFY(isDefaultClient());
        const QString list = readAll(mimeappsPath());
        QCOMPARE(handlers(list, "Default Applications", "message/rfc822"),
                 QStringList({"zedo.desktop", "thunderbird.desktop"}));
        QCOMPARE(handlers(list, "Default Applications", "x-scheme-handler/mailto"), QStringList({"zedo.desktop"}));
        QCOMPARE(handlers(list, "Default Applications", "text/html"), QStringList({"firefox.desktop"}));
        QCOMPARE(handlers(list, "Added Associations", "message/rfc822"), QStringList({"zedo.desktop"}));
        // The installed entry opens files and links with the program.
        const QString entry = readAll(applicationEntryPath());
        QVERIFY(entry.contains("MimeType=message/rfc822;x-scheme-handler/mailto;"));
        // %u is the desktop entry field code through which the opened link is passed to the
        // program.
        QVERIFY(entry.contains("Exec=" + execArgument(program) + " %u"));

        QVERIFY(writeDefaultClient(false, program));
        QVERIFY(!isDefaultClient());
        const QString withdrawn = readAll(mimeappsPath());
        // Switching off takes zedo.desktop out of every list, so thunderbird.desktop is first
        // again and the mailto key disappears.
        QCOMPARE(handlers(withdrawn, "Default Applications", "message/rfc822"), QStringList({"thunderbird.desktop"}));
        QVERIFY(handlers(withdrawn, "Default Applications", "x-scheme-handler/mailto").isEmpty());
        QCOMPARE(handlers(withdrawn, "Default Applications", "text/html"), QStringList({"firefox.desktop"}));
    }

    // Withdrawing leaves no trace of the program and gives the place back to the handler it took over,
    // also when the list no longer names that handler; with nothing to withdraw no file appears.
    void defaultClientGivesThePlaceBack()
    {
        const QString program = home->path() + "/bin/Zedo";
        QFile::remove(mimeappsPath());
        QString previous;
        // With no file and nothing to withdraw, the call still succeeds and creates no file.
        QVERIFY(writeDefaultClient(false, program, &previous));
        QVERIFY(!QFileInfo::exists(mimeappsPath()));

        writeAll(mimeappsPath(), "[Default Applications]\nx-scheme-handler/mailto=thunderbird.desktop;\n");
        QVERIFY(writeDefaultClient(true, program, &previous));
        // previous holds the mailto line that was taken over, as key=handler without the trailing
        // semicolon.
        QCOMPARE(previous, QStringLiteral("x-scheme-handler/mailto=thunderbird.desktop"));
        QVERIFY(writeDefaultClient(true, program, &previous));   // saved again while the default
        // A second save while already the default keeps the recorded handler instead of recording
        // zedo.desktop itself.
        QCOMPARE(previous, QStringLiteral("x-scheme-handler/mailto=thunderbird.desktop"));
        // Another tool kept only the program for links meanwhile.
        writeAll(mimeappsPath(), "[Default Applications]\nx-scheme-handler/mailto=zedo.desktop;\nmessage/rfc822=zedo.desktop;\n"
                                 "[Added Associations]\nx-scheme-handler/mailto=zedo.desktop;\nmessage/rfc822=zedo.desktop;\n");
        QVERIFY(writeDefaultClient(false, program, &previous));
        // Withdrawing puts the recorded handler back and empties previous. Here it restores
        // thunderbird.desktop although the list had dropped it, while message/rfc822 ends with no
        // handler.
        QVERIFY(previous.isEmpty());
        const QString list = readAll(mimeappsPath());
        QVERIFY2(!list.contains("zedo.desktop"), qPrintable(list));
        QCOMPARE(handlers(list, "Default Applications", "x-scheme-handler/mailto"), QStringList({"thunderbird.desktop"}));
        QVERIFY(handlers(list, "Default Applications", "message/rfc822").isEmpty());
    }

    void defaultClientOtherHandlerFirst()
    {
        writeAll(mimeappsPath(), "[Default Applications]\nmessage/rfc822=other.desktop;zedo.desktop;\n");
        // Being listed is not enough: the program counts as the default only when it is first.
        QVERIFY(!isDefaultClient());
    }

    void powerBoot_data()
    {
        QTest::addColumn<QString>("entry");   // autostart file text; %1 = the program's Exec argument
        QTest::addColumn<bool>("on");
        // A null entry means no file is written, since the test checks isNull, not isEmpty.
        QTest::newRow("none") << QString() << false;
        QTest::newRow("ours") << "[Desktop Entry]\nType=Application\nExec=%1 -autoRun\n" << true;
        QTest::newRow("hidden") << "[Desktop Entry]\nExec=%1 -autoRun\nHidden=true\n" << false;
        QTest::newRow("switched off") << "[Desktop Entry]\nExec=%1 -autoRun\nX-GNOME-Autostart-enabled=false\n" << false;
        QTest::newRow("another program") << "[Desktop Entry]\nExec=\"/usr/bin/other\" -autoRun\n" << false;
        // Only an Exec line inside the [Desktop Entry] group counts. Hidden=true or
        // X-GNOME-Autostart-enabled=false turns an entry that names this program off.
        QTest::newRow("Exec in another group") << "[Other]\nExec=%1\n[Desktop Entry]\nType=Application\n" << false;
    }
    void powerBoot()
    {
        QFETCH(QString, entry);
        QFETCH(bool, on);
        const QString program = home->path() + "/my bin/Zedo";
        if (!entry.isNull())
            writeAll(autostartEntryPath(), entry.arg(execArgument(program)));
        QCOMPARE(isPowerBoot(program), on);
    }

    void powerBootRoundTrip()
    {
        const QString program = home->path() + "/my bin/Zedo";
        // Switching off with no autostart file is not a failure.
        QVERIFY(writePowerBoot(false, program));   // nothing to remove: no failure
        QVERIFY(!isPowerBoot(program));
        QVERIFY(writePowerBoot(true, program));
        QVERIFY(isPowerBoot(program));
        // The first Exec= value up to the end of its line is unquoted back into the program path.
        QCOMPARE(execProgram(readAll(autostartEntryPath()).section("Exec=", 1).section('\n', 0, 0)), program);
        QVERIFY(readAll(autostartEntryPath()).contains(" -autoRun\n"));
        QVERIFY(writePowerBoot(false, program));
        QVERIFY(!QFile::exists(autostartEntryPath()));
        QVERIFY(!isPowerBoot(program));
    }
};

// Only files are read and written, so a QCoreApplication without widgets is enough.
QTEST_GUILESS_MAIN(TestDesktopIntegration)
#include "tst_desktop_integration.moc"
