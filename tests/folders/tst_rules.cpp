// The folder side's rules without windows: the action matrix per folder type, the menus per type,
// the drop rule and payload, the pick test, the type roles and the folder-name paste rule.
#include "folders/FolderActions.h"
#include "folders/FolderDrop.h"
#include "folders/FolderNameRules.h"
#include "folders/FolderTypes.h"
#include "folders/MailFolderDelegate.h"
#include "folders/MailFolderModel.h"
#include "gantry/Action.h"

#include <QObject>
#include <QtTest>

using namespace FolderActions;

// Checks the folder rules as pure functions of their inputs, with no model or window.
class TestRules : public QObject {
    Q_OBJECT

    static QString enabledList(const States& s)
    {
        // The expected strings list ids in ascending order, which relies on how s.enabled
        // iterates. Ids mapped to false are left out, so a disabled state and a missing one look
        // the same here; that is why actionMatrix checks contains separately.
        QStringList ids;
        for (auto it = s.enabled.cbegin(); it != s.enabled.cend(); ++it)
            if (it.value())
                ids << QString::number(it.key());
        return ids.join(QLatin1Char(' '));
    }

private slots:
    // type, common, imap, mails, canNewChild -> enabled actions (ascending), File Mail shown, spam text
    void actionMatrix_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("common");
        QTest::addColumn<bool>("imap");
        QTest::addColumn<int>("mails");
        QTest::addColumn<bool>("canNewChild");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<bool>("fileMail");
        QTest::addColumn<QString>("spam");

        // 3 delete, 5 spam, 10 rules, 13 new, 14 rename, 15 delete folder, 16 mark all read,
        // 17 clear, 18 import, 19 export, 20 file mail, 48 in archive, 49 delete is complete
        QTest::newRow("POP account node") << 1 << false << false << 5 << true << "10 13" << false << "";
        // Unlike the POP node, the IMAP account node loses Rules (10) and gains File Mail (20),
        // which is also shown.
        QTest::newRow("IMAP account node") << 1 << false << true << 5 << true << "13 20" << true << "";
        QTest::newRow("inbox with mail") << 3 << false << false << 2 << true << "3 5 10 13 16 17 18 19" << false << "Spam";
        // An empty inbox differs from one with mail only by losing Clear (17).
        QTest::newRow("empty inbox") << 3 << false << false << 0 << true << "3 5 10 13 16 18 19" << false << "Spam";
        // With canNewChild false, New (13) drops out.
        QTest::newRow("drafts") << 4 << false << false << 1 << false << "3 5 10 16 17 18 19" << false << "Spam";
        QTest::newRow("sent on IMAP") << 5 << false << true << 1 << false << "3 5 16 17 18 19 20" << true << "Spam";
        // The deleted folder offers 49 instead of Delete (3).
        QTest::newRow("deleted") << 6 << false << false << 1 << false << "5 10 16 17 18 19 49" << false << "Spam";
        // Only junk gets the "Non Spam" text.
        QTest::newRow("junk") << 7 << false << false << 0 << false << "3 5 10 16 18 19" << false << "Non Spam";
        QTest::newRow("archive") << 12 << false << false << 4 << true << "3 5 10 13 19 48 49" << false << "Spam";
        // Only the user folder offers Rename (14) and Delete Folder (15).
        QTest::newRow("user folder") << 13 << false << false << 0 << true << "3 5 10 13 14 15 16 18 19" << false << "Spam";
        QTest::newRow("common folder") << 8 << true << false << 3 << false << "3 5 16 19" << false << "Spam";
        QTest::newRow("label") << 11 << true << false << 3 << false << "3 5 16 19" << false << "Spam";
        QTest::newRow("common group") << 2 << true << false << 0 << false << "3 5 19" << false << "Spam";
        QTest::newRow("service folder") << 15 << false << false << 1 << false << "3 5 10 16 17 19" << false << "Spam";
    }
    void actionMatrix()
    {
        QFETCH(int, type);
        QFETCH(bool, common);
        QFETCH(bool, imap);
        QFETCH(int, mails);
        QFETCH(bool, canNewChild);
        QFETCH(QString, enabled);
        QFETCH(bool, fileMail);
        QFETCH(QString, spam);
        Context c;
        c.type = type;
        c.common = common;
        c.imap = imap;
        c.mailNumber = mails;
        c.canNewChild = canNewChild;
        // statesFor works on the Context alone; fields not set here keep their Context defaults.
        const States s = statesFor(c);
        QCOMPARE(enabledList(s), enabled);
        QCOMPARE(s.fileMailVisible, fileMail);
        // Rows with an empty spam text, the account nodes, must report that no text was set.
        QCOMPARE(s.spamTextSet, !spam.isEmpty());
        if (!spam.isEmpty())
            QCOMPARE(s.spamIsNonSpam, spam == QLatin1String("Non Spam"));
        // Every action the reset touches has a state, so nothing stays enabled from the last folder.
        for (int id : resetActions())
            QVERIFY2(s.enabled.contains(id), qPrintable(QString::number(id)));
        // Feedback stays off in every row, because feedbackAllowed is left as Context sets it.
        QVERIFY(!s.isEnabled(ACTION_FEEDBACK));
    }

    void feedbackFollowsPermissionOutsideCommonFolders()
    {
        Context c;
        // On inbox type 3 the permission alone enables Feedback; the common flag turns it off
        // despite the permission.
        c.type = 3;
        c.feedbackAllowed = true;
        QVERIFY(statesFor(c).isEnabled(ACTION_FEEDBACK));
        c.common = true;
        QVERIFY(!statesFor(c).isEnabled(ACTION_FEEDBACK));
    }

    void menus_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("common");
        QTest::addColumn<int>("parentType");
        QTest::addColumn<QString>("menu");
        // The expected strings give entry ids, with "|" where a menu group ends, and the account
        // node has a text entry in front of 20.
        QTest::newRow("account node") << 1 << false << -1 << "receive setting 20 | 13";
        QTest::newRow("user folder") << 13 << false << 1 << "16 | 13 | 14 15 18";
        QTest::newRow("inbox") << 3 << false << 1 << "16 18";
        QTest::newRow("drafts") << 4 << false << 1 << "16 18";
        QTest::newRow("sent") << 5 << false << 1 << "16 17 18";
        QTest::newRow("deleted") << 6 << false << 1 << "16 17 18";
        QTest::newRow("junk") << 7 << false << 1 << "16 17 18";
        QTest::newRow("label node") << 10 << true << 2 << "16 22 23";
        QTest::newRow("label") << 11 << true << 10 << "16 22 23";
        QTest::newRow("common folder") << 8 << true << 2 << "16";
        QTest::newRow("star folder") << 9 << true << 2 << "16";
        QTest::newRow("service folder") << 17 << false << 1 << "16";
        // Archive menus depend on the parent: a root with an account parent gets 44 45 43, a
        // sub-folder under another archive gets 46 47.
        QTest::newRow("archive root") << 12 << false << 1 << "44 45 43";
        QTest::newRow("archive sub-folder") << 12 << false << 12 << "46 47";
        // Type 16 gets no entries at all.
        QTest::newRow("never selectable") << 16 << false << 1 << "";
    }
    void menus()
    {
        QFETCH(int, type);
        QFETCH(bool, common);
        QFETCH(int, parentType);
        QFETCH(QString, menu);
        QCOMPARE(describe(menuEntries(type, common, parentType)), menu);
    }

    void clearTexts()
    {
        QCOMPARE(QString::fromLatin1(clearFolderText(5)), QStringLiteral("clear sent_folder"));
        QCOMPARE(QString::fromLatin1(clearFolderText(6)), QStringLiteral("clear delete_folder"));
        QCOMPARE(QString::fromLatin1(clearFolderText(7)), QStringLiteral("clear junk_folder"));
        // Types without a clear text, such as inbox 3, give an empty string.
        QCOMPARE(QString::fromLatin1(clearFolderText(3)), QString());
    }

    void decodeIds_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QVector<int>>("ids");
        QTest::newRow("empty") << QByteArray() << QVector<int>();
        // Ids are four-byte big-endian integers: 0x0000002a is 42, and the pair reads as 1 and
        // 256.
        QTest::newRow("one") << QByteArray::fromHex("0000002a") << QVector<int>{42};
        QTest::newRow("big-endian pair") << QByteArray::fromHex("0000000100000100") << QVector<int>{1, 256};
        // All bytes ff decode as -1, so the ids are signed.
        QTest::newRow("negative") << QByteArray::fromHex("ffffffff") << QVector<int>{-1};
        // A cut-off tail must not turn into an extra id 0.
        QTest::newRow("truncated tail") << QByteArray::fromHex("00000007000000") << QVector<int>{7};
        // Fewer than four bytes give no id at all.
        QTest::newRow("only a fragment") << QByteArray::fromHex("0000") << QVector<int>();
    }
    void decodeIds()
    {
        QFETCH(QByteArray, data);
        QFETCH(QVector<int>, ids);
        QCOMPARE(FolderDrop::decodeMailIds(data), ids);
    }

    void encodeMatchesTheListFormat()
    {
        QCOMPARE(FolderDrop::encodeMailIds({1, 256}), QByteArray::fromHex("0000000100000100"));
        // The round trip keeps a negative id and one above 16 bits.
        QCOMPARE(FolderDrop::decodeMailIds(FolderDrop::encodeMailIds({5, -3, 70000})), (QVector<int>{5, -3, 70000}));
    }

    void dropRule_data()
    {
        QTest::addColumn<int>("targetId");
        QTest::addColumn<int>("targetType");
        QTest::addColumn<int>("targetAccount");
        QTest::addColumn<int>("currentType");
        QTest::addColumn<int>("currentAccount");
        QTest::addColumn<bool>("search");
        QTest::addColumn<bool>("allowed");
        // The list shows folder 100 of account 2.
        QTest::newRow("inbox to user folder") << 200 << 13 << 2 << 3 << 2 << false << true;
        QTest::newRow("to junk") << 201 << 7 << 2 << 3 << 2 << false << true;
        // Dropping onto the shown folder itself (id 100) is refused.
        QTest::newRow("same folder") << 100 << 3 << 2 << 3 << 2 << false << false;
        QTest::newRow("other account") << 300 << 3 << 5 << 3 << 2 << false << false;
        // In search mode drops are refused even onto an otherwise allowed folder.
        QTest::newRow("search result") << 200 << 13 << 2 << 3 << 2 << true << false;
        QTest::newRow("onto archive") << 202 << 12 << 2 << 3 << 2 << false << false;
        QTest::newRow("onto account node") << 2 << 1 << 2 << 3 << 2 << false << false;
        // Mails shown from a star folder, type 9 with no account (-1), cannot be dropped.
        QTest::newRow("from star folder") << 200 << 13 << 2 << 9 << -1 << false << false;
        // A drop outside any row (-1 target) is refused.
        QTest::newRow("no row") << -1 << -1 << -1 << 3 << 2 << false << false;
    }
    void dropRule()
    {
        QFETCH(int, targetId);
        QFETCH(int, targetType);
        QFETCH(int, targetAccount);
        QFETCH(int, currentType);
        QFETCH(int, currentAccount);
        QFETCH(bool, search);
        QFETCH(bool, allowed);
        FolderDrop::Situation s;
        s.targetId = targetId;
        s.targetType = targetType;
        s.targetAccount = targetAccount;
        s.currentId = 100;
        s.currentType = currentType;
        s.currentAccount = currentAccount;
        s.searchMode = search;
        QCOMPARE(FolderDrop::dropAllowed(s), allowed);
    }

    void onlyOurMailListStartsDrops()
    {
        // Neither null nor an arbitrary QObject counts as the mail list source.
        QCOMPARE(FolderDrop::isOwnMailListSource(nullptr), false);
        QObject other;
        QCOMPARE(FolderDrop::isOwnMailListSource(&other), false);
    }

    // flags: top, other, drafts, parentPick; row: hasParent, type, canNewChild
    void pickTest_data()
    {
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("other");
        QTest::addColumn<bool>("drafts");
        QTest::addColumn<bool>("parentPick");
        QTest::addColumn<bool>("hasParent");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("canNewChild");
        QTest::addColumn<bool>("pick");
        QTest::newRow("main tree account") << true << true << true << false << false << 1 << true << true;
        // In the main tree, a top-level type 16 row cannot be picked.
        QTest::newRow("main tree type 16 top") << true << true << true << false << false << 16 << false << false;
        // A type 20 child is refused outside parent-pick mode; row 578 shows that parent-pick mode
        // ignores it.
        QTest::newRow("main tree type 20 child") << true << true << true << false << true << 20 << false << false;
        QTest::newRow("main tree junk") << true << true << true << false << true << 7 << false << true;
        // Without topLevelSelectable, the account node cannot be picked.
        QTest::newRow("move picker account") << false << true << true << false << false << 1 << true << false;
        QTest::newRow("move picker inbox") << false << true << true << false << true << 3 << true << true;
        // Drafts (4) follow draftsSelectable alone.
        QTest::newRow("drafts refused") << false << true << false << false << true << 4 << false << false;
        QTest::newRow("drafts allowed") << false << true << true << false << true << 4 << false << true;
        QTest::newRow("other folders off, user folder") << true << false << true << false << true << 13 << true << true;
        // With otherFoldersSelectable off, the user folder 13 stays pickable while inbox 3 does
        // not.
        QTest::newRow("other folders off, inbox") << true << false << true << false << true << 3 << true << false;
        QTest::newRow("parent pick, can take child") << true << false << true << true << true << 3 << true << true;
        // In parent-pick mode the answer follows canNewChild: sent (5), which cannot take a child,
        // is refused.
        QTest::newRow("parent pick, cannot") << true << false << true << true << true << 5 << false << false;
        QTest::newRow("parent pick ignores type 20") << true << false << true << true << true << 20 << true << true;
        QTest::newRow("parent pick, account node") << true << false << true << true << false << 1 << true << true;
    }
    void pickTest()
    {
        QFETCH(bool, top);
        QFETCH(bool, other);
        QFETCH(bool, drafts);
        QFETCH(bool, parentPick);
        QFETCH(bool, hasParent);
        QFETCH(int, type);
        QFETCH(bool, canNewChild);
        QFETCH(bool, pick);
        MailFolderDelegate::PickFlags f;
        f.topLevelSelectable = top;
        f.otherFoldersSelectable = other;
        f.draftsSelectable = drafts;
        f.parentPickMode = parentPick;
        QCOMPARE(MailFolderDelegate::pickAllowed(f, hasParent, type, canNewChild), pick);
    }

    void typeRoles_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("r261");
        QTest::addColumn<bool>("r262");
        QTest::addColumn<bool>("r280");
        // Every listed ordinary type gives false, false, true for roles 261, 262 and 280.
        for (int t : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19})
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(t))) << t << false << false << true;
        QTest::newRow("type 16") << 16 << false << true << false;
        // Type 16 sets only 262, type 20 sets 261 and 262; neither sets 280.
        QTest::newRow("type 20") << 20 << true << true << false;
    }
    void typeRoles()
    {
        QFETCH(int, type);
        QFETCH(bool, r261);
        QFETCH(bool, r262);
        QFETCH(bool, r280);
        QCOMPARE(MailFolderModel::typeRoleValue(type, 261).toBool(), r261);
        QCOMPARE(MailFolderModel::typeRoleValue(type, 262).toBool(), r262);
        QCOMPARE(MailFolderModel::typeRoleValue(type, 280).toBool(), r280);
        // Role 257 is not answered for any type and gives an invalid QVariant.
        QVERIFY(!MailFolderModel::typeRoleValue(type, 257).isValid());
    }

    void unreadCountTypes()
    {
        for (int t : {3, 13, 8, 9, 10, 11, 15, 17, 18, 19})
            QVERIFY2(FolderTypes::hasUnreadCount(t), qPrintable(QString::number(t)));
        // Account, group, drafts, sent, deleted, junk, archive and types 16 and 20 show no unread
        // count.
        for (int t : {1, 2, 4, 5, 6, 7, 12, 16, 20})
            QVERIFY2(!FolderTypes::hasUnreadCount(t), qPrintable(QString::number(t)));
    }

    // clipboard, edit length, selected length -> kind (0 insert, 1 truncated, 2 refused), inserted text
    void paste_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("editLength");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("short name") << "Projects" << 0 << 0 << 0 << "Projects";
        QTest::newRow("surrounding blanks") << "  ab  " << 0 << 0 << 0 << "ab";
        QTest::newRow("inner blank") << "a b" << 0 << 0 << 2 << "";
        // The limit is fourteen characters: twenty letters are cut to the first fourteen.
        QTest::newRow("twenty letters") << "abcdefghijklmnopqrst" << 0 << 0 << 1 << "abcdefghijklmn";
        // With ten characters already in the edit, only four more fit.
        QTest::newRow("fills the rest") << "abcdefgh" << 10 << 0 << 1 << "abcd";
        // The four selected characters are replaced, so 10 − 4 + 8 = 14 fits whole.
        QTest::newRow("replaces the selection") << "abcdefgh" << 10 << 4 << 0 << "abcdefgh";
        QTest::newRow("exactly fourteen") << "abcdefghijklmn" << 0 << 0 << 0 << "abcdefghijklmn";
        // A full edit gives the truncated kind with nothing to insert.
        QTest::newRow("full already") << "ab" << 14 << 0 << 1 << "";
        QTest::newRow("other scripts") << QString::fromUtf8("Ärger_文件夹") << 0 << 0 << 0 << QString::fromUtf8("Ärger_文件夹");
        QTest::newRow("slash") << "a/b" << 0 << 0 << 2 << "";
        QTest::newRow("dot") << "a.b" << 0 << 0 << 2 << "";
        QTest::newRow("empty clipboard") << "" << 0 << 0 << 2 << "";
        // A refused character wins over length, so a long name with a blank is refused outright
        // rather than cut.
        QTest::newRow("long and invalid") << "abcdefghijklm opqrst" << 0 << 0 << 2 << "";
        // U+20000 (CJK extension B, a letter) is one character written as two UTF-16 units.
        const QString ext(QStringLiteral("\U00020000"));
        // Eight characters fit even though they take fifteen UTF-16 units, so the limit counts
        // characters, not units.
        QTest::newRow("eight characters, fifteen units") << "A" + ext.repeated(7) << 0 << 0 << 0 << "A" + ext.repeated(7);
        QTest::newRow("fourteen beyond the basic plane") << ext.repeated(14) << 0 << 0 << 0 << ext.repeated(14);
        // Cutting keeps whole surrogate pairs: fifteen such characters become fourteen.
        QTest::newRow("fifteen beyond the basic plane") << ext.repeated(15) << 0 << 0 << 1 << ext.repeated(14);
        // Ten characters already in the edit leave room for four, i.e. four whole pairs.
        QTest::newRow("fills the rest, pairs whole") << ext.repeated(6) << 10 << 0 << 1 << ext.repeated(4);
        // The selection is freed before the fit check, so six replacing six fits.
        QTest::newRow("selection of pairs replaced") << ext.repeated(6) << 14 << 6 << 0 << ext.repeated(6);
        // A non-letter symbol outside the basic plane is refused like a blank.
        QTest::newRow("a picture is not a letter") << "A\U0001F4F7" << 0 << 0 << 2 << "";
    }
    void paste()
    {
        QFETCH(QString, clipboard);
        QFETCH(int, editLength);
        QFETCH(int, selected);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const FolderNameRules::PastePlan plan = FolderNameRules::planPaste(clipboard, editLength, selected);
        QCOMPARE(int(plan.kind), kind);
        QCOMPARE(plan.text, text);
    }

    // The hint after a refused character stays while the person types on after its place, and goes once
    // the text in front of that place changes.
    void refusalHint_data()
    {
        QTest::addColumn<QString>("atRefusal");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stays");
        // The hint stays while the text up to position still equals atRefusal's, as in "MyXbills",
        // whose first two characters are still "My".
        QTest::newRow("nothing typed since") << "My" << 2 << "My" << true;
        QTest::newRow("typed on after it") << "My" << 2 << "Myfolder" << true;
        QTest::newRow("typed on in the middle") << "Mybills" << 2 << "MyXbills" << true;
        QTest::newRow("back to its place") << "My" << 2 << "My" << true;
        // "M" is shorter than the place 2, so the text in front of the refusal changed and the
        // hint goes.
        QTest::newRow("back over its place") << "My" << 2 << "M" << false;
        QTest::newRow("a new name over it") << "My" << 2 << "Bills" << false;
        QTest::newRow("cleared") << "My" << 2 << "" << false;
        QTest::newRow("refused first, typed on") << "" << 0 << "folder" << true;
        // Taking back the fourteenth letter changes the text before place 14, so the hint goes.
        QTest::newRow("a fifteenth letter, one taken back") << "abcdefghijklmn" << 14 << "abcdefghijklm" << false;
    }
    void refusalHint()
    {
        QFETCH(QString, atRefusal);
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(bool, stays);
        QCOMPARE(FolderNameRules::refusalHintStays(atRefusal, position, text), stays);
    }

    // Where a refused keystroke or paste would have changed the name.
    void refusalPlace_data()
    {
        QTest::addColumn<QString>("accepted");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("place");
        QTest::newRow("space at the end") << "My" << "My " << 3 << 2;
        // The place is where the refused text first differs from the accepted one (2), not the
        // cursor (3).
        QTest::newRow("space inside") << "Mybills" << "My bills" << 3 << 2;
        QTest::newRow("space first") << "" << " " << 1 << 0;
        QTest::newRow("a fifteenth letter") << "abcdefghijklmn" << "abcdefghijklmno" << 15 << 14;
        // When both texts are equal, the cursor is the place.
        QTest::newRow("already put back: the cursor") << "Mybills" << "Mybills" << 2 << 2;
    }
    void refusalPlace()
    {
        QFETCH(QString, accepted);
        QFETCH(QString, refused);
        QFETCH(int, cursor);
        QFETCH(int, place);
        QCOMPARE(FolderNameRules::refusalPlace(accepted, refused, cursor), place);
    }

    void nameValidity()
    {
        // Underscores, digits and non-Latin letters are valid.
        QVERIFY(FolderNameRules::isValidName(QStringLiteral("Invoices_2020")));
        QVERIFY(FolderNameRules::isValidName(QString::fromUtf8("Заметки")));
        QVERIFY(!FolderNameRules::isValidName(QString()));
        // "fifteen_letters" has fifteen characters, one over the limit.
        QVERIFY(!FolderNameRules::isValidName(QStringLiteral("fifteen_letters")));
        QVERIFY(!FolderNameRules::isValidName(QStringLiteral("a b")));
        QVERIFY(!FolderNameRules::isValidName(QStringLiteral("..")));
    }
};

// No widgets are used here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
