// The archive operations of the folder tree over a real engine store: export of ticked archive
// folders, import into a picked archive folder (or a new one), the sub-folder forms, and the
// deletion of an account's archive.
#include "FolderTestEnv.h"

#include "folders/ArchiveFolderSelModel.h"
#include "folders/FileDialog.h"
#include "folders/MailFolder.h"
#include "folders/MailFolderModel.h"
#include "gantry/Action.h"
#include "gantry/UiHelpers.h"
#include "marrow/IMailList.h"
#include "marrow/IWork.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QtTest>

using namespace FolderTest;

// The slots run in declaration order over one engine store and depend on each other: the imports
// add mail to year, the sub-folder export counts what year holds after them, and the last slot
// deletes the archive the others use.
class TestArchive : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Each id stays -1 until it is made, so a failed Add shows up in initTestCase's positive-id
    // check.
    int account = -1, archiveRoot = -1, year = -1, work = -1;
    IMailFolder* mf() { return IMailFolder::Instance(); }
    std::unique_ptr<MailFolder> tree;

    void select(int id)
    {
        // Making the tree's index current must also make the folder current in the mail list,
        // because every archive action below is triggered on the folder made current here.
        tree->setCurrentIndex(MailFolderModel::folderIndex(id));
        QCOMPARE(Singleton<IMailList>::instance()->currentMailFolder(), id);
    }
    // Answers the next directory question with a folder.
    static void pickDirectory(ModalDriver& driver, const QString& path)
    {
        // The step is only queued: ModalDriver hands it to the next new modal window, which has to
        // be the directory picker.
        driver.then([path](QWidget* w) {
            auto* picker = qobject_cast<QFileDialog*>(w);
            QVERIFY(picker);
            QCOMPARE(picker->windowTitle(), QStringLiteral("Open Directory"));
            // Calling accept through invokeMethod closes the picker as its Open button would, with
            // the directory that was just set.
            picker->setDirectory(path);
            QMetaObject::invokeMethod(picker, "accept");
        });
    }
    static QString importData() { return dataFile(QStringLiteral("import")); }
    // Imports run as background work, so the tests wait up to twenty seconds for the work to go
    // idle before they count mail.
    static bool waitIdle() { return Singleton<IWork>::instance()->waitForIdle(20000); }

private slots:
    void initTestCase()
    {
        env.reset(new Env());
        QVERIFY(env->started);
        account = env->addAccount(QStringLiteral("me@example.com"));
        // The archive root and its child are added with type 12 and Work with Env::add's default.
        // deleteArchiveAsksThenRemovesEverything reads 12 back from archiveRoot before the
        // deletion and -1 after it.
        archiveRoot = Env::add(account, QStringLiteral("Archive"), 12);
        year = Env::add(archiveRoot, QStringLiteral("Y2019"), 12);
        work = Env::add(account, QStringLiteral("Work"));
        QVERIFY(archiveRoot > 0 && year > 0 && work > 0);
        // These two mails give exportWritesTheTickedFolders its expected count of two .eml files.
        QVERIFY(env->store(year, QStringLiteral("old one")) > 0);
        QVERIFY(env->store(year, QStringLiteral("old two")) > 0);
        // The tree is built after the folders exist, so resetModel finds them.
        tree.reset(new MailFolder());
        tree->resetModel();
    }
    void cleanupTestCase()
    {
        tree.reset();
        env.reset();
    }

    void exportWritesTheTickedFolders()
    {
        QTemporaryDir out;
        select(archiveRoot);
        ModalDriver driver;
        // The steps are queued in the order the windows open: first the archive folder dialog,
        // then the directory picker.
        driver.then([this](QWidget* w) {
            auto* d = qobject_cast<FileDialog*>(w);
            QVERIFY(d);
            QCOMPARE(d->mode(), 6);
            d->setCurrentFolderID(year);
            ArchiveFolderSelModel* m = Singleton<ArchiveFolderSelModel>::instance();
            // Ticking year in the shared selection model is what the Ok check below relies on; the
            // next slot runs the export with nothing ticked.
            m->toggle(ID2ModelIndex(m, year, QModelIndex()));
            QVERIFY(d->button(QMessageBox::Ok)->isEnabled());
            d->button(QMessageBox::Ok)->click();
        });
        pickDirectory(driver, out.path());
        Action(ACTION_ARCHIVE_EXPORT)->trigger();
        QVERIFY(driver.idle());
        // The export writes a sub-folder named after each ticked folder, with one .eml file for
        // each mail in it.
        const QStringList files = QDir(out.filePath(QStringLiteral("Y2019"))).entryList({QStringLiteral("*.eml")}, QDir::Files);
        QCOMPARE(files.size(), 2);
    }

    void exportWithNothingTickedAsksNoDirectory()
    {
        select(archiveRoot);
        ModalDriver driver;
        // Only one step is queued: the folder dialog is closed with Ok while nothing is ticked.
        driver.then([](QWidget* w) { qobject_cast<QDialog*>(w)->done(QMessageBox::Ok); });
        Action(ACTION_ARCHIVE_EXPORT)->trigger();
        // No directory question followed: the export stopped at the empty list.
        QVERIFY(driver.idle());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void cancellingThePickerImportsNothing()
    {
        select(archiveRoot);
        const int before = mf()->mailNumber(year);
        ModalDriver driver;
        // For import the directory question comes first and the mode 5 folder dialog second;
        // cancelling the second must leave year's count unchanged.
        pickDirectory(driver, importData());
        driver.then([](QWidget* w) {
            auto* d = qobject_cast<FileDialog*>(w);
            QVERIFY(d);
            QCOMPARE(d->mode(), 5);
            d->done(QMessageBox::Cancel);
        });
        Action(ACTION_ARCHIVE_IMPORT)->trigger();
        QVERIFY(driver.idle());
        // Waiting for idle first means a background import would already have run before the count
        // is compared.
        QVERIFY(waitIdle());
        QCOMPARE(mf()->mailNumber(year), before);
    }

    void importIntoThePickedArchiveFolder()
    {
        select(archiveRoot);
        const int before = mf()->mailNumber(year);
        ModalDriver driver;
        pickDirectory(driver, importData());
        driver.then([this](QWidget* w) {
            auto* d = qobject_cast<FileDialog*>(w);
            // setCurrentFolderID picks year in the dialog's tree, and selectedFolderID must report
            // it before Ok is clicked.
            d->setCurrentFolderID(year);
            QCOMPARE(d->selectedFolderID(), year);
            d->button(QMessageBox::Ok)->click();
        });
        Action(ACTION_ARCHIVE_IMPORT)->trigger();
        QVERIFY(waitIdle());
        // one.eml and sub/two.eml; the text file is no mail.
        QTRY_COMPARE(mf()->mailNumber(year), before + 2);
    }

    void importFromAFolderThatIsNotArchivedMakesItsArchive()
    {
        select(work);
        ModalDriver driver;
        pickDirectory(driver, importData());
        // Only the directory question is answered: with Work selected no folder dialog comes up,
        // and the mail goes to an archive folder for Work.
        Action(ACTION_ARCHIVE_IMPORT)->trigger();
        QVERIFY(waitIdle());
        // The count of 2 checked below shows that creatArchiveFolder returns the folder the import
        // already made, not a fresh empty one.
        const int made = mf()->creatArchiveFolder(work);
        QVERIFY(made > 0);
        QCOMPARE(mf()->GetParent(made), archiveRoot);
        QCOMPARE(mf()->GetName(made), QStringLiteral("Work"));
        QTRY_COMPARE(mf()->mailNumber(made), 2);
    }

    void subFolderImportAndExport()
    {
        QTemporaryDir empty;
        select(year);
        ModalDriver driver;
        // A folder without mail files: the user is told.
        pickDirectory(driver, empty.path());
        // The empty directory brings up a message box; answerBox closes it and records its text.
        driver.answerBox();
        Action(ACTION_ARCHIVE_SUB_IMPORT)->trigger();
        QCOMPARE(driver.texts.size(), 1);
        QVERIFY(driver.texts.first().contains(QStringLiteral("could be imported")));

        QTemporaryDir out;
        // The same driver is reused; its earlier steps have been used up, so the next picker gets
        // this step.
        pickDirectory(driver, out.path());
        Action(ACTION_ARCHIVE_SUB_EXPORT)->trigger();
        // The sub-folder export writes one file for each mail in year, so the file count equals
        // whatever year holds after the imports above.
        QCOMPARE(QDir(out.filePath(QStringLiteral("Y2019"))).entryList({QStringLiteral("*.eml")}, QDir::Files).size(),
                 mf()->mailNumber(year));
    }

    void deleteArchiveAsksThenRemovesEverything()
    {
        select(archiveRoot);
        ModalDriver driver;
        // The first question is cancelled, so the archive root must keep type 12.
        driver.answerBox(QMessageBox::Cancel);
        Action(ACTION_DELETE_ARCHIVE)->trigger();
        QCOMPARE(driver.texts, QStringList{QStringLiteral("archive mail will stop and all archive mails will be deleted, continue?")});
        QCOMPARE(mf()->GetType(archiveRoot), 12);

        // This folder's count is taken before the real deletion and compared with its count after
        // it.
        const int deleted = Env::folder(account, 6);
        const int deletedBefore = mf()->mailNumber(deleted);
        driver.answerBox(QMessageBox::Ok);
        Action(ACTION_DELETE_ARCHIVE)->trigger();
        // After Ok, the root and its child both read type -1.
        QCOMPARE(mf()->GetType(archiveRoot), -1);
        QCOMPARE(mf()->GetType(year), -1);
        // The archived mail is gone for good, not moved to the deleted folder.
        QCOMPARE(mf()->mailNumber(deleted), deletedBefore);
        // The deleted root was the tree's current folder, so afterwards either the mail list has
        // no current folder or the tree has moved to a valid row.
        QTRY_VERIFY(!Singleton<IMailList>::instance()->currentMailFolderExists() || tree->currentIndex().isValid());
    }
};

QTEST_MAIN(TestArchive)
#include "tst_archive.moc"
