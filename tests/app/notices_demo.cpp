// Shows the notice windows one after the other on a throwaway data root and takes a screenshot of the
// whole screen after each (for looking at them under Xvfb): notices_demo OUTDIR.
#include "AboutDialog.h"
#include "FirstAccount.h"
#include "Language.h"
#include "ImportDialog.h"
#include "Language.h"
#include "NewMailTip.h"
#include "SelArchiveTimeDlg.h"
#include "Work.h"
#include "WorkTitleBar.h"

#include "gantry/Messagebox.h"
#include "marrow/AccountMgr.h"
#include "marrow/CConfigMgr.h"
#include "marrow/CImapAchiveWrapper.h"
#include "marrow/IMailFolder.h"
#include "marrow/IWork.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/StoreDamage.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"
#include "tessel/SysInfo.h"
#include "tessel/WorkInfo.h"
#include "writer/MailWriter.h"
#include "writer/MailWriterWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace {

void shot(const QString& dir, const QString& name)
{
    QTest::qWait(1500);
    QProcess::execute(QStringLiteral("/usr/bin/import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                          dir + QLatin1Char('/') + name + QStringLiteral(".png")});
}

QStringList writeMails(const QString& dir, int count)
{
    QDir().mkpath(dir);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = dir + QStringLiteral("/m%1.eml").arg(i);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("From: Carol Jones <carol%1@example.org>\r\nTo: me@example.com\r\nSubject: Quarterly report %1\r\n"
                               "Date: Mon, 1 Jun 2026 10:00:00 +0000\r\nMessage-ID: <d%1@example.org>\r\n\r\nBody\r\n")
                    .arg(i)
                    .toUtf8());
        files << path;
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // In the language of the locale, as the program chooses it (ZEDO_LANGUAGE names one).
    Language::install(&app, Language::choose(QLocale().uiLanguages(), QString::fromLocal8Bit(qgetenv("ZEDO_LANGUAGE"))));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    // notices_demo OUTDIR [en|zh_CN]: the windows in that language.
    if (argc > 2)
        Language::install(&app, QString::fromLocal8Bit(argv[2]));
    QTemporaryDir home;
    qputenv("ZEDO_HOME", home.path().toUtf8());
    ResetDataRootForTests();
    if (!StartupMarrowEnv())
        return 1;
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    const int id = AccountMgr::Instance()->addAccountUnchecked(account);
    const int inbox = IMailFolder::Instance()->inboxID(id);
    IWork* works = Singleton<IWork>::instance();
    works->startImport(writeMails(home.filePath(QStringLiteral("a")), 2), inbox);
    works->waitForIdle(60000);
    {
        // A mail whose subject and sender look like markup: the popup shows them as typed.
        const QString dir = home.filePath(QStringLiteral("m"));
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/markup.eml"));
        f.open(QIODevice::WriteOnly);
        f.write("From: \"<i>Boss</i>\" <boss@example.org>\r\nTo: me@example.com\r\nSubject: <b>URGENT</b> read\r\n"
                "Date: Mon, 1 Jun 2026 11:00:00 +0000\r\nMessage-ID: <markup@example.org>\r\n\r\nBody\r\n");
        f.close();
        works->startImport({f.fileName()}, inbox);
        works->waitForIdle(60000);
    }
    Singleton<CConfigMgr>::instance()->set(SET_COPYRIGHT, QStringLiteral("Copyright %1 2026 Zedo"));
    Singleton<CConfigMgr>::instance()->set(SET_PLAY_SOUND, QStringLiteral("false"));
    Singleton<SysInfo>::instance()->SetSoftVersion(QStringLiteral("2.5.0"));

    QVector<int> ids = MarrowCore::get()->viewIds(inbox);
    NewMailData data;
    data.accountID = id;
    std::sort(ids.begin(), ids.end());
    data.mailCount = 2;
    data.newMailIDs = {ids.value(0), ids.value(2)};
    NewMailTip::showText(data);
    shot(out, QStringLiteral("popup"));
    NewMailTip::clearAll();
    {
        // A notice for an account with a long address.
        MailAccount longer;
        longer.address = QStringLiteral("quarterly.reports.team@subsidiary.example.com");
        NewMailTipData tip;
        tip.accountID = AccountMgr::Instance()->addAccountUnchecked(longer);
        tip.title = longer.address;
        tip.text = QStringLiteral("The server could not be reached.");
        NewMailTip::showTextTip(tip);
        shot(out, QStringLiteral("popuplong"));
        NewMailTip::clearAll();
    }
    {
        // The longest box: the store damaged at start.
        StoreDamage damage;
        damage.mailsWhole = false;
        damage.labelsWhole = false;
        damage.mailsRead = 1234;
        damage.filesKept = 56;
        Messagebox box(QMessageBox::Warning, QStringLiteral("tips"),
                       Startup::damagedStoreText(damage, home.path(), home.filePath(QStringLiteral("marrow/mail"))),
                       QMessageBox::Ok);
        box.show();
        shot(out, QStringLiteral("longbox"));
    }
    {
        // A composer whose draft could not be saved says so in its title bar.
        const QString gone = home.filePath(QStringLiteral("report for the board meeting.pdf"));
        QFile(gone).open(QIODevice::WriteOnly);
        MailWriterWindow* writer = MailWriterWindow::newWin();
        writer->showWin();
        QStringList files{gone};
        writer->mailWriter()->slotAddAttachmentList(files);
        writer->mailWriter()->setSubjectText(QStringLiteral("Minutes of the quarterly meeting of the board"));
        QFile::remove(gone);
        writer->mailWriter()->slotAddSaveMail();
        shot(out, QStringLiteral("draftnotsaved"));
        writer->hide();
    }

    {
        AboutDialog about;
        about.show();
        shot(out, QStringLiteral("about"));
    }

    const QStringList many = writeMails(home.filePath(QStringLiteral("b")), 3000);
    const int big = works->startImport(many, inbox);
    works->pauseOrKeepOn(big);
    const int second = works->startImport(many.mid(0, 500), IMailFolder::Instance()->inboxID(id));
    works->waitForIdle(100);
    Q_UNUSED(second);
    // An archive waiting behind the paused import, itself paused: its row shows "Continue" and "Details".
    const int archiveWork =
        Singleton<CImapAchiveWrapper>::instance()->startNew(id, 0, QDateTime(QDate(2027, 1, 1), QTime(0, 0)), false);
    works->pauseOrKeepOn(archiveWork);
    Work list;
    WorkTitleBar strip;
    strip.resize(700, 29);
    strip.move(40, 560);
    strip.show();
    list.setKeepOpen(true);
    list.updateView();
    list.show();
    shot(out, QStringLiteral("worklist"));
    list.hide();
    // Opened from the strip, the work list leaves the strip quiet about the works seen there.
    strip.collapseButton()->click();
    strip.updateText();
    shot(out, QStringLiteral("striplooked"));
    strip.hide();

    {
        // A result box of an engine operation: the text under an empty title.
        Messagebox box(QMessageBox::Warning, QString(), QStringLiteral("3 mails could not be moved."), QMessageBox::Ok);
        box.show();
        shot(out, QStringLiteral("resultbox"));
    }

    ImportDialog progress(ImportDialog::ImportOld17);
    progress.watchWork(big, QStringLiteral("Import mail"));
    shot(out, QStringLiteral("progress"));
    progress.stopButton()->click();
    QTest::qWait(500);

    SelArchiveTimeDlg archive;
    archive.show();
    shot(out, QStringLiteral("archive"));
    archive.hide();
    // The archive goes on and ends: the work list announces it.
    works->pauseOrKeepOn(archiveWork);
    works->waitForIdle(60000);
    shot(out, QStringLiteral("archivedone"));
    ShutdownMarrowEnv();
    return 0;
}
