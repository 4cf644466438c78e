// One language for the whole interface: the translation follows the person's locale unless the
// "language" setting names one, and what is chosen really loads (Zedo's texts and, for Chinese,
// Qt's own dialogs).
#include "Language.h"

#include "ComposerRules.h"
#include "MailHeaderHtml.h"
#include "MailListPaneLogic.h"
#include "MailListRules.h"
#include "Work.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QTranslator>
#include <QtTest>

// Each _data slot fills the rows that the slot of the same name without the suffix runs once per
// row.
class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void choice_data()
    {
        // The person's preferred interface languages, most preferred first.
        QTest::addColumn<QStringList>("locale");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("english system") << QStringList{"en-US", "en"} << "" << "en";
        QTest::newRow("british") << QStringList{"en-GB"} << "" << "en";
        // Every Chinese form here, with or without a script or region, and Taiwan below, loads
        // zh_CN.
        QTest::newRow("chinese system") << QStringList{"zh-CN", "zh-Hans-CN", "zh"} << "" << "zh_CN";
        QTest::newRow("chinese, script form") << QStringList{"zh-Hans-CN"} << "" << "zh_CN";
        QTest::newRow("taiwan") << QStringList{"zh-TW"} << "" << "zh_CN";
        // The first language in the list that has a translation wins: German has none, so the
        // second entry decides.
        QTest::newRow("german, english second") << QStringList{"de-DE", "en-US"} << "" << "en";
        QTest::newRow("german, chinese second") << QStringList{"de-DE", "zh-CN"} << "" << "zh_CN";
        // With no known language in the list, or no list at all, the result is en.
        QTest::newRow("nothing known") << QStringList{"fr-FR", "de"} << "" << "en";
        QTest::newRow("empty locale") << QStringList{} << "" << "en";
        // A setting that names a known language overrides the locale.
        QTest::newRow("setting english on chinese") << QStringList{"zh-CN"} << "en" << "en";
        QTest::newRow("setting chinese on english") << QStringList{"en-US"} << "zh_CN" << "zh_CN";
        // A dash form in the setting is taken as the underscore name of the file.
        QTest::newRow("setting with dash") << QStringList{"en-US"} << "zh-CN" << "zh_CN";
        // "auto" acts like an empty setting and leaves the choice to the locale.
        QTest::newRow("setting auto") << QStringList{"zh-CN"} << "auto" << "zh_CN";
        // An unknown setting does not give an unknown name; with an en-US locale it ends at en.
        QTest::newRow("setting unknown") << QStringList{"en-US"} << "klingon" << "en";
    }
    void choice()
    {
        QFETCH(QStringList, locale);
        QFETCH(QString, setting);
        QFETCH(QString, loaded);
        QCOMPARE(Language::choose(locale, setting), loaded);
    }

    // The shipped translations turn the source texts into the language's own.
    void translationsLoad_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        // English has its own file too, which turns the source text into the text shown.
        QTest::newRow("english fixes spelling") << "en" << "MainWindow" << "tips" << "Note";
        QTest::newRow("chinese") << "zh_CN" << "MainWindow" << "tips" << "提示";
        // The folder tree's entry that empties the junk, deleted or sent folder.
        QTest::newRow("english empty junk") << "en" << "MailFolder" << "clear junk_folder" << "Empty Junk Folder";
        QTest::newRow("english empty deleted") << "en" << "MailFolder" << "clear delete_folder" << "Empty Deleted Folder";
        QTest::newRow("english empty sent") << "en" << "MailFolder" << "clear sent_folder" << "Empty Sent Folder";
        QTest::newRow("chinese empty junk") << "zh_CN" << "MailFolder" << "clear junk_folder" << "清空垃圾邮件";
        QTest::newRow("chinese empty deleted") << "zh_CN" << "MailFolder" << "clear delete_folder" << "清空已删除";
        QTest::newRow("chinese empty sent") << "zh_CN" << "MailFolder" << "clear sent_folder" << "清空已发送";
    }
    void translationsLoad()
    {
        QFETCH(QString, language);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, shown);
        QTranslator t;
        // Loaded from the resource path :/rs/<language>.qm; a failed load stops the row before
        // translate.
        QVERIFY(t.load(QStringLiteral(":/rs/%1.qm").arg(language)));
        QCOMPARE(t.translate(context.toUtf8().constData(), source.toUtf8().constData()), shown);
    }

    // Texts that count something shown to the person take the count's plural form: one mail is "mail".
    void countedTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("olderMailBar");
        QTest::addColumn<QString>("archived");
        // The English rows check the singular for one and the plural for two and for 101.
        QTest::newRow("english, one") << "en" << 1 << "1 older mail not downloaded"
                                      << "Archiving finished: 1 mail archived.";
        QTest::newRow("english, two") << "en" << 2 << "2 older mails not downloaded"
                                      << "Archiving finished: 2 mails archived.";
        QTest::newRow("english, 101") << "en" << 101 << "101 older mails not downloaded"
                                      << "Archiving finished: 101 mails archived.";
        QTest::newRow("chinese, one") << "zh_CN" << 1 << QStringLiteral("1封邮件尚未收取")
                                      << QStringLiteral("归档完成：已归档 1 封邮件。");
        QTest::newRow("chinese, 250") << "zh_CN" << 250 << QStringLiteral("250封邮件尚未收取")
                                      << QStringLiteral("归档完成：已归档 250 封邮件。");
    }
    void countedTexts()
    {
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(QString, olderMailBar);
        QFETCH(QString, archived);
        QTranslator t;
        QVERIFY(t.load(QStringLiteral(":/rs/%1.qm").arg(language)));
        // Installed for the whole application because the texts are built inside the functions
        // under test, and removed before the comparisons so no later row finds it still installed.
        QCoreApplication::installTranslator(&t);
        const QString bar = MailListPane::syncOldBar(true, false, true, count).text;
        // count + 2 mails to archive, two of them failed: count went into the archive.
        const QString done = Work::archiveDoneText(count + 2, 2);
        QCoreApplication::removeTranslator(&t);
        QCOMPARE(bar, olderMailBar);
        QCOMPARE(done, archived);
    }

    void qtDialogsFollowChinese()
    {
        QTranslator t;
        QVERIFY(t.load(QStringLiteral(":/rs/qt_zh_CN.qm")));
        // Either context is accepted as long as the Chinese file has a Cancel text under one of
        // them.
        QVERIFY(!t.translate("QFileDialog", "Cancel").isEmpty() || !t.translate("QPlatformTheme", "Cancel").isEmpty());
    }

    // The weekday in the list's time column, the reader's header and a reply's quote is written in the
    // chosen language, whatever locale was in force before.
    void weekdayInTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("weekday");
        // 31 December 2024 is a Tuesday.
        QTest::newRow("chinese on an english system") << "en_US" << "zh_CN" << QStringLiteral("星期二");
        QTest::newRow("english on a chinese system") << "zh_CN" << "en" << "Tuesday";
        QTest::newRow("chinese on a chinese system") << "zh_CN" << "zh_CN" << QStringLiteral("星期二");
        QTest::newRow("english on a german system") << "de_DE" << "en" << "Tuesday";
    }
    void weekdayInTheChosenLanguage()
    {
        QFETCH(QString, before);
        QFETCH(QString, language);
        QFETCH(QString, weekday);
        // Sets the locale in force before the language is chosen.
        QLocale::setDefault(QLocale(before));
        // install returns the language it loaded, which here must equal the one asked for.
        QCOMPARE(Language::install(QCoreApplication::instance(), language), language);
        const QDateTime time(QDate(2024, 12, 31), QTime(23, 5));
        // The list column, the header and the quote all share this one format.
        const QString expected = QStringLiteral("2024/12/31(%1)23:05").arg(weekday);
        QCOMPARE(MailListRules::columnTimeText(time), expected);
        QCOMPARE(MailHeaderHtml::timeText(time), expected);
        Composer::SourceMail source;
        source.sender = QStringLiteral("Ann <ann@example.com>");
        source.time = time;
        QVERIFY2(Composer::quoteHtml(source).contains(expected), qPrintable(Composer::quoteHtml(source)));
        // Restores the system locale so that the next row starts from a known default.
        QLocale::setDefault(QLocale::system());
    }
};

// No widgets are shown here, so the GUI-less application is enough.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
