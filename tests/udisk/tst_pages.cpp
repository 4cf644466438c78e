// The wizard's pages driven offscreen on the real engine, with folders standing for drives: the drive
// page's rules, the account page's counts and choices, the progress dialog's arithmetic and endings, the
// step header, and the send-all prompt.
#include "../app/ModalCloser.h"
#include "../shared/EngineTestEnv.h"

#include "udisk/DetectionDevicesWget.h"
#include "udisk/UDiskAccountListModel.h"
#include "udisk/UDiskBinding.h"
#include "udisk/UDiskDloadCopyFile.h"
#include "udisk/UDiskDriverDelegate.h"
#include "udisk/UDiskProgressRules.h"
#include "udisk/UDiskSelectListModel.h"
#include "udisk/UDiskSelectUserList.h"
#include "udisk/UDiskSendAllDialog.h"
#include "udisk/UDiskUserSelectView.h"
#include "udisk/UDiskWizard.h"
#include "udisk/UdiskToolBar.h"

#include "gantry/ComboBox.h"
#include "gantry/UiHelpers.h"
#include "marrow/CConfigMgr.h"
#include "marrow/EngineEvents.h"
#include "marrow/MarrowCore.h"
#include "marrow/UDiskDrives.h"
#include "marrow/UDiskMail.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QHash>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include "marrow/AccountMgr.h"
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cmath>

using EngineTest::Env;

namespace {
// Builds a drive entry named STICK with 8 GiB in total and the given free bytes. Its root is
// /media/stick followed by the letter, so 'D' gives "/media/stickD", which driveRules looks for in
// the name role.
U_STORAGE drive(char letter, unsigned long long free)
{
    U_STORAGE d;
    d.driveLetter = letter;
    d.volumeName = "STICK";
    d.rootPath = QStringLiteral("/media/stick%1").arg(QChar::fromLatin1(letter));
    d.totalBytes = 8ULL << 30;
    d.freeBytes = free;
    return d;
}

// Smallest message the store takes here: four headers with CRLF line ends, an empty line, and a
// one-line body. The date is formatted by the environment's helper.
QByteArray message(const QString& subject, const QDateTime& date)
{
    return QStringLiteral("From: a@example.org\r\nTo: b@example.org\r\nSubject: %1\r\nDate: %2\r\n\r\nbody\r\n")
        .arg(subject, EngineTest::rfcDate(date))
        .toUtf8();
}

// WCAG 2 contrast ratio of two colours (1 to 21).
double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance: each sRGB channel is linearised, then weighted by 0.2126, 0.7152 and
    // 0.0722.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter luminance plus 0.05 over the darker plus 0.05. White on black gives 1.05/0.05 =
    // 21, and a colour against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of a widget's area is painted in, as its window shows it: the page behind a label.
QColor backgroundBehind(QWidget* widget)
{
    // Grabs the window over the widget's rectangle, so whatever parents paint behind the widget is
    // counted too.
    QWidget* window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    const QImage shot = window->grab(area).toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000u];
    // Starting from 0 works because every key has its alpha bits set, so 0 is never a key.
    // counts.value(0) is therefore 0, and the first colour counted takes its place.
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(most))
            most = it.key();
    return QColor::fromRgb(most);
}
}

// Slots run in declaration order on one engine, with the folder "one" as the only drive.
// accountPageCountsAndChoices adds accounts and mail that the later wizard row relies on.
// progressDialogIncompleteCopy comes last because it adds an account and mail of its own.
class TestPages : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Env> m_env;
    // Holds the folder that serves as the single drive.
    QTemporaryDir m_drives;
    // User configuration home for the run; the user-scope native settings read in
    // progressDialogFullInstall end up here.
    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        // Creates "one" and points the drive variable at it, so the engine lists exactly one drive
        // rooted at this folder. drivePageShowsTheDriveAndNotices renames it to act out a removal.
        QDir(m_drives.path()).mkpath(QStringLiteral("one"));
        qputenv("ZEDO_UDISK_DRIVES", QFile::encodeName(m_drives.path() + QStringLiteral("/one")));
        m_env.reset(new Env);
        QVERIFY(m_env->started);
    }
    // Stops the engine before the temporary folders are destroyed with the object.
    void cleanupTestCase() { m_env.reset(); }

    void rangePopupIsReadable()
    {
        // The page's white-on-blue list style must not reach the range box's popup list.
        UDiskSelectUserList page(false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ComboBox* box = page.rangeBox();
        // A click on the box's centre opens its popup list.
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QAbstractItemView* view = box->view();
        QTRY_VERIFY(view->isVisible());
        // One grab of the popup's viewport serves every row.
        const QImage shot = view->viewport()->grab().toImage();
        for (int row = 0; row < box->count(); ++row) {
            // The current row is skipped, since its highlight changes both its text and its
            // background colours.
            if (row == box->currentIndex())
                continue;
            // Intersected with the image, so a row partly outside the viewport is read only where
            // pixels exist.
            const QRect r = view->visualRect(box->model()->index(row, 0)).intersected(shot.rect());
            // The background is sampled one pixel in from the row's right edge, on its middle
            // line.
            const QRgb background = shot.pixel(r.right() - 1, r.center().y());
            int ink = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ink += qAbs(qGray(shot.pixel(x, y)) - qGray(background)) > 100 ? 1 : 0;
            QVERIFY2(ink > 20, qPrintable(QStringLiteral("row %1: %2 pixels of text").arg(row).arg(ink)));
        }
        // Closes the popup, so no open list is left for the next slot.
        box->hidePopup();
    }

    // The pages' warnings (no account to install, a drive too small, a failed install) were red on the
    // pages' blue, about 1:1: each reads at 4.5:1 at least against the page behind it (WCAG AA).
    void warningsAreReadable_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("account page: the tip") << 0;
        QTest::newRow("drive page: not enough room") << 1;
        QTest::newRow("progress: install failed") << 2;
    }
    void warningsAreReadable()
    {
        QFETCH(int, page);
        // Owns whichever page the row builds and deletes it when the row ends.
        std::unique_ptr<QWidget> shown;
        QLabel* warning = nullptr;
        if (page == 0) {
            auto* accounts = new UDiskSelectUserList(false);
            shown.reset(accounts);
            warning = accounts->tipLabel();
        } else if (page == 1) {
            auto* drives = new DetectionDevicesWget(false);
            shown.reset(drives);
            warning = drives->wrongTip();
            // The drive page shows this warning only when there is too little room, so the text is
            // set and the label shown by hand.
            warning->setText(QStringLiteral("select device free is not enough"));
            warning->show();
        } else {
            // Drive 'Q' is never handed out. The failure event ends the progress page and shows
            // its failed status label.
            UDiskMail::UDISK_PARAMS order;
            order.driveLetter = 'Q';
            auto* progress = new UDiskDloadCopyFile(order, 0, false, true, QString());
            shown.reset(progress);
            ExecNotify(NOTIFY_UDISK, EV_UDISK_INSTALL_FAILED, nullptr);
            QTRY_COMPARE(progress->phase(), UDiskDloadCopyFile::Ended);
            warning = progress->statusLabel();
            QCOMPARE(warning->objectName(), QStringLiteral("failedLab"));
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        QVERIFY(warning->isVisible() && !warning->text().isEmpty());
        // The colour the label's palette gives its text.
        const QColor ink = warning->palette().color(warning->foregroundRole());
        const QColor behind = backgroundBehind(warning);
        // The background found must be the page colour the test names, so the ratio is measured
        // against the page behind the label.
        QCOMPARE(behind, QColor(QStringLiteral("#2e94d1")));
        const double ratio = contrast(ink, behind);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1").arg(ink.name(), behind.name()).arg(ratio, 0, 'f', 2)));
    }

    // The download's "Skip" link with the program's own style sheets loaded, as the running program has
    // them: its text reads at 4.5:1 at least against what is painted behind it (the common button box
    // made it white on white), in each state of the button and in both languages.
    void skipLinkIsReadable_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        // Six rows: three button states in each of two languages, each with the caption expected
        // from that language's translation.
        for (const QString state : {"normal", "hover", "pressed"}) {
            QTest::newRow(qPrintable("en " + state)) << "en" << state << "Skip";
            QTest::newRow(qPrintable("zh_CN " + state)) << "zh_CN" << state << QString::fromUtf8("跳过");
        }
    }
    void skipLinkIsReadable()
    {
        QFETCH(QString, language);
        QFETCH(QString, state);
        QFETCH(QString, text);
        QTranslator translator;
        // Loaded from the resources and installed before the dialog is built, so the dialog's
        // texts are translated when it is created.
        QVERIFY(translator.load(QStringLiteral(":/rs/%1.qm").arg(language)));
        QCoreApplication::installTranslator(&translator);
        const QString common = ReadAllText(QStringLiteral(":/qss/common.qss"));
        const QString dialogs = ReadAllText(QStringLiteral(":/qss/dialog.qss"));
        QVERIFY(!common.isEmpty() && !dialogs.isEmpty());
        // Both of the program's style sheets, joined and applied to the whole application.
        qApp->setStyleSheet(common + dialogs);
        {
            UDiskMail::UDISK_PARAMS order;
            // With a total of 1000000 and download on, the dialog opens in its download phase,
            // where the Skip button is shown.
            UDiskDloadCopyFile dialog(order, 1000000, true, false, QString());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(dialog.phase(), UDiskDloadCopyFile::Downloading);
            auto* skip = dialog.findChild<QPushButton*>(QStringLiteral("m_pJumpBtn"));
            QVERIFY(skip && skip->isVisible());
            QCOMPARE(skip->text(), text);
            if (state == QLatin1String("hover"))
                skip->setAttribute(Qt::WA_UnderMouse, true);
            else if (state == QLatin1String("pressed"))
                skip->setDown(true);
            // What the window paints where the link stands: its background is the colour most of that
            // area has, its text the colour farthest from it.
            const QImage shot = dialog.grab(QRect(skip->mapTo(&dialog, QPoint(0, 0)), skip->size())).toImage();
            QHash<QRgb, int> counts;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    ++counts[shot.pixel(x, y) | 0xff000000u];
            // Starts from the first counted colour; any colour with a higher count then replaces
            // it.
            QRgb most = counts.cbegin().key();
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.value() > counts.value(most))
                    most = it.key();
            const QColor behind = QColor::fromRgb(most);
            // Starts at the background itself, a ratio of 1, and moves to whichever counted colour
            // contrasts with it most.
            QColor ink = behind;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (contrast(QColor::fromRgb(it.key()), behind) > contrast(ink, behind))
                    ink = QColor::fromRgb(it.key());
            const double ratio = contrast(ink, behind);
            // Restored before the check, because a failing QVERIFY2 returns at once, and the style
            // sheet and translator would otherwise stay for every later slot.
            qApp->setStyleSheet(QString());
            QCoreApplication::removeTranslator(&translator);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1").arg(ink.name(), behind.name()).arg(ratio, 0, 'f', 2)));
        }
        // Also reached on the success path; clearing again is harmless, and removeTranslator on a
        // translator that is no longer installed only returns false.
        qApp->setStyleSheet(QString());
        QCoreApplication::removeTranslator(&translator);
    }

    // ---- drive page
    void driveRules_data()
    {
        QTest::addColumn<qulonglong>("free");
        QTest::addColumn<bool>("usableFirst");
        QTest::addColumn<bool>("usableClicked");
        // Rows around 524288000 bytes, which is 500 × 1048576: the preselected drive is usable
        // from exactly that amount, a clicked drive only above it.
        QTest::newRow("one byte short") << qulonglong(524287999) << false << false;
        QTest::newRow("exactly 500 MiB") << qulonglong(524288000) << true << false;
        QTest::newRow("one byte more") << qulonglong(524288001) << true << true;
        QTest::newRow("plenty") << qulonglong(8ULL << 30) << true << true;
    }
    // The preselected first drive needs at least 500 MiB; a drive chosen by a click needs more.
    void driveRules()
    {
        QFETCH(qulonglong, free);
        QFETCH(bool, usableFirst);
        QFETCH(bool, usableClicked);
        UDiskSelectListModel model;
        // Drive 'D' has the row's free space and 'E' has 1 GiB; the first drive listed is
        // preselected.
        model.setDrives({drive('D', free), drive('E', 1ULL << 30)});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.selectedDrive(), 'D');
        QCOMPARE(model.selectedDriveUsable(), usableFirst);
        QVERIFY(model.data(model.index(0), UDiskSelectListModel::SelectedRole).toBool());
        QVERIFY(!model.data(model.index(1), UDiskSelectListModel::SelectedRole).toBool());
        QVERIFY(model.data(model.index(0), UDiskSelectListModel::NameRole).toString().contains(QStringLiteral("/media/stickD")));
        // An unknown role, here 300, gives an invalid value.
        QVERIFY(!model.data(model.index(0), 300).isValid());
        QCOMPARE(UDiskMail::kMinimumFreeBytes, 524288000ULL);
        // The clicked rule is a strict comparison with the constant, so the row at exactly
        // 524288000 bytes is usable when preselected but not when clicked.
        QCOMPARE(usableClicked, free > UDiskMail::kMinimumFreeBytes);
    }

    void installableDrives_data()
    {
        QTest::addColumn<bool>("removable");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("offered");
        QTest::newRow("removable, writable") << true << false << true;
        QTest::newRow("removable, read-only") << true << true << false;
        QTest::newRow("fixed disk") << false << false << false;
        QTest::newRow("fixed, read-only") << false << true << false;
    }
    void installableDrives()
    {
        QFETCH(bool, removable);
        QFETCH(bool, readOnly);
        QFETCH(bool, offered);
        // Only a drive that is both removable and writable is offered.
        QCOMPARE(UDiskDrives::installable(removable, readOnly), offered);
    }

    // The machine's own disks are never offered; with no folder standing in, only removable media count.
    void fixedDisksAreNotListed()
    {
        // Saved and put back, so the following slots keep the one-folder drive list.
        const QByteArray saved = qgetenv("ZEDO_UDISK_DRIVES");
        qunsetenv("ZEDO_UDISK_DRIVES");
        // With the variable unset, the real drives are listed; none of them may be the root
        // filesystem.
        for (const UDiskDrive& d : UDiskDrives::list())
            QVERIFY2(d.rootPath != QLatin1String("/"), qPrintable(d.rootPath));
        qputenv("ZEDO_UDISK_DRIVES", saved);
    }

    void drivePageShowsTheDriveAndNotices()
    {
        DetectionDevicesWget page(false);
        page.show();
        // The one folder drive is listed. Whether Next is enabled follows selectedDriveUsable,
        // because the free space of the temporary folder's volume depends on the machine.
        QCOMPARE(page.model()->rowCount(), 1);
        QVERIFY(page.listView()->isVisible());
        // A temporary folder's volume has the room here; the next step follows the rule.
        QCOMPARE(page.nextButton()->isEnabled(), page.model()->selectedDriveUsable());
        // The first step label reads "select udisk", and this header has no fourth step label.
        QCOMPARE(page.header()->stepLabel(0)->text(), QStringLiteral("select udisk"));
        QVERIFY(page.header()->stepLabel(3) == nullptr);

        // The drive is pulled out: the engine's removal event makes the page look again.
        QDir(m_drives.path()).rename(QStringLiteral("one"), QStringLiteral("one-gone"));
        ExecNotify(NOTIFY_UDISK, EV_UDISK_REMOVED, nullptr);
        QTRY_COMPARE(page.model()->rowCount(), 0);
        QVERIFY(!page.nextButton()->isEnabled());
        // With no drive the list is hidden, Next is disabled, and no warning about room is shown.
        QVERIFY(!page.listView()->isVisible());
        QVERIFY(!page.wrongTip()->isVisible());
        // Renamed back, the folder is listed again as soon as Redetect is clicked; no wait is
        // needed.
        QDir(m_drives.path()).rename(QStringLiteral("one-gone"), QStringLiteral("one"));
        QTest::mouseClick(page.redetectButton(), Qt::LeftButton);
        QCOMPARE(page.model()->rowCount(), 1);
    }

    void driveRowFitsThePage()
    {
        // The whole row, capacities included, stays inside the list (in Chinese too, where the
        // capacity texts are the longer part).
        DetectionDevicesWget page(false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.model()->rowCount(), 1);
        QListView* view = page.listView();
        const QModelIndex row = page.model()->index(0);
        // The text rectangle of the first row must end inside the viewport's width.
        const QRect text = UDiskDriverDelegate::textRect(view->visualRect(row));
        QVERIFY2(text.right() < view->viewport()->width(), qPrintable(QString::number(text.right())));
        const QFontMetrics metrics = view->fontMetrics();
        // A name long enough that it has to be shortened to fit the row.
        const QString name = QStringLiteral("A VERY LONG VOLUME LABEL OF A STICK (Q:)");
        const QString free = row.data(UDiskSelectListModel::FreeRole).toString();
        const QString total = row.data(UDiskSelectListModel::TotalRole).toString();
        // The shown text must fit the width and still end with the whole capacity texts.
        const QString shown = UDiskDriverDelegate::shownText(metrics, name, free, total, text.width());
        QVERIFY2(metrics.horizontalAdvance(shown) <= text.width(), qPrintable(shown));
        QVERIFY2(shown.endsWith((free + total).trimmed()), qPrintable(shown + QStringLiteral(" in %1 px; capacity %2 px: ").arg(text.width()).arg(metrics.horizontalAdvance(free + total)) + free + total));
        // A name that fits is shown whole.
        const QString whole = QStringLiteral("S (Q:)") + free + total;
        QCOMPARE(UDiskDriverDelegate::shownText(metrics, QStringLiteral("S (Q:)"), free, total, metrics.horizontalAdvance(whole)),
                 whole);
        // Short of room, the name gives way before the capacities.
        const QString squeezed = UDiskDriverDelegate::shownText(metrics, QStringLiteral("STICK (Q:)"), free, total,
                                                                metrics.horizontalAdvance(whole) - 5);
        QVERIFY2(squeezed.endsWith(free + total) && squeezed.startsWith(QLatin1Char('S')), qPrintable(squeezed));
    }

    void drivePageCopyOnlyHeader()
    {
        // Constructed with true, the header shows the copy-only steps: the second label reads
        // "2.install udisk" and the third is empty.
        DetectionDevicesWget page(true);
        QCOMPARE(page.header()->stepLabel(1)->text(), QStringLiteral("2.install udisk"));
        QCOMPARE(page.header()->stepLabel(1)->objectName(), QStringLiteral("m_pRightLabel"));
        QCOMPARE(page.header()->stepLabel(2)->text(), QString());
    }

    void drivePageCloseAsksFirst()
    {
        DetectionDevicesWget page(false);
        page.show();
        ModalCloser closer;
        // Cancel on the quit question keeps the page open, and the question's text is among the
        // texts the closer saw.
        closer.answer = [](QWidget* box) {
            if (auto* d = qobject_cast<Dialog*>(box))
                d->done(QMessageBox::Cancel);
        };
        page.close();
        QVERIFY(page.isVisible());
        QVERIFY(closer.seen.join(QString()).contains(QStringLiteral("are you sure quit install")));
        // Ok on the quit question closes the page with result Cancel.
        closer.answer = [](QWidget* box) {
            if (auto* d = qobject_cast<Dialog*>(box))
                d->done(QMessageBox::Ok);
        };
        page.close();
        QCOMPARE(page.result(), int(QMessageBox::Cancel));
    }

    // ---- account page
    void accountPageCountsAndChoices()
    {
        // Only accounts in this domain are listed on the page; the domain is cleared at the end of
        // the slot.
        Singleton<CConfigMgr>::instance()->set(QStringLiteral("ServiceMailDomain"), QStringLiteral("service.example"));
        const int a = Env::addAccount(QStringLiteral("a@service.example"));
        const int b = Env::addAccount(QStringLiteral("b@service.example"));
        const int other = Env::addAccount(QStringLiteral("c@other.example"));
        QVERIFY(a > 0 && b > 0 && other > 0);
        const QDateTime now = QDateTime::currentDateTime();
        // b has one mail three days old; the other account has one a minute old, but in another
        // domain.
        QVERIFY(Env::store(Env::inbox(b), message(QStringLiteral("b three days"), now.addDays(-3))) > 0);
        QVERIFY(Env::store(Env::inbox(other), message(QStringLiteral("other today"), now.addSecs(-60))) > 0);

        UDiskSelectUserList page(false);
        page.show();
        UDiskAccountListModel* model = page.listView()->accountModel();
        QCOMPARE(model->rowCount(), 2);   // the other domain's account never appears
        QCOMPARE(model->data(model->index(0), UDiskAccountListModel::NameRole).toString(), QStringLiteral("a@service.example"));
        // The first row starts checked and carries the login mark; the second starts unchecked.
        QVERIFY(model->data(model->index(0), UDiskAccountListModel::CheckedRole).toBool());
        QVERIFY(model->data(model->index(0), UDiskAccountListModel::LoginRole).toBool());
        QVERIFY(!model->data(model->index(1), UDiskAccountListModel::CheckedRole).toBool());
        // The range starts at one day.
        QCOMPARE(page.dateRangeDays(), 1);
        // a has no mail of the last day: no install, and the tip says why.
        QTRY_COMPARE(model->pendingCounts(), 0);
        QVERIFY(!page.nextButton()->isEnabled());
        QCOMPARE(page.tipLabel()->text(), QStringLiteral("disable to install"));

        // Checking b (a press on its row) and choosing seven days enables the install.
        QListView* view = page.listView();
        // A click on the centre of b's row toggles its check.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(1)).center());
        QVERIFY(model->data(model->index(1), UDiskAccountListModel::CheckedRole).toBool());
        // Range index 1 means seven days, and the accounts are counted again.
        page.rangeBox()->setCurrentIndex(1);
        QCOMPARE(page.dateRangeDays(), 7);
        QTRY_COMPARE(model->pendingCounts(), 0);
        // b's three-day-old mail falls within seven days, so its count is 1.
        QCOMPARE(model->data(model->index(1), UDiskAccountListModel::MailCountRole).toInt(), 1);
        QVERIFY(page.nextButton()->isEnabled());
        QVERIFY(!page.tipLabel()->isVisible());

        // A press below the rows changes nothing.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, view->viewport()->height() - 2));
        QVERIFY(model->data(model->index(1), UDiskAccountListModel::CheckedRole).toBool());

        int login = -1;
        std::vector<UMIAL_EXPORT> exports;
        std::vector<int> ids;
        // Gives the login account's id, one export per checked row in row order with its count,
        // days and download flag, and the checked ids.
        page.selectedAccounts(login, exports, ids, true);
        QCOMPARE(login, a);
        QCOMPARE(int(exports.size()), 2);
        QCOMPARE(exports.at(1).accountId, b);
        QCOMPARE(exports.at(1).mailCount, 1);
        QCOMPARE(exports.at(1).days, 7);
        QVERIFY(exports.at(1).download);
        QCOMPARE(ids, std::vector<int>({a, b}));
        QCOMPARE(page.loginAccountName(), QStringLiteral("a@service.example"));

        // Unchecking a takes its login mark; no other row gets one.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(0)).center());
        QVERIFY(!model->data(model->index(0), UDiskAccountListModel::LoginRole).toBool());
        QVERIFY(!model->data(model->index(1), UDiskAccountListModel::LoginRole).toBool());
        QCOMPARE(page.loginAccountName(), QStringLiteral("b@service.example"));

        // "last step" goes back, "next step" installs.
        QTest::mouseClick(page.lastButton(), Qt::LeftButton);
        QCOMPARE(page.result(), int(QMessageBox::Save));
        // The three accounts and their mail stay in the engine for the later slots.
        Singleton<CConfigMgr>::instance()->set(QStringLiteral("ServiceMailDomain"), QString());
    }

    void rangeChoices_data()
    {
        // Range index to days: 0 gives 1, 1 gives 7, 2 gives 30, and 3 gives 0.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("days");
        QTest::newRow("one day") << 0 << 1;
        QTest::newRow("seven days") << 1 << 7;
        QTest::newRow("thirty days") << 2 << 30;
        QTest::newRow("none") << 3 << 0;
    }
    void rangeChoices()
    {
        QFETCH(int, index);
        QFETCH(int, days);
        QCOMPARE(UDiskAccountListModel::daysOfRange(index), days);
    }

    // ---- progress arithmetic
    void downloadArithmetic_data()
    {
        // Rows start from 0 downloaded. A report equal to the total still counts only 990000 of
        // 1000000, which is 99 percent, and the bar shows 49. A total of 50 counts nothing, and
        // with no total the bar shows -1.
        QTest::addColumn<qulonglong>("total");
        QTest::addColumn<qlonglong>("report");
        QTest::addColumn<qulonglong>("downloaded");
        QTest::addColumn<int>("bar");
        QTest::newRow("a little") << qulonglong(1000000) << qlonglong(1000) << qulonglong(1000) << 2;
        QTest::newRow("half") << qulonglong(1000000) << qlonglong(500000) << qulonglong(500000) << 25;
        QTest::newRow("all of it: 99 %") << qulonglong(1000000) << qlonglong(1000000) << qulonglong(990000) << 49;
        QTest::newRow("tiny total shows nothing") << qulonglong(50) << qlonglong(50) << qulonglong(0) << -1;
        QTest::newRow("no total") << qulonglong(0) << qlonglong(10) << qulonglong(0) << -1;
    }
    void downloadArithmetic()
    {
        QFETCH(qulonglong, total);
        QFETCH(qlonglong, report);
        QFETCH(qulonglong, downloaded);
        QFETCH(int, bar);
        // Downloaded count after one report, starting from 0.
        const quint64 now = UDiskProgressRules::downloadedAfter(0, total, report);
        QCOMPARE(qulonglong(now), downloaded);
        QCOMPARE(UDiskProgressRules::downloadBar(now, total), bar);
    }

    void copyArithmetic_data()
    {
        // Full install: the first report shows 52 and half done shows 75. Copy only: 2 and 50. A
        // total of 0 gives the first-report value, with no division by zero.
        QTest::addColumn<qlonglong>("done");
        QTest::addColumn<qlonglong>("total");
        QTest::addColumn<bool>("copyOnly");
        QTest::addColumn<int>("bar");
        QTest::newRow("full, first report") << qlonglong(0) << qlonglong(1000) << false << 52;
        QTest::newRow("full, half") << qlonglong(500) << qlonglong(1000) << false << 75;
        QTest::newRow("copy only, first") << qlonglong(0) << qlonglong(1000) << true << 2;
        QTest::newRow("copy only, half") << qlonglong(500) << qlonglong(1000) << true << 50;
        QTest::newRow("nothing to copy, full") << qlonglong(0) << qlonglong(0) << false << 52;
        QTest::newRow("nothing to copy, copy only") << qlonglong(0) << qlonglong(0) << true << 2;
    }
    void copyArithmetic()
    {
        QFETCH(qlonglong, done);
        QFETCH(qlonglong, total);
        QFETCH(bool, copyOnly);
        QFETCH(int, bar);
        QCOMPARE(UDiskProgressRules::copyBar(done, total, copyOnly), bar);
    }

    // ---- progress dialog
    void progressDialogFullInstall()
    {
        std::vector<U_STORAGE> drives;
        // The engine lists exactly the one folder drive.
        QCOMPARE(UDiskMail::instance()->driverlist(drives), 1);
        UDiskMail::UDISK_PARAMS order;
        order.driveLetter = drives.front().driveLetter;
        // Built without a download and not copy-only, the dialog starts in the copy phase with the
        // bar at 50.
        UDiskDloadCopyFile dialog(order, 0, false, false, QStringLiteral("a@service.example"));
        dialog.show();
        QCOMPARE(dialog.phase(), UDiskDloadCopyFile::Copying);
        QCOMPARE(dialog.progressBar()->value(), 50);
        // The Skip button is hidden outside the download phase.
        QVERIFY(!dialog.jumpButton()->isVisible());

        // A report without a total (nothing to copy) shows the phase's start, no division by zero.
        UDiskMail::UDISK_INSTALL_PARAMS p;
        p.kind = UDISK_INSTALL_COPYING;
        ExecNotify(NOTIFY_UDISK, EV_UDISK_INSTALL_PROGRESS, &p);
        QTRY_COMPARE(dialog.progressBar()->value(), 52);
        // 60 of 100 shows 80 on the bar and "80%" in the label, halfway through the 50 that the
        // copy phase adds above the bar's starting 50.
        p.total = 100;
        p.done = 60;
        ExecNotify(NOTIFY_UDISK, EV_UDISK_INSTALL_PROGRESS, &p);
        QTRY_COMPARE(dialog.progressBar()->value(), 80);
        QCOMPARE(dialog.percentLabel()->text(), QStringLiteral("80%"));

        // Another removable drive going away does not end this install.
        ExecNotify(NOTIFY_UDISK, EV_UDISK_REMOVED, nullptr);
        // The dialog's own drive is still present; the short wait lets any handling of the event
        // run, and the phase is unchanged.
        QTest::qWait(50);
        QCOMPARE(dialog.phase(), UDiskDloadCopyFile::Copying);

        // The end: 100, "finish", and the drive bound to the first chosen account.
        p.kind = UDISK_INSTALL_FINISHED;
        // The finish report brings the bar to 100, the caption "finish", and the open button.
        ExecNotify(NOTIFY_UDISK, EV_UDISK_INSTALL_PROGRESS, &p);
        QTRY_COMPARE(dialog.progressBar()->value(), 100);
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("finish"));
        QVERIFY(dialog.openButton()->isVisible());
        // The folder drive has a non-zero serial, which is now both in the computer record and
        // named on the drive's copy.
        const unsigned long serial = UDiskMail::GetDiskSerialNo(order.driveLetter);
        QVERIFY(serial != 0);
        QVERIFY(UDiskBinding::hasComputerRecord(serial));
        QCOMPARE(UDiskBinding::boundAccount(UDiskMail::copyFolder(order.driveLetter)), QStringLiteral("a@service.example"));
        // User-scope native settings, in the temporary configuration home. Both key and value are
        // the serial as unsigned 32-bit decimal, so a serial with the high bit set is not written
        // with a minus sign.
        QSettings record(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morvane"), QStringLiteral("Selvo"));
        QCOMPARE(record.value(QString::number(quint32(serial))).toString(), QString::number(quint32(serial)));
        QVERIFY(!QString::number(quint32(serial)).startsWith(QLatin1Char('-')));
        // The finish button closes with Ok; the binding is then released, so later slots start
        // unbound.
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QMessageBox::Ok));
        UDiskBinding::release(serial);
    }

    void progressDialogEndings_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("result");
        // A failure gives result 0 and an abort result 1. Both show "install failed" with the
        // failed look and the caption "close".
        QTest::newRow("install failed") << int(EV_UDISK_INSTALL_FAILED) << "install failed" << 0;
        QTest::newRow("aborted: the wizard gets 1") << int(EV_UDISK_INSTALL_ABORTED) << "install failed" << 1;
    }
    void progressDialogEndings()
    {
        QFETCH(int, event);
        QFETCH(QString, status);
        QFETCH(int, result);
        // Resets the engine's install state before each row.
        UDiskMail::instance()->resetThreadAndTask();
        UDiskMail::UDISK_PARAMS order;
        order.driveLetter = 'Q';
        UDiskDloadCopyFile dialog(order, 0, false, true, QString());
        dialog.show();
        ExecNotify(NOTIFY_UDISK, event, nullptr);
        QTRY_COMPARE(dialog.phase(), UDiskDloadCopyFile::Ended);
        QCOMPARE(dialog.statusLabel()->text(), status);
        QCOMPARE(dialog.statusLabel()->objectName(), QStringLiteral("failedLab"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("close"));
        QCOMPARE(dialog.result(), result);
        // Reports after the end are not shown.
        UDiskMail::UDISK_INSTALL_PARAMS p;
        p.kind = UDISK_INSTALL_FINISHED;
        ExecNotify(NOTIFY_UDISK, EV_UDISK_INSTALL_PROGRESS, &p);
        QTest::qWait(50);
        // A finish report after the end leaves the bar short of 100.
        QVERIFY(dialog.progressBar()->value() != 100);
    }

    // The install's own drive pulled out: the dialog says so and stays open.
    void progressDialogOwnDriveRemoved()
    {
        UDiskMail::UDISK_PARAMS order;
        order.driveLetter = 'Q';   // never handed out: not present
        UDiskDloadCopyFile dialog(order, 0, false, false, QString());
        dialog.show();
        // The dialog's own drive is absent, so the removal event ends the install.
        ExecNotify(NOTIFY_UDISK, EV_UDISK_REMOVED, nullptr);
        QTRY_COMPARE(dialog.phase(), UDiskDloadCopyFile::Ended);
        QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("current status:install failed(udisk removed)"));
        QVERIFY(dialog.returnButton()->isVisible());
        // The return button closes with Retry.
        QTest::mouseClick(dialog.returnButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QMessageBox::Retry));
    }

    void progressDialogBindingFailure()
    {
        // A drive that cannot be bound: the reason in the status line, the button row's captions whole.
        UDiskMail::instance()->resetThreadAndTask();
        UDiskMail::UDISK_PARAMS order;
        order.driveLetter = 'Q';   // never handed out: no serial number, no binding
        UDiskDloadCopyFile dialog(order, 0, false, false, QStringLiteral("a@service.example"));
        dialog.show();
        UDiskMail::UDISK_INSTALL_PARAMS p;
        p.kind = UDISK_INSTALL_FINISHED;
        // A finish report for a drive with no serial number: the bar reaches 100, but the status
        // line gives the binding failure.
        ExecNotify(NOTIFY_UDISK, EV_UDISK_INSTALL_PROGRESS, &p);
        QTRY_COMPARE(dialog.progressBar()->value(), 100);
        QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("the drive could not be bound to the account"));
        QCOMPARE(dialog.statusLabel()->objectName(), QStringLiteral("failedLab"));
        QPushButton* open = dialog.openButton();
        QVERIFY(open->isVisible());
        // The failed look (bold) lays the status row out again.
        QLabel* status = dialog.statusLabel();
        // QTRY because the new layout for the bold failed status is applied in later event
        // processing.
        QTRY_VERIFY(status->width() >= status->fontMetrics().horizontalAdvance(status->text()));
        QVERIFY2(open->width() >= open->fontMetrics().horizontalAdvance(open->text()),
                 qPrintable(QStringLiteral("%1 < %2").arg(open->width()).arg(open->fontMetrics().horizontalAdvance(open->text()))));
        const QRect openArea(open->mapTo(&dialog, QPoint(0, 0)), open->size());
        // Every visible label with text must stay clear of the open button and be wide enough for
        // its text, unless it wraps.
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const QRect area(label->mapTo(&dialog, QPoint(0, 0)), label->size());
            QVERIFY2(!area.intersects(openArea), qPrintable(label->objectName() + QLatin1Char(' ') + label->text()));
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()) || label->wordWrap(),
                     qPrintable(label->objectName() + QLatin1Char(' ') + label->text()));
        }
        // Closes the dialog before it is destroyed.
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    }

    void progressDialogDownload()
    {
        UDiskMail::UDISK_PARAMS order;
        // The download phase, with a total of 1000000 bytes.
        UDiskDloadCopyFile dialog(order, 1000000, true, false, QString());
        dialog.show();
        QCOMPARE(dialog.phase(), UDiskDloadCopyFile::Downloading);
        sUdiskDownLoadSpeed s;
        s.speed = 100;
        // 2000000 reported of 1000000 brings the bar to 49, as in the "all of it" row of
        // downloadArithmetic.
        s.bytes = 2000000;
        ExecNotify(NOTIFY_UDISK, EV_UDISK_DOWNLOAD_SPEED, &s);
        QTRY_COMPARE(dialog.progressBar()->value(), 49);
        int skipped = 3;
        // The skip event carries a pointer to a count; the short wait lets its handling run while
        // the dialog and the count are still alive.
        ExecNotify(NOTIFY_UDISK, EV_UDISK_JUMP_DOWNLOAD, &skipped);
        QTest::qWait(20);
    }

    // ---- the whole wizard, driven as a user would
    void wizard_data()
    {
        QTest::addColumn<bool>("copyOnly");
        QTest::newRow("program only") << true;
        QTest::newRow("program and mail") << false;
    }
    void wizard()
    {
        QFETCH(bool, copyOnly);
        const QString root = m_drives.path() + QStringLiteral("/one");
        // The copy folder and its .bak are removed, so every row starts with an empty drive.
        QDir(root + QStringLiteral("/NimboRadud")).removeRecursively();
        QDir(root + QStringLiteral("/NimboRadud.bak")).removeRecursively();
        QStringList pages;
        // UDiskWizard::run blocks, so this timer, firing every 20 ms, works whichever modal is up.
        // pages records class names, with consecutive repeats kept once.
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            const QString name = QString::fromLatin1(modal->metaObject()->className());
            if (pages.isEmpty() || pages.last() != name)
                pages << name;
            if (auto* drivePage = qobject_cast<DetectionDevicesWget*>(modal)) {
                drivePage->slotNextStep();
            } else if (auto* accountPage = qobject_cast<UDiskSelectUserList*>(modal)) {
                // Checks every account and picks thirty days. Next is clicked only once it is
                // enabled, since counts may still be pending; a later tick tries again.
                accountPage->listView()->accountModel()->setAllChecked(true);
                accountPage->rangeBox()->setCurrentIndex(2);
                if (accountPage->nextButton()->isEnabled())
                    QTest::mouseClick(accountPage->nextButton(), Qt::LeftButton);
            } else if (auto* progress = qobject_cast<UDiskDloadCopyFile*>(modal)) {
                // The progress dialog is left alone until its button reads "finish".
                if (progress->cancelButton()->text() == QLatin1String("finish"))
                    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
            } else if (auto* box = qobject_cast<Dialog*>(modal)) {
                // Any other prompt is answered Ok.
                box->done(QMessageBox::Ok);
            }
        });
        driver.start(20);
        UDiskWizardState state;
        state.copyOnly = copyOnly;
        QString opened;
        UDiskWizard::Hooks hooks;
        // Records the folder the wizard would open instead of opening it.
        hooks.openFolder = [&](const QString& folder) { opened = folder; };
        UDiskWizard::run(state, hooks);
        driver.stop();
        const QStringList expected = copyOnly
            ? QStringList{QStringLiteral("DetectionDevicesWget"), QStringLiteral("UDiskDloadCopyFile")}
            : QStringList{QStringLiteral("DetectionDevicesWget"), QStringLiteral("UDiskSelectUserList"),
                          QStringLiteral("UDiskDloadCopyFile")};
        // The copy-only run skips the account page.
        QCOMPARE(pages, expected);
        QCOMPARE(opened, root + QStringLiteral("/NimboRadud"));
        // After the run, both flags read false, copyOnly included even in the row that set it.
        QVERIFY(!state.copyOnly);
        QVERIFY(!state.firstRun);
        // The marker file is written in both rows; the mail store only when mail was installed.
        QVERIFY(QFileInfo::exists(opened + QStringLiteral("/zedo.portable")));
        QCOMPARE(QFileInfo::exists(opened + QStringLiteral("/marrow/store.db")), !copyOnly);
        // Serial of the first listed drive; it has a computer record only when mail was installed.
        const unsigned long serial = UDiskMail::GetDiskSerialNo(UDiskDrives::list().value(0).letter);
        QCOMPARE(UDiskBinding::hasComputerRecord(serial), !copyOnly);
        if (!copyOnly) {
            QCOMPARE(UDiskBinding::boundAccount(opened), QStringLiteral("a@service.example"));
            // What went onto the drive: its letter, the days and the accounts.
            const QString filter = Singleton<CConfigMgr>::instance()->get(QStringLiteral("UDiskFilterAccount"));
            QCOMPARE(filter.section(QLatin1Char(';'), 1, 1), QStringLiteral("30"));
            QCOMPARE(filter.section(QLatin1Char(';'), 2).split(QLatin1Char(',')).size(), 3);
        }
        // Released, so the next row and later slots start unbound.
        UDiskBinding::release(serial);
    }

    // ---- header
    void headerKeepsThePageOnAScreen_data()
    {
        QTest::addColumn<QPoint>("target");
        QTest::addColumn<bool>("reachable");
        // The strip measures 426 by 24 pixels on a 1024 by 768 screen. At x -300, 126 pixels of
        // its width would still be on screen, yet it is not reachable, so the answer turns on the
        // points reachable checks, not on any overlap.
        QTest::newRow("inside") << QPoint(100, 100) << true;
        QTest::newRow("right part still on screen") << QPoint(-250, 100) << true;
        QTest::newRow("both probes off the left edge") << QPoint(-300, 100) << false;
        QTest::newRow("far left") << QPoint(-1000, 100) << false;
        QTest::newRow("below") << QPoint(100, 1000) << false;
    }
    void headerKeepsThePageOnAScreen()
    {
        QFETCH(QPoint, target);
        QFETCH(bool, reachable);
        QCOMPARE(UdiskToolBar::reachable(target, 426, 24, {QRect(0, 0, 1024, 768)}), reachable);
    }

    // ---- send-all prompt
    void sendAllPrompt()
    {
        // Built for 12 mails; the tip shows that number.
        UDiskSendAllDialog prompt(12);
        QCOMPARE(prompt.tipLabel()->text(), QStringLiteral("send 12 all mail"));
        prompt.show();
        // Each click on the box flips NoRemind, to "1" and then back to "0", and noRemind follows
        // it.
        QTest::mouseClick(prompt.checkBox(), Qt::LeftButton);
        QCOMPARE(Singleton<CConfigMgr>::instance()->get(QStringLiteral("NoRemind")), QStringLiteral("1"));
        QVERIFY(UDiskSendAllDialog::noRemind());
        QTest::mouseClick(prompt.checkBox(), Qt::LeftButton);
        QCOMPARE(Singleton<CConfigMgr>::instance()->get(QStringLiteral("NoRemind")), QStringLiteral("0"));
        QVERIFY(!UDiskSendAllDialog::noRemind());
        QCOMPARE(prompt.button(QMessageBox::Ok)->text(), QStringLiteral("send all"));
        // Nothing failed: nothing is asked or sent.
        QCOMPARE(UDiskSendAllDialog::offerToSend(), 0);
    }

    // ---- a copy that is not whole (last: it adds an account and mail)
    // A mail whose message file cannot be read here: the install ends as failed, the progress page says
    // the copy was not whole and the drive kept what it held, and the copy already there stays.
    void progressDialogIncompleteCopy()
    {
        // A new account with two mails of the last minute. The raw file of the second is deleted,
        // so that message cannot be read.
        const int account = Env::addAccount(QStringLiteral("short@example.com"));
        QVERIFY(account > 0);
        const QDateTime now = QDateTime::currentDateTime();
        const int kept = Env::store(Env::inbox(account), message(QStringLiteral("kept"), now.addSecs(-60)));
        const int lost = Env::store(Env::inbox(account), message(QStringLiteral("unreadable"), now.addSecs(-30)));
        QVERIFY(kept > 0 && lost > 0);
        QVERIFY(QFile::remove(MarrowCore::get()->rawPath(lost)));
        const QString root = m_drives.path() + QStringLiteral("/one");
        // A copy folder already on the drive, holding road.txt, which must survive the failed
        // install.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/NimboRadud")));
        QFile road(root + QStringLiteral("/NimboRadud/road.txt"));
        QVERIFY(road.open(QIODevice::WriteOnly) && road.write("road") == 4);
        road.close();

        UDiskMail* udisk = UDiskMail::instance();
        std::vector<U_STORAGE> drives;
        QCOMPARE(udisk->driverlist(drives), 1);
        UDiskMail::UDISK_PARAMS order;
        order.driveLetter = drives.front().driveLetter;
        UMIAL_EXPORT e;
        e.accountId = account;
        e.days = 7;
        // Only the new account, with seven days.
        order.copyList = {e};
        udisk->resetThreadAndTask();
        // Runs the install straight through the engine. waitIdle allows up to 120 seconds; the
        // outcome is Incomplete, road.txt stays, and no .bak folder is left behind.
        udisk->setup(order, false);
        QVERIFY(udisk->waitIdle(120000));
        QCOMPARE(int(udisk->lastOutcome()), int(UDiskMail::Incomplete));
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/NimboRadud/road.txt")));
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/NimboRadud.bak")));

        // The page opens after the end, as the wizard opens it, and shows it.
        UDiskDloadCopyFile dialog(order, 0, false, false, QString());
        dialog.show();
        QTRY_COMPARE(dialog.phase(), UDiskDloadCopyFile::Ended);
        QCOMPARE(dialog.statusLabel()->text(),
                 QStringLiteral("current status:install failed(not every mail could be copied whole; the udisk was left as it was)"));
        QCOMPARE(dialog.statusLabel()->objectName(), QStringLiteral("failedLab"));
        QVERIFY(dialog.returnButton()->isVisible());
        // Resets the engine's install state so no ended task is left behind.
        udisk->resetThreadAndTask();
    }
};

QTEST_MAIN(TestPages)
#include "tst_pages.moc"
