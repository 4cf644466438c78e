// One language in Chinese: the main window and the dialogs it opens, started in zh_CN over a real engine
// with an account and mail, show no visible text that the Chinese translation left in English. Only
// addresses, numbers, product and protocol names may stay as they are.
#include "AboutDialog.h"
#include "Language.h"
#include "MainWindow.h"
#include "ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"

#include "NumberSelectionDialog.h"
#include "Work.h"
#include "folders/ADRuleManagerDialog.h"
#include "folders/ADRuleNewDialog.h"
#include "folders/FileDialog.h"
#include "folders/LabelDialog.h"
#include "folders/LabelManageDialog.h"
#include "folders/MailFolderModel.h"
#include "marrow/IMailList.h"
#include "marrow/MailRecord.h"
#include "marrow/StoreRefusal.h"
#include "marrow/TransportMessages.h"
#include "net/CertificateVerifier.h"
#include "settings/CertificatePrompt.h"
#include "settings/LockoutPwdDialog.h"
#include "settings/NewAccountDlg.h"
#include "settings/SysSettingDialog.h"
#include "settings/UserSetDlg.h"
#include "tessel/Notify.h"
#include "writer/InputEncrptyPwdDlg.h"
#include "gantry/TitleBar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeView>
#include <QtTest>

namespace {

// Words that are the same in every language: product, protocol and unit names.
const QStringList kSameInEveryLanguage = {
    "Zedo", "IMAP", "POP3", "POP", "SMTP", "SSL", "TLS", "STARTTLS", "SHA", "HTML", "KB", "MB", "GB", "Ctrl", "Shift",
    "Alt", "Del", "Enter", "Esc", "Tab", "Nimbo", "Quarn", "Mail", "eml", "http", "https", "www", "com", "txt",
    "Re", "Fw"};   // the English reply and forward prefixes, offered as such

// The English words left in a text once addresses, links, numbers and the names above are taken out.
QStringList englishWords(QString text)
{
    // Rich text is turned into its plain text first, so tag and attribute names such as span or
    // style are not counted as words. The data row "rich text" gives "<b>Today</b>", which becomes
    // "Today".
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    static const QRegularExpression address(QStringLiteral("[\\w.+-]+@[\\w.-]+"));
    static const QRegularExpression link(QStringLiteral("\\b\\w+://\\S+"));
    // A host needs a dot and a lower-case ending of two or more letters, with an optional port.
    // "imap.example.com:993" goes as one piece, while "IMAP/SMTP" has no dot and stays to be
    // judged word by word.
    static const QRegularExpression hostPort(QStringLiteral("\\b[\\w.-]+\\.[a-z]{2,}(:\\d+)?\\b"));
    // Only runs of two or more ASCII letters count. A single letter, such as the x in "3 x 4", and
    // all digits are passed over.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    text.remove(address).remove(link).remove(hostPort);
    QStringList found;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const QString w = it.next().captured();
        // The shared names are matched without regard to case, so "mail" or "COM" pass as well.
        // Every other run is kept, in order and with repeats.
        if (!kSameInEveryLanguage.contains(w, Qt::CaseInsensitive))
            found << w;
    }
    return found;
}

// The texts a person sees in a window: titles, labels, buttons, placeholders, tabs, group and combo texts,
// the actions of its visible buttons and menus, and the headers and rows of its visible item views.
class TextCollector {
public:
    // Lines of the form where: "text", each at most once.
    QStringList untranslated;
    QStringList seen;   // every text looked at

    // Reads the widgets visible under the given top window, window title first, and a hidden top
    // adds nothing. Children that are windows of their own are skipped, so a dialog is read only
    // when it is collected itself.
    void collect(QWidget* top, const QString& where)
    {
        if (!top->isVisible())
            return;
        add(where + QStringLiteral(" title"), top->windowTitle());
        for (QWidget* w : top->findChildren<QWidget*>()) {
            // isVisibleTo judges against top, so widgets on a tab page not on show are left out
            // here; collectAllTabs reads them page by page.
            if (!w->isVisibleTo(top) || w->isWindow())
                continue;
            // The location is the caller's name plus the object name, or the class name where none
            // is set, e.g. "SysSettingDialog/QLabel".
            const QString at = where + QLatin1Char('/') + (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
            // A widget gives at most one of label text, button text, placeholder or group title.
            // Its combo items, tabs, view contents and actions are read by the separate checks
            // below, so one widget can add several texts.
            if (auto* label = qobject_cast<QLabel*>(w))
                add(at, label->text());
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                add(at, button->text());
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                add(at + QStringLiteral(" placeholder"), edit->placeholderText());
            else if (auto* box = qobject_cast<QGroupBox*>(w))
                add(at, box->title());
            // Font names are the fonts' own.
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && !qobject_cast<QFontComboBox*>(w)) {
                for (int i = 0; i < combo->count(); ++i)
                    add(at, combo->itemText(i));
            }
            if (auto* tabs = qobject_cast<QTabBar*>(w)) {
                for (int i = 0; i < tabs->count(); ++i)
                    add(at + QStringLiteral(" tab"), tabs->tabText(i));
            }
            // A view whose parent widget is a combo box is skipped, since its items are the
            // combo's and were read above.
            if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QComboBox*>(w->parentWidget()))
                collectView(view, at);
            for (QAction* action : w->actions())
                if (action->isVisible())
                    add(at + QStringLiteral(" action"), action->text());
        }
    }

    // Every tab page of the window's tab widgets in turn.
    void collectAllTabs(QWidget* top, const QString& where)
    {
        // The current page is read as it stands, then each page again under "page N", so the same
        // text can be listed under two names. The page each tab widget showed is set back
        // afterwards.
        collect(top, where);
        for (QTabWidget* tabs : top->findChildren<QTabWidget*>()) {
            // The tab widgets are found once before paging. One that lies on a page not on show
            // when its turn comes is skipped.
            if (!tabs->isVisibleTo(top))
                continue;
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                collect(top, where + QStringLiteral(" page ") + QString::number(i));
            }
            tabs->setCurrentIndex(current);
        }
    }

    void add(const QString& where, const QString& text)
    {
        // Every text, empty or repeated, goes into seen, which the tests use to prove that known
        // texts were read at all.
        seen << text;
        const QStringList words = englishWords(text);
        if (!words.isEmpty()) {
            // simplified() puts multi-line texts on one line. The same location and text are
            // reported only once.
            const QString line = where + QStringLiteral(": \"") + text.simplified() + QLatin1Char('"');
            if (!untranslated.contains(line))
                untranslated << line;
        }
    }

private:
    // Header texts are read only for a tree view that shows its header, and only for columns not
    // hidden. Then the rows are read, starting from the root.
    void collectView(QAbstractItemView* view, const QString& where)
    {
        QAbstractItemModel* model = view->model();
        if (!model)
            return;
        if (auto* tree = qobject_cast<QTreeView*>(view); tree && !tree->isHeaderHidden()) {
            for (int c = 0; c < model->columnCount(); ++c)
                if (!tree->isColumnHidden(c))
                    add(where + QStringLiteral(" header"), model->headerData(c, Qt::Horizontal).toString());
        }
        collectRows(view, model, QModelIndex(), where, 0);
    }

    void collectRows(QAbstractItemView* view, QAbstractItemModel* model, const QModelIndex& parent, const QString& where,
                     int depth)
    {
        // Recursion stops below depth 4, so at most five levels of rows are read.
        if (depth > 4)
            return;
        // At most 200 rows per parent are read, which bounds the work on long lists.
        const int rows = qMin(model->rowCount(parent), 200);
        auto* tree = qobject_cast<QTreeView*>(view);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < model->columnCount(parent); ++c) {
                if (tree && tree->isColumnHidden(c))
                    continue;
                const QModelIndex index = model->index(r, c, parent);
                add(where + QStringLiteral(" row"), index.data(Qt::DisplayRole).toString());
            }
            // Children are looked up under the row's first column, where tree models hang them. A
            // row without children gives zero rows, and the recursion ends there.
            collectRows(view, model, model->index(r, 0, parent), where, depth + 1);
        }
    }
};

} // namespace

// QtTest runs the slots in declared order between initTestCase and cleanupTestCase, each _data
// slot feeding the slot of the same name. All slots share the one engine, account and main window
// made in initTestCase.
class TestChinese : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void wordsFoundInTexts_data();
    void wordsFoundInTexts();
    void mainWindow();
    void dialogs();
    void dialogTitles_data();
    void dialogTitles();

private:
    void check(const TextCollector& found);

    std::unique_ptr<MarrowTest::Env> m_env;
    MainWindow* m_window = nullptr;
    ModalCloser* m_closer = nullptr;
    // Set by initTestCase; -1 until then.
    int m_account = -1;
    int m_inbox = -1;
};

// The language is installed before the engine or any window exists, so every text built afterwards
// is translated. install returns the language it took, which must be zh_CN.
void TestChinese::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zedo"));   // the program's name, as its file gives it
    QCOMPARE(Language::install(qApp, QStringLiteral("zh_CN")), QStringLiteral("zh_CN"));
    m_env = std::make_unique<MarrowTest::Env>();
    QVERIFY(m_env->started);
    // The account is made with the POP protocol, and its id must be positive.
    m_account = m_env->addAccount(QStringLiteral("me@example.com"), QStringLiteral("POP"));
    QVERIFY(m_account > 0);
    m_inbox = IMailFolder::Instance()->inboxID(m_account);
    // Mail content is the sender's own: Chinese here, so that only the program's texts are judged. The
    // dates fill the list's groups (top mail, today, yesterday, last week, earlier this month, earlier).
    const QDateTime now = QDateTime::currentDateTime();
    // Each pair is the number of days back and the flags stored. The first mail is starred, the
    // last (70 days old) is read, and the rest carry none: six mails in all, which the inbox title
    // later counts.
    const QList<QPair<int, quint32>> ages = {{0, MAIL_STAR}, {0, 0}, {1, 0}, {8, 0}, {20, 0}, {70, MAIL_READ}};
    for (int i = 0; i < ages.size(); ++i) {
        const QByteArray raw = MarrowTest::makeMail(QStringLiteral("测试邮件 %1").arg(i),
                                                    QStringLiteral("zhang@example.com"), QStringLiteral("me@example.com"),
                                                    now.addDays(-ages[i].first), QStringLiteral("正文"));
        // store returns the new mail's id, which is positive on success.
        QVERIFY(m_env->store(m_inbox, raw, ages[i].second) > 0);
    }
    m_closer = new ModalCloser;
    // The window is marked ready and told it is set up, then shown on the inbox. The list takes
    // the folder later, hence the waits.
    m_window = Singleton<MainWindow>::instance();
    m_window->markReady();
    emit m_window->sigInited();
    m_window->selectFolder(m_inbox);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), m_inbox);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestChinese::cleanupTestCase()
{
    // The env goes last, after the helpers and notifications that may still use it.
    delete m_closer;
    DeleteAllNotify();
    m_env.reset();
}

void TestChinese::wordsFoundInTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    // This text has no ASCII letters at all, so it yields no words.
    QTest::newRow("chinese") << QStringLiteral("收件箱(共3封)") << QStringList();
    QTest::newRow("english") << QStringLiteral("Inbox") << QStringList{"Inbox"};
    QTest::newRow("mixed") << QStringLiteral("解除 Lock") << QStringList{"Lock"};
    QTest::newRow("address") << QStringLiteral("张三 <zhang@example.com>") << QStringList();
    QTest::newRow("server and port") << QStringLiteral("imap.example.com:993") << QStringList();
    QTest::newRow("protocol and product") << QStringLiteral("IMAP/SMTP 服务 Zedo") << QStringList();
    // KB is one of the shared names, digits never match, and x is a single letter.
    QTest::newRow("numbers and one letter") << QStringLiteral("12 KB, 3 x 4") << QStringList();
    QTest::newRow("rich text") << QStringLiteral("<b>Today</b>") << QStringList{"Today"};
}

void TestChinese::wordsFoundInTexts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(englishWords(text), words);
}

void TestChinese::check(const TextCollector& found)
{
    // Every untranslated line is printed before the single check, so one run lists all of them,
    // not just the first.
    for (const QString& line : found.untranslated)
        qWarning("untranslated: %s", qPrintable(line));
    QVERIFY2(found.untranslated.isEmpty(),
             qPrintable(QStringLiteral("%1 texts left in English (listed above)").arg(found.untranslated.size())));
}

void TestChinese::mainWindow()
{
    TextCollector found;
    // First the window is read as it opens on the inbox.
    found.collect(m_window, QStringLiteral("MainWindow"));
    // The star folder and the label node show what they are, also in the list's title.
    m_window->selectFolder(IMailFolder::Instance()->GetAccountSystemFolderID(m_account, 4));
    // The test waits only until the list leaves the inbox, so the second reading sees the other
    // folder.
    QTRY_VERIFY(Singleton<IMailList>::instance()->currentMailFolder() != m_inbox);
    found.collect(m_window, QStringLiteral("MainWindow (drafts)"));
    // The inbox is selected again before check, which may end the slot.
    m_window->selectFolder(m_inbox);
    check(found);
    // The folder tree, the list's groups and its title were read.
    for (const char* shown : {"收件箱", "草稿箱", "常用文件夹", "星标邮件", "今天", "昨天"})
        QVERIFY2(found.seen.contains(QString::fromUtf8(shown)), shown);
    // filter matches any text that contains this one. Here that is the inbox title, with
    // full-width parentheses and the count of the six mails stored in initTestCase.
    QVERIFY(!found.seen.filter(QStringLiteral("收件箱（共6封）")).isEmpty());
}

void TestChinese::dialogs()
{
    TextCollector found;
    // Each dialog is shown, waited on until exposed and read on every tab page, then closed and
    // deleted before the next one is made.
    auto look = [&found](QWidget* dialog, const QString& name) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        found.collectAllTabs(dialog, name);
        dialog->close();
        delete dialog;
    };
    look(new SysSettingDialog, QStringLiteral("SysSettingDialog"));
    look(new UserSetDlg(m_account), QStringLiteral("UserSetDlg"));
    look(new NewAccountDlg, QStringLiteral("NewAccountDlg"));
    // One dialog is made for each mode, each named with its mode's number.
    for (int mode : {LockoutPwdDialog::ModeSet, LockoutPwdDialog::ModeUnlock, LockoutPwdDialog::ModeRemove,
                     LockoutPwdDialog::ModeChange})
        look(new LockoutPwdDialog(mode), QStringLiteral("LockoutPwdDialog %1").arg(mode));
    look(new LabelManageDialog, QStringLiteral("LabelManageDialog"));
    look(new ADRuleManagerDialog, QStringLiteral("ADRuleManagerDialog"));
    look(new AboutDialog, QStringLiteral("AboutDialog"));
    look(new FileDialog(FileDialog::NewFolder, MailFolderModel::folderIndex(m_inbox), MailFolderModel::firstLevelIndex(m_inbox)),
         QStringLiteral("FileDialog"));
    look(new LabelDialog(LabelDialog::NewLabel, QString(), QString()), QStringLiteral("LabelDialog"));
    look(new ADRuleNewDialog, QStringLiteral("ADRuleNewDialog"));
    look(new NumberSelectionDialog(m_inbox, 120), QStringLiteral("NumberSelectionDialog"));
    // What the engine reports about an account's servers.
    using TransportMessages::Work;
    // Each of the three kinds of work is paired with each error code from 0 up to RejectedForGood
    // inclusive. englishWords removes the address and host given, so only the program's wording is
    // judged.
    for (Work work : {Work::Receive, Work::Send, Work::Check})
        for (int code = 0; code <= int(marrow::net::TransportErrorCode::RejectedForGood); ++code)
            found.add(QStringLiteral("server failure %1 %2").arg(int(work)).arg(code),
                      TransportMessages::failure(work, QStringLiteral("li.lei@example.cn"), QStringLiteral("mail.example.com:993"), code));
    for (bool sentAgain : {false, true})
        found.add(QStringLiteral("failed send kept in Drafts"), TransportMessages::keptInDrafts(sentAgain));
    found.add(QStringLiteral("sent copy kept in Drafts"),
              TransportMessages::sentCopyKeptInDrafts(QStringLiteral("li.lei@example.cn"), QString::fromUtf8("周报")));
    // What the engine says of a store that does not take new mail (the data folder's path is a name).
    for (StoreRefusal::Cause cause : {StoreRefusal::Cause::DiskFull, StoreRefusal::Cause::CannotWrite})
        for (qint64 available : {qint64(-1), qint64(4096)}) {
            StoreRefusal::Finding f;
            f.cause = cause;
            f.available = available;
            f.needed = 1 << 20;
            f.where = QString::fromUtf8("/数据");
            found.add(QStringLiteral("store refused new mail"), StoreRefusal::receiveText(QStringLiteral("li.lei@example.cn"), f));
            found.add(QStringLiteral("store refused a mail to keep"), StoreRefusal::keepText(f));
        }
    found.add(QStringLiteral("store refused, work list"), StoreRefusal::workText());
    marrow::net::CertificateInfo certificate;
    certificate.subject = certificate.issuer = QStringLiteral("CN=mail.example.com");
    certificate.problem = QStringLiteral("The certificate is NOT trusted.");
    // The same certificate is checked with and without a host mismatch, at the current time.
    for (bool otherHost : {false, true}) {
        certificate.hostMismatch = otherHost;
        found.add(QStringLiteral("certificate reason"), CertificatePrompt::reasonText(certificate, QDateTime::currentDateTimeUtc()));
    }
    check(found);
}

// A dialog's title names it, in its title bar and where the desktop lists windows (task bar, window
// switcher): never another dialog's title that happens to share a source text.
void TestChinese::dialogTitles_data()
{
    // Each row names a dialog for dialogTitles and gives its expected title. The two label-editing
    // constructors must give the same title.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("title");
    QTest::newRow("new label") << "new label" << QString::fromUtf8("新建标签");
    QTest::newRow("edit label") << "edit label" << QString::fromUtf8("编辑标签");
    QTest::newRow("edit label by name") << "edit label by name" << QString::fromUtf8("编辑标签");
    QTest::newRow("mail password") << "mail password" << QString::fromUtf8("邮件加密");
    QTest::newRow("set lock") << "set lock" << QString::fromUtf8("系统锁定密码");
    QTest::newRow("unlock") << "unlock" << QString::fromUtf8("解锁");
    QTest::newRow("remove lock") << "remove lock" << QString::fromUtf8("解除锁定");
    QTest::newRow("change lock") << "change lock" << QString::fromUtf8("修改锁定密码");
    QTest::newRow("tasks") << "tasks" << QString::fromUtf8("任务状态");
    QTest::newRow("about") << "about" << QString::fromUtf8("关于");
    QTest::newRow("label manager") << "label manager" << QString::fromUtf8("标签管理");
}

// Builds the dialog the row names. An unknown name leaves d null and fails the QVERIFY.
void TestChinese::dialogTitles()
{
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    Dialog* d = nullptr;
    // The tasks dialog comes from the main window, so it is read but not deleted here.
    bool owned = true;
    if (dialog == QLatin1String("new label"))
        d = new LabelDialog(LabelDialog::NewLabel, QString(), QString());
    else if (dialog == QLatin1String("edit label"))
        d = new LabelDialog(MailLabel{});
    else if (dialog == QLatin1String("edit label by name"))
        d = new LabelDialog(LabelDialog::EditLabel, QStringLiteral("项目"), QStringLiteral("#ff0000"));
    else if (dialog == QLatin1String("mail password"))
        d = new InputEncrptyPwdDlg;
    else if (dialog == QLatin1String("set lock"))
        d = new LockoutPwdDialog(LockoutPwdDialog::ModeSet);
    else if (dialog == QLatin1String("unlock"))
        d = new LockoutPwdDialog(LockoutPwdDialog::ModeUnlock);
    else if (dialog == QLatin1String("remove lock"))
        d = new LockoutPwdDialog(LockoutPwdDialog::ModeRemove);
    else if (dialog == QLatin1String("change lock"))
        d = new LockoutPwdDialog(LockoutPwdDialog::ModeChange);
    else if (dialog == QLatin1String("tasks"))
        d = m_window->work(), owned = false;
    else if (dialog == QLatin1String("about"))
        d = new AboutDialog;
    else if (dialog == QLatin1String("label manager"))
        d = new LabelManageDialog;
    QVERIFY(d);
    // The window title and the title bar's left text must both equal the row's title.
    QCOMPARE(d->windowTitle(), title);
    QCOMPARE(d->getTitleBar()->leftTitle(), title);
    if (owned)
        delete d;
}

// QTEST_MAIN makes the application object and runs the slots of TestChinese.
QTEST_MAIN(TestChinese)
#include "tst_chinese.moc"
