/*
 * Checks Action, which hands out one shared QAction per ActionType_e id. Repeated lookups give the
 * same object, so text, enabled state and data set through one pointer show on every later lookup.
 * ActionName maps an id to its enumerator's name, and gives an empty string for 30.
 */
#include "gantry/Action.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest/QTest>

class ActionTest : public QObject {
    Q_OBJECT
private slots:
    void sameObjectPerId()
    {
        QAction* a = Action(ACTION_DELETE);
        QVERIFY(a);
        QCOMPARE(Action(ACTION_DELETE), a);
        // A second argument on a later call does not make a new action, because the lookup goes by
        // id alone.
        QCOMPARE(Action(ACTION_DELETE, "     delete"), a);
        QVERIFY(Action(ACTION_SPAM) != a);
        // An id built from a plain number resolves to the same object as the enumerator with that
        // value.
        QCOMPARE(Action(ActionType_e(49)), Action(ACTION_DELETE_IS_COMPLETE));
    }

    void startsEnabledVisibleEmpty()
    {
        QAction* a = Action(ACTION_VIEW_CONTACT_MAILS);
        QVERIFY(a->isEnabled());
        QVERIFY(a->isVisible());
        QVERIFY(a->text().isEmpty());
        QVERIFY(!a->data().isValid());
        QVERIFY(a->icon().isNull());
    }

    void textFormSetsTextAndStateCarriesOver()
    {
        QAction* a = Action(ACTION_LOCK_CLIENT, "Lock Client");
        QCOMPARE(a->text(), QString("Lock Client"));
        a->setEnabled(false);
        // The fresh lookup returns the object disabled through a, so state is shared and not
        // copied.
        QVERIFY(!Action(ACTION_LOCK_CLIENT)->isEnabled());
        Action(ACTION_LOCK_CLIENT)->setData(7);
        QCOMPARE(a->data().toInt(), 7);
    }

    void disabledActionStillCarriesEmittedTriggers()
    {
        // Sides that emit triggered directly reach the handler whatever the enabled state.
        QAction* a = Action(ACTION_COMPLETELY_DELETE);
        QSignalSpy spy(a, &QAction::triggered);
        a->setEnabled(false);
        emit a->triggered(false);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!Action(ACTION_COMPLETELY_DELETE)->isEnabled());
    }

    void idsAndNames()
    {
        // These values are pinned, so reordering the enum would fail here.
        QCOMPARE(int(ACTION_LOCK_CLIENT), 34);
        QCOMPARE(int(ACTION_SELECT_MAIL), 37);
        QCOMPARE(QString(ActionName(ACTION_FILE_MAIL)), QString("ACTION_FILE_MAIL"));
        QCOMPARE(QString(ActionName(ActionType_e(30))), QString());
    }
};

QTEST_MAIN(ActionTest)
#include "tst_action.moc"
