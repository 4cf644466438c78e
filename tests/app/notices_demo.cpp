// Shows the notice windows one after the other on a throwaway data root and takes a screenshot of the
// whole screen after each (for looking at them under Xvfb): notices_demo OUTDIR.
#include "AboutDialog.h"
#include "ImportDialog.h"
#include "Language.h"
#include "NewMailTip.h"
#include "SelArchiveTimeDlg.h"
#include "Work.h"
#include "WorkTitleBar.h"

#include "marrow/AccountMgr.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IMailFolder.h"
#include "marrow/IWork.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"
#include "tessel/SysInfo.h"
#include "tessel/WorkInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>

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
    Singleton<CConfigMgr>::instance()->set(SET_PLAY_SOUND, QStringLiteral("false"));
    Singleton<SysInfo>::instance()->SetSoftVersion(QStringLiteral("2.5.0"));

    QVector<int> ids = MarrowCore::get()->viewIds(inbox);
    NewMailData data;
    data.accountID = id;
    data.mailCount = 2;
    data.newMailIDs = {ids.value(0), ids.value(1)};
    NewMailTip::showText(data);
    shot(out, QStringLiteral("popup"));
    NewMailTip::clearAll();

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
    strip.hide();

    ImportDialog progress(ImportDialog::ImportOld17);
    progress.watchWork(big, QStringLiteral("Import mail"));
    shot(out, QStringLiteral("progress"));
    progress.stopButton()->click();
    QTest::qWait(500);

    SelArchiveTimeDlg archive;
    archive.show();
    shot(out, QStringLiteral("archive"));
    works->waitForIdle(60000);
    ShutdownMarrowEnv();
    return 0;
}
