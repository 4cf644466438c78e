/*
 * Checks the stand-alone gantry widgets and helpers through their public entry points and signals:
 * resources, file icons, link addresses, the table-size picker, the colour picker, path parsing,
 * file dialogs, the title bar, the search edit, page navigation, resize edges, elided text,
 * account pictures and a table view driven by notify events. Before any test runs, initTestCase
 * points ZEDO_HOME at a temporary folder and resets the data root. Each slot sets up its own
 * widgets. Some helpers keep process-wide state, such as the colour-picker instance, the account
 * resolver and remembered folders, so slots that touch that state restore it or only read it.
 */
#include "gantry/BaseFileDialog.h"
#include "gantry/CustomColor.h"
#include "gantry/CustomTable.h"
#include "gantry/FileHelpers.h"
#include "gantry/HyperLinksDialog.h"
#include "gantry/PageNavigation.h"
#include "gantry/SearchEdit.h"
#include "gantry/StretchWidget.h"
#include "gantry/TableView.h"
#include "gantry/TextHelpers.h"
#include "gantry/TitleBar.h"
#include "gantry/UiHelpers.h"
#include "tessel/AppPaths.h"
#include "tessel/Notify.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest/QTest>

class WidgetsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        qputenv("ZEDO_HOME", m_home.path().toLocal8Bit());
        // Called after the variable is set, so the data root is taken from the temporary home.
        ResetDataRootForTests();
    }

    void resourcesAreThere()
    {
        QVERIFY(!ReadAllText(":/qss/common.qss").isEmpty());
        QVERIFY(!ReadAllText(":/qss/dialog.qss").isEmpty());
        QVERIFY(!QPixmap(":/image/icon_sort_down.png").isNull());
        QVERIFY(!QPixmap(":/image/toolbar_btn_close_normal.png").isNull());
        // A missing resource reads as empty text instead of failing.
        QVERIFY(ReadAllText(":/qss/no-such.qss").isEmpty());
    }

    // An attachment's icon comes from its name alone: what lies in the working folder under that name
    // (a file, a folder, a link) neither changes the icon nor is looked at.
    void fileIconIgnoresTheDisk_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entry");
        QTest::newRow("unknown type, a file of that name") << "report.zzqq" << "file";
        QTest::newRow("no suffix, a folder of that name") << "Documents" << "folder";
        QTest::newRow("a link of that name to a folder") << "pictures.zzqq" << "link";
        QTest::newRow("a folder part in the name") << "sub/inner.zzqq" << "file";
    }
    void fileIconIgnoresTheDisk()
    {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        // The name is relative, so it resolves inside the temporary folder made current here.
        QVERIFY(QDir::setCurrent(dir.path()));
        // The icon is taken while nothing of that name exists yet; it is the reference for the
        // same name once the entry is there.
        const QImage absent = FileIcon(name).pixmap(32, 32).toImage();
        if (name.contains('/'))
            QVERIFY(QDir().mkpath(name.section('/', 0, 0)));
        if (entry == "file") {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            // An executable script is a case where an icon looked up from disk could differ from
            // one chosen by name.
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        } else if (entry == "folder") {
            QVERIFY(QDir().mkdir(name));
        } else {
            // The link points at the temporary folder itself, so the name refers to a folder on
            // disk.
            QVERIFY(QFile::link(dir.path(), name));
        }
        const QImage present = FileIcon(name).pixmap(32, 32).toImage();
        // The old working folder is restored before dir is removed at the end of the slot.
        QDir::setCurrent(before);
        QVERIFY(!absent.isNull());
        QCOMPARE(present, absent);
    }

    void linkAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("linked");
        QTest::newRow("web") << "https://example.com/a" << "https://example.com/a";
        QTest::newRow("no scheme") << " example.com " << "http://example.com";
        QTest::newRow("mail") << "mailto:a@b.c" << "mailto:a@b.c";
        QTest::newRow("script refused") << "javascript:alert(1)" << "";
        // Refused schemes are matched regardless of case; a refused address normalizes to an empty
        // string.
        QTest::newRow("script in capitals refused") << "JavaScript:alert(1)" << "";
        QTest::newRow("data refused") << "data:text/html,<b>x</b>" << "";
        QTest::newRow("file refused") << "file:///etc/passwd" << "";
        QTest::newRow("empty") << "  " << "";
    }
    void linkAddresses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, linked);
        QCOMPARE(HyperLinksDialog::normalizeAddress(typed), linked);
    }

    void linkDialogOkFollowsTheAddress()
    {
        HyperLinksDialog dialog;
        auto* ok = dialog.findChild<QPushButton*>("okBtn");
        // With no address, OK starts disabled, and it stays disabled for a refused one.
        QVERIFY(!ok->isEnabled());
        dialog.findChild<QLineEdit*>("m_addressEdit")->setText("javascript:x()");
        QVERIFY(!ok->isEnabled());
        dialog.findChild<QLineEdit*>("m_addressEdit")->setText("www.example.com");
        QVERIFY(ok->isEnabled());
        // The dialog returns the normalized address, not the typed one.
        QCOMPARE(dialog.getContent(), QString("http://www.example.com"));
    }

    void tableCells_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        // m is the grid's offset from the widget's corner and c the side of one cell. The grid has
        // 8 rows and 10 columns, and cellAt reports 1-based (row, column), or (0, 0) off the grid.
        const int m = CustomTable::kMargin, c = CustomTable::kCell;
        QTest::newRow("first cell") << QPoint(m + 1, m + 1) << 1 << 1;
        // x = m + 4c + 2 lies in the fifth column and y = m + 2c + 2 in the third row.
        QTest::newRow("third row, fifth column") << QPoint(m + 4 * c + 2, m + 2 * c + 2) << 3 << 5;
        QTest::newRow("last cell") << QPoint(m + 10 * c - 1, m + 8 * c - 1) << 8 << 10;
        QTest::newRow("margin") << QPoint(2, 2) << 0 << 0;
        // Just below the eighth row, where the caption sits, no cell is hit.
        QTest::newRow("caption") << QPoint(m + 5, m + 8 * c + 5) << 0 << 0;
    }
    void tableCells()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QCOMPARE(CustomTable::cellAt(pos), qMakePair(rows, columns));
    }

    void tableClickReportsSize()
    {
        CustomTable table;
        table.show();
        QSignalSpy created(&table, &CustomTable::sigCreateTable);
        const int m = CustomTable::kMargin, c = CustomTable::kCell;
        // The click lands in row 2, column 3; sigCreateTable carries rows first, then columns.
        QTest::mouseClick(&table, Qt::LeftButton, Qt::NoModifier, QPoint(m + 2 * c + 3, m + c + 3));
        QCOMPARE(created.count(), 1);
        QCOMPARE(created.at(0).at(0).toInt(), 2);
        QCOMPARE(created.at(0).at(1).toInt(), 3);
    }

    void colourPickerReportsTheOpenersType()
    {
        CustomColor* picker = CustomColor::getInstance();
        // getInstance returns one shared picker, so the button type set here stays on it for later
        // callers.
        QCOMPARE(CustomColor::getInstance(), picker);
        QSignalSpy spy(picker, &CustomColor::sigSelectColor);
        picker->setBtnType(2);
        picker->pick(QColor("#ff0000"));
        QCOMPARE(spy.count(), 1);
        // The signal carries the type given by setBtnType, which lets the opener tell whose colour
        // was picked.
        QCOMPARE(spy.at(0).at(0).toInt(), 2);
        QCOMPARE(picker->getColor(), QColor("#ff0000"));
    }

    void parsePath()
    {
        QTemporaryDir dir;
        QFile f(dir.path() + "/a b.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QString path = QDir::toNativeSeparators(f.fileName());
        QVERIFY(ParsePath(path));
        // An existing local file, even with a space in its name, is rewritten in place to a file
        // URL that maps back to the same path.
        QCOMPARE(QUrl(path).toLocalFile(), f.fileName());
        QString url = "https://example.com/x";
        QVERIFY(ParsePath(url));
        // A web address is accepted and left as it was.
        QCOMPARE(url, QString("https://example.com/x"));
        QString missing = dir.path() + "/none.txt";
        QVERIFY(!ParsePath(missing));
        QVERIFY(missing.startsWith("file://"));
    }

    void allFileNamesExpandsFolders()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("sub/deeper");
        for (const char* name : {"a.eml", "sub/b.eml", "sub/deeper/c.eml"}) {
            // Each file is created empty by opening it; the handle closes when the loop iteration
            // ends.
            QFile f(dir.path() + '/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QStringList files = BaseFileDialog::getAllFileNames({dir.path() + "/a.eml", dir.path() + "/sub", dir.path() + "/gone.eml"});
        // Folders are expanded recursively, entries that don't exist are dropped, and the listed
        // order is kept, with a folder's own files before those of its subfolders.
        QCOMPARE(files, QStringList({dir.path() + "/a.eml", dir.path() + "/sub/b.eml", dir.path() + "/sub/deeper/c.eml"}));
    }

    void rememberedFolders()
    {
        QTemporaryDir dir;
        BaseFileDialog::saveFilePath(dir.path() + "/file.eml", BaseFileDialog::OpenPath);
        // Saving a file's path remembers its folder, returned with a trailing slash.
        QCOMPARE(BaseFileDialog::getOpenFilePath(BaseFileDialog::OpenPath), dir.path() + '/');
        // SavePath, never saved here, falls back to the home folder.
        QCOMPARE(BaseFileDialog::getOpenFilePath(BaseFileDialog::SavePath), QDir::homePath() + '/');
    }

    void titleBarFlags()
    {
        QWidget window;
        TitleBar bar(&window, TitleBarLeftTitle | TitleBarClose | TitleBarMove);
        window.show();
        QVERIFY(bar.findChild<QWidget*>("m_closeButton")->isVisible());
        QVERIFY(!bar.findChild<QWidget*>("m_maxButton")->isVisible());
        QVERIFY(!bar.findChild<QWidget*>("m_startTab")->isVisible());
        // The new flags replace the old set, so the close button given at construction disappears.
        bar.setTitleBarFlag(TitleBarStartTab | TitleBarFolderTab | TitleBarMaximize);
        QVERIFY(!bar.findChild<QWidget*>("m_closeButton")->isVisible());
        QVERIFY(bar.findChild<QWidget*>("m_maxButton")->isVisible());
        QVERIFY(bar.findChild<QWidget*>("m_folderTab")->isVisible());
        QSignalSpy folder(&bar, &TitleBar::sigFolderClicked);
        bar.findChild<QPushButton*>("m_folderTab")->click();
        QCOMPARE(folder.count(), 1);
        // The title is given in code rather than read from a translation, so it round-trips
        // unchanged.
        bar.setLeftTitle("MailWriter");
        QCOMPARE(bar.leftTitle(), QString("MailWriter"));
    }

    void searchEditClearButton()
    {
        SearchEdit edit("hint");
        edit.show();
        QCOMPARE(edit.placeholderText(), QString("hint"));
        QToolButton* clear = edit.clearButton();
        // The clear button shows only while there is text, and clicking it empties the edit,
        // signals and hides again.
        QVERIFY(!clear->isVisible());
        edit.setText("abc");
        QVERIFY(clear->isVisible());
        QSignalSpy spy(&edit, &SearchEdit::sigClearClicked);
        clear->click();
        QVERIFY(edit.text().isEmpty());
        QCOMPARE(spy.count(), 1);
        QVERIFY(!clear->isVisible());
    }

    void gotoMailPageReachesEverySwitcher()
    {
        PageNavigation a, b;
        a.setCurrentPage(PageNavigation::CalendarPage);
        QSignalSpy spyA(&a, &PageNavigation::sigMailClicked);
        QSignalSpy spyB(&b, &PageNavigation::sigMailClicked);
        // The static call reaches every existing PageNavigation, not only a, and each one emits
        // sigMailClicked once.
        PageNavigation::gotoMailPage();
        QCOMPARE(a.currentPage(), PageNavigation::MailPage);
        QCOMPARE(spyA.count(), 1);
        QCOMPARE(spyB.count(), 1);
        a.setNimboPhone("123");
        QSignalSpy phone(&a, &PageNavigation::sigNimboPhoneClicked);
        a.findChild<QPushButton*>("m_phoneButton")->click();
        // The phone button emits the number set earlier.
        QCOMPARE(phone.at(0).at(0).toString(), QString("123"));
    }

    void resizeEdges_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("edges");
        QTest::newRow("inside") << QPoint(100, 100) << 0;
        QTest::newRow("left") << QPoint(12, 100) << int(Qt::LeftEdge);
        // The rectangle spans 10 to 209 on both axes, so (208, 208) is within 6 of both the right
        // and the bottom edge.
        QTest::newRow("bottom right") << QPoint(208, 208) << int(Qt::RightEdge | Qt::BottomEdge);
        // y = 6 is 4 px above the top, outside the rectangle but inside the 6 px band, and still
        // counts as the top edge.
        QTest::newRow("top in the shadow") << QPoint(100, 6) << int(Qt::TopEdge);
        // 30 px outside is beyond the band, so no edge is reported.
        QTest::newRow("far outside") << QPoint(100, -20) << 0;
    }
    void resizeEdges()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, edges);
        QCOMPARE(int(StretchWidget::edgesAt(QRect(10, 10, 200, 200), pos, 6)), edges);
    }

    void shownTextKeepsEntitiesWhole()
    {
        // Escaping leaves three entities, &amp;, &lt; and &gt;, that eliding must not cut.
        const QString escaped = HtmlEscaped("Tom & Jerry <tj@example.com>");
        // Widths 0 to 294 in steps of 7 make the cut fall at many different places in the text.
        for (int width = 0; width < 300; width += 7) {
            const QString shown = GetShownText(width, escaped, GetCommonFont());
            // Every '&' starts a whole entity.
            int at = -1;
            while ((at = shown.indexOf('&', at + 1)) >= 0)
                QVERIFY2(shown.indexOf(';', at) > at, qPrintable(shown));
        }
        // A text that fits is returned unchanged.
        QCOMPARE(GetShownText(10000, "plain", GetCommonFont()), QString("plain"));
    }

    void accountPictures()
    {
        QVERIFY(AccountPixmap(-1).isNull());
        QVERIFY(!AccountPixmap(3).isNull());
        const QImage byAddress = AccountPixmap("Zhang <zs@example.com>").toImage();
        // A display form with a name and angle brackets gives the same picture as the bare
        // address, so only the address part counts.
        QCOMPARE(byAddress, AccountPixmap("zs@example.com").toImage());
        SetAccountAddressResolver([](int id) { return id == 3 ? QString("zs@example.com") : QString(); });
        // Once the resolver maps id 3 to that address, the picture for the id matches the one for
        // the address.
        QCOMPARE(AccountPixmap(3).toImage(), byAddress);
        // The resolver is cleared so that other tests see the default lookup again.
        SetAccountAddressResolver(nullptr);
    }

    void signLinkDefaultsToNothing()
    {
        // Both out-parameters start non-empty so that the test can tell they were overwritten with
        // empty strings.
        QString link = "x", text = "y";
        getAutoAppendSignInfo(link, text);
        QVERIFY(link.isEmpty());
        QVERIFY(text.isEmpty());
    }

    void tableViewRereadsOnItsChannel()
    {
        // Like SilentModel, this model changes its row count without emitting any signal.
        struct Model : QAbstractTableModel {
            int rows = 2;
            int rowCount(const QModelIndex&) const override { return rows; }
            int columnCount(const QModelIndex&) const override { return 1; }
            QVariant data(const QModelIndex& i, int role) const override { return role == Qt::DisplayRole ? i.row() : QVariant(); }
        } model;
        TableView view(NOTIFY_ATTACHMENT);
        view.setModel(&model);
        QSignalSpy spy(&view, &TableView::sigSelectionChanged);
        model.rows = 5;
        const int anyEvent = 1;   // the view rereads on every event of its channel
        ExecNotify(NOTIFY_ATTACHMENT, anyEvent, nullptr);
        // Only a reread triggered by the notify event can show the new row count; the compare
        // retries because handling may be deferred.
        QTRY_COMPARE(view.verticalHeader()->count(), 5);
        QVERIFY(spy.count() >= 1);
    }
};

QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
