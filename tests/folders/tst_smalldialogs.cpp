// The folder deletion question and the "File Mail" outline on their own: their choices, texts and
// what OK does.
#include "folders/DeleteDialog.h"
#include "folders/FileMailDialog.h"
#include "gantry/ComboBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// Each test builds its dialog with no parent.
class TestSmallDialogs : public QObject {
    Q_OBJECT
private slots:
    void deleteDialog_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "Projects";
        // The name has markup and an ampersand, and it must appear in the question exactly as
        // typed, joined to the fixed text around it.
        QTest::newRow("markup stays text") << "<b>Bold</b> & co";
        // An empty name still yields the fixed text with nothing between its two parts.
        QTest::newRow("empty") << "";
    }
    void deleteDialog()
    {
        QFETCH(QString, folder);
        DeleteDialog d(folder, nullptr);
        // Move is the preselected choice; the two buttons exclude each other, since checking
        // delete below unchecks move.
        QVERIFY(d.moveButton()->isChecked());
        QVERIFY(!d.deleteButton()->isChecked());
        QCOMPARE(d.questionText(), QStringLiteral("Do you want to Delete ") + folder + QStringLiteral("and its child folder)?"));
        d.deleteButton()->setChecked(true);
        QVERIFY(!d.moveButton()->isChecked());
        QCOMPARE(d.size(), QSize(550, 250));
        QVERIFY(d.button(QMessageBox::Ok) && d.button(QMessageBox::Cancel));
    }

    void fileMailRowsAndRange_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("datesShown");
        QTest::newRow("three months") << 0 << false;
        QTest::newRow("two years") << 3 << false;
        // Only index 4, the custom range, shows the two date fields and the label between them;
        // indexes 0 and 3 keep them hidden.
        QTest::newRow("custom") << 4 << true;
    }
    void fileMailRowsAndRange()
    {
        QFETCH(int, index);
        QFETCH(bool, datesShown);
        FileMailDialog d(nullptr);
        // The dialog is shown so that isVisible reflects its own choice; children of a hidden
        // window always report false.
        d.show();
        QCOMPARE(d.folderGroup()->buttons().size(), 9);
        // Not exclusive, so any number of the nine folder boxes can be checked at once, as the OK
        // test relies on.
        QVERIFY(!d.folderGroup()->exclusive());
        for (QAbstractButton* b : d.folderGroup()->buttons())
            QVERIFY(!b->isChecked());
        QVERIFY(!d.startDate()->isVisible());
        d.timeComboBox()->setCurrentIndex(index);
        // Setting the index does not count as a user choice, so activated is emitted by hand to
        // make the dialog react as it would to the user.
        emit d.timeComboBox()->activated(index);
        QCOMPARE(d.startDate()->isVisible(), datesShown);
        QCOMPARE(d.endDate()->isVisible(), datesShown);
        QCOMPARE(d.toLabel()->isVisible(), datesShown);
        // Dates past 2038 can be chosen.
        d.endDate()->setDate(QDate(2040, 6, 1));
        QCOMPARE(d.endDate()->date(), QDate(2040, 6, 1));
    }

    void fileMailOkCloses()
    {
        FileMailDialog d(nullptr);
        d.show();
        d.folderGroup()->buttons().at(1)->setChecked(true);
        d.folderGroup()->buttons().at(4)->setChecked(true);
        QPushButton* ok = d.button(QMessageBox::Ok);
        QCOMPARE(ok->text(), QStringLiteral("file mail"));
        ok->click();
        QVERIFY(!d.isVisible());
        // Checking the buttons at positions 1 and 4 yields the ids "2" and "5".
        QCOMPARE(d.checkedIds(), (QStringList{"2", "5"}));
        QVERIFY(d.findChild<QCheckBox*>(QStringLiteral("m_deleteFromServerBox")));
    }
};

QTEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
