// The word index over a small fixture of realistic mail in several charsets: words inside CJK sentences,
// accented words typed with and without their accents, word starts, addresses, encoded-word subjects and
// attachment names; and a store of the previous version (trigram index) upgraded to it.
#include "MarrowTestEnv.h"
#include "../shared/RawStoreSql.h"

#include "marrow/CFTSStorage.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "marrow/MailStore.h"
#include "marrow/SearchText.h"
#include "tessel/Singleton.h"

#include <QDir>
#include <QTextCodec>
#include <QtTest>

using namespace MarrowTest;

namespace {

// One fixture mail. The decoded subject is how searches and the upgrade SQL recognise the mail, so
// the five subjects must stay distinct.
struct Fixture {
    const char* subjectHeader;   // as on the wire
    QString subject;             // as decoded
    QString from;                // as on the wire
    // Written into the To header unchanged.
    QString to;
    // The QTextCodec name for the body. It also chooses the body's transfer encoding in message().
    QByteArray charset;
    QString body;
    QString attachment;          // a file name, or empty
};

// Encodes the body into the charset's bytes, then sends them as base64 or as quoted-printable, in
// both cases ending with CRLF.
QByteArray encodeBody(const QString& body, const QByteArray& charset, bool quotedPrintable)
{
    const QByteArray bytes = QTextCodec::codecForName(charset)->fromUnicode(body);
    if (!quotedPrintable)
        return bytes.toBase64() + "\r\n";
    QByteArray out;
    for (const char ch : bytes) {
        const uchar c = uchar(ch);
        // Printable ASCII other than '=' is kept, and so is the space. Any other byte becomes =XX
        // in uppercase hex: ü in ISO-8859-1 is byte 0xFC and becomes "=FC", and a newline 0x0A
        // becomes "a", then "A", then "=0A" after the padding.
        if ((c >= 33 && c <= 126 && c != '=') || c == ' ')
            out += char(c);
        else
            out += '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
    }
    return out + "\r\n";
}

// Builds the raw message text. n sets the minute of the Date header and the Message-ID, so for n =
// 3 the time is 09:03 UTC and the ID is <fixture3@…>.
QByteArray message(const Fixture& f, int n)
{
    QByteArray m;
    m += "From: " + f.from.toUtf8() + "\r\nTo: " + f.to.toUtf8() + "\r\nSubject: " + QByteArray(f.subjectHeader) + "\r\n";
    m += "Date: " + rfcDate(QDateTime(QDate(2026, 3, 1), QTime(9, n), Qt::UTC)).toUtf8() + "\r\n";
    m += "Message-ID: <fixture" + QByteArray::number(n) + "@example.org>\r\nMIME-Version: 1.0\r\n";
    // Quoted-printable is used only for the two single-byte Latin charsets. The gbk and utf-8
    // bodies go as base64.
    const bool qp = f.charset == "iso-8859-1" || f.charset == "us-ascii";
    const QByteArray text = "Content-Type: text/plain; charset=" + f.charset + "\r\nContent-Transfer-Encoding: "
        + (qp ? "quoted-printable" : "base64") + "\r\n\r\n" + encodeBody(f.body, f.charset, qp);
    // Without an attachment the text part's headers follow the top-level headers directly, which
    // makes a single-part mail.
    if (f.attachment.isEmpty())
        return m + text;
    // With an attachment the mail becomes multipart with boundary B: first the text part, then a
    // small PDF part whose file name is written through encodedWord, and the closing "--B--".
    m += "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n--B\r\n" + text;
    m += "--B\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\""
        + encodedWord(f.attachment).toUtf8() + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + QByteArray("%PDF-1.4 fixture").toBase64() + "\r\n--B--\r\n";
    return m;
}

// The list is built once, as a function-local static, and shared by storeFixtures, the body
// lookups and the upgrade SQL.
const QList<Fixture>& fixtures()
{
    static const QList<Fixture> list = {
        {"=?GB2312?B?u+HS6bzN0qo=?=", QStringLiteral("会议纪要"), QStringLiteral("=?GBK?B?zfXOsA==?= <wang.wei@example.cn>"),
         QStringLiteral("team@example.cn"), "gbk", QStringLiteral("本季度销售额增长明显。请查看附件。"),
         QStringLiteral("季度报告.pdf")},
        {"=?ISO-8859-1?Q?Gr=FC=DFe_aus_M=FCnchen?=", QStringLiteral("Grüße aus München"),
         QStringLiteral("=?ISO-8859-1?Q?J=FCrgen_M=FCller?= <juergen@beispiel.de>"), QStringLiteral("anna@beispiel.de"), "iso-8859-1",
         QStringLiteral("Die Rechnung für Köln ist bezahlt. Ein Café au lait danach?"), QString()},
        {"Quarterly report", QStringLiteral("Quarterly report"),
         QStringLiteral("Alice Smith <alice.smith@example.com>"), QStringLiteral("Bob <bob@example.org>"), "us-ascii",
         QStringLiteral("The quarterly report is attached. Invoice INV-20931 is paid."), QStringLiteral("plan.pdf")},
        {"=?UTF-8?B?5omT44Gh5ZCI44KP44Gb44Gu5Lu2?=", QStringLiteral("打ち合わせの件"),
         QStringLiteral("Sato <sato@example.jp>"), QStringLiteral("bob@example.org"), "utf-8",
         QStringLiteral("東京で会議があります。よろしくお願いします。"), QString()},
        {"=?UTF-8?Q?Report_=E9=94=80=E5=94=AE=E6=8A=A5=E5=91=8A?=", QStringLiteral("Report 销售报告"),
         QStringLiteral("li.na@example.cn"), QStringLiteral("alice.smith@example.com"), "utf-8",
         QStringLiteral("Attached: 销售报告 for March, see the café list."), QString()},
    };
    return list;
}

}

// Each test builds its own Env and resets it at the end, so no store or word index carries over
// from one test to the next.
class TestWordSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Set by storeFixtures. It is used again to point the list at the inbox after the engine
    // restarts.
    int inbox = -1;
    IMailList* list() { return Singleton<IMailList>::instance(); }

    // Runs a single key/scope search through the mail list and waits up to 10 s for an answer; a
    // missing answer only gives a warning. It then collects the subjects of the listed mails and
    // sorts them.
    QStringList subjectsFor(const QString& key, SearchScope_e scope)
    {
        list()->search({qMakePair(key, scope)});
        if (!QTest::qWaitFor([this]() { return list()->searchAnswered(); }, 10000))
            qWarning("the word index did not answer the search within 10 s");
        QStringList out;
        for (int id : list()->allMails())
            out << Singleton<IMail>::instance()->Subject(id);
        out.sort();
        // The empty search clears the filter, so the next call starts from the whole folder.
        list()->search({});
        return out;
    }

    void storeFixtures()
    {
        // The fixtures are stored under index n, so each mail gets its own Date and Message-ID.
        const int account = env->addAccount(QStringLiteral("me@example.com"));
        QVERIFY(account > 0);
        inbox = IMailFolder::Instance()->inboxID(account);
        for (int i = 0; i < fixtures().size(); ++i)
            QVERIFY(env->store(inbox, message(fixtures()[i], i)) > 0);
        // Points the list at the inbox, so allMails() in subjectsFor covers the stored fixtures.
        QVERIFY(list()->setCurrentMailFolder(inbox));
    }

    // Every row of the search table gives exactly its mails.
    void compareTable()
    {
        const QList<QVariantList> rows = table();
        for (const QVariantList& row : rows) {
            // Each row holds key, scope as an int, and the expected subjects. Both sides are
            // sorted, so order does not count.
            QStringList expected = row[2].toStringList();
            expected.sort();
            QCOMPARE(subjectsFor(row[0].toString(), SearchScope_e(row[1].toInt())), expected);
        }
    }

    static QList<QVariantList> table()
    {
        const QString cjk = QStringLiteral("会议纪要"), de = QStringLiteral("Grüße aus München"),
                      en = QStringLiteral("Quarterly report"), jp = QStringLiteral("打ち合わせの件"),
                      mixed = QStringLiteral("Report 销售报告");
        auto row = [](const QString& key, SearchScope_e scope, const QStringList& expected) {
            return QVariantList{key, int(scope), expected};
        };
        // Covers CJK pieces inside sentences, a single ideograph, accent-free and uppercase forms
        // of accented words, a word start, addresses in each scope, attachment names, a word no
        // mail has, and query syntax typed as a key. The last two rows must find nothing.
        return {
            row(QStringLiteral("销售"), SEARCH_TEXT, {cjk, mixed}),
            row(QStringLiteral("销售额"), SEARCH_TEXT, {cjk}),
            row(QStringLiteral("售额增长"), SEARCH_TEXT, {cjk}),
            row(QStringLiteral("额"), SEARCH_TEXT, {cjk}),
            row(QStringLiteral("会议"), SEARCH_TEXT, {cjk}),
            row(QStringLiteral("会議"), SEARCH_TEXT, {jp}),
            row(QStringLiteral("会议"), SEARCH_SUBJECT, {cjk}),
            row(QStringLiteral("合わせ"), SEARCH_SUBJECT, {jp}),
            row(QStringLiteral("Köln"), SEARCH_TEXT, {de}),
            row(QStringLiteral("koln"), SEARCH_TEXT, {de}),
            row(QStringLiteral("CAFE"), SEARCH_TEXT, {de, mixed}),
            row(QStringLiteral("café"), SEARCH_TEXT, {de, mixed}),
            row(QStringLiteral("Rech"), SEARCH_TEXT, {de}),
            row(QStringLiteral("munchen"), SEARCH_SUBJECT, {de}),
            row(QStringLiteral("Grüße"), SEARCH_SUBJECT, {de}),
            row(QStringLiteral("quarterly report"), SEARCH_TEXT, {en}),
            row(QStringLiteral("report"), SEARCH_SUBJECT, {en, mixed}),
            row(QStringLiteral("INV-20931"), SEARCH_TEXT, {en}),
            row(QStringLiteral("alice.smith@example.com"), SEARCH_SENDER, {en}),
            row(QStringLiteral("alice"), SEARCH_SENDER, {en}),
            row(QStringLiteral("example.com"), SEARCH_SENDER, {en}),
            row(QStringLiteral("alice.smith@example.com"), SEARCH_RECIPIENTS, {mixed}),
            row(QStringLiteral("bob@example.org"), SEARCH_RECIPIENTS, {en, jp}),
            row(QStringLiteral("王伟"), SEARCH_SENDER, {cjk}),
            row(QStringLiteral("wang"), SEARCH_SENDER, {cjk}),
            row(QStringLiteral("muller"), SEARCH_SENDER, {de}),
            row(QStringLiteral("报告"), SEARCH_ATTACHMENT, {cjk}),
            row(QStringLiteral("plan"), SEARCH_ATTACHMENT, {en}),
            row(QStringLiteral("zebra"), SEARCH_TEXT, {}),
            row(QStringLiteral("\"*) OR x"), SEARCH_TEXT, {}),
        };
    }

private slots:
    void indexForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // Latin text is stored unchanged, with its case and accents.
        QTest::newRow("latin as it is") << QStringLiteral("Grüße, Köln!") << QStringLiteral("Grüße, Köln!");
        // A CJK run becomes overlapping pairs plus its last character alone, padded with spaces.
        // "销售额" becomes " 销售 售额 额 ", which is why the one-character key "额" finds the mail.
        QTest::newRow("CJK run in pairs") << QStringLiteral("销售额") << QStringLiteral(" 销售 售额 额 ");
        // A lone CJK character between Latin letters is set apart by spaces.
        QTest::newRow("one CJK character") << QStringLiteral("a中b") << QStringLiteral("a 中 b");
        // Characters outside the BMP count as one character each, not two UTF-16 units, so two of
        // them give one pair and the last one alone.
        QTest::newRow("outside the BMP") << QStringLiteral("𠀀𠀁") << QStringLiteral(" 𠀀𠀁 𠀁 ");
    }
    void indexForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QCOMPARE(SearchText::indexForm(text), stored);
    }

    void matchQuery_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("query");
        // Each key word becomes a quoted prefix term inside the column filter.
        QTest::newRow("word start") << QStringLiteral("rech") << QStringLiteral("{body} : (\"rech\"*)");
        // The punctuation of an address turns into spaces, and the parts stay together as one
        // prefix phrase.
        QTest::newRow("address as one phrase") << QStringLiteral("a.b@c.com")
                                               << QStringLiteral("{body} : (\"a b c com\"*)");
        // Extra spaces only separate terms. Every term is required and each is a prefix.
        QTest::newRow("terms all needed") << QStringLiteral("one  two") << QStringLiteral("{body} : (\"one\"* AND \"two\"*)");
        // Unlike indexForm, a key that is only a CJK run gives just its pairs, without the lone
        // last character.
        QTest::newRow("CJK pairs") << QStringLiteral("销售额") << QStringLiteral("{body} : (\"销售 售额\"*)");
        QTest::newRow("CJK run then a word") << QStringLiteral("销售额abc")
                                             << QStringLiteral("{body} : (\"销售 售额 额 abc\"*)");
        // Quotes and * are dropped, and OR turns into an ordinary required word.
        QTest::newRow("query syntax is only words") << QStringLiteral("\"x\" OR y*") << QStringLiteral("{body} : (\"x\"* AND \"OR\"* AND \"y\"*)");
        // A key with no word characters gives an empty query.
        QTest::newRow("nothing to search") << QStringLiteral("%%% ''") << QString();
    }
    void matchQuery()
    {
        QFETCH(QString, key);
        QFETCH(QString, query);
        QCOMPARE(SearchText::matchQuery(key, {QStringLiteral("body")}), query);
    }

    void fixtureSearches()
    {
        env.reset(new Env());
        QVERIFY(env->started);
        storeFixtures();
        // A freshly created store has its word index ready at once, so the table runs against the
        // word index.
        QVERIFY(MarrowCore::get()->store().wordIndexReady());
        compareTable();
        env.reset();
    }

    // A mail stored is found by the very next search, and a mail removed is never found again, not even
    // after a restart (its words are in the word index's files, which the store updates when it commits).
    void storedFoundAtOnceRemovedNeverAgain()
    {
        env.reset(new Env());
        QVERIFY(env->started);
        storeFixtures();
        MarrowCore* core = MarrowCore::get();
        const QSet<int> cafe = core->textSearch(QStringLiteral("body"), QStringLiteral("café"));
        // "café" is in the German and the mixed bodies. Either of the two may be removed, because
        // the checks below hold for both.
        QCOMPARE(cafe.size(), 2);
        const int gone = *cafe.begin();
        QVERIFY(core->removeMails({gone}));
        QCOMPARE(core->textSearch(QStringLiteral("body"), QStringLiteral("café")), QSet<int>(cafe) - QSet<int>{gone});
        // The new mail is the only one that holds "zebracrossings", so finding exactly it shows it
        // was indexed as soon as it was stored.
        const int fresh = env->store(inbox, makeMail(QStringLiteral("Zebra"), QStringLiteral("z@example.com"),
                                                     QStringLiteral("me@example.com"), QDateTime::currentDateTime(),
                                                     QStringLiteral("a café with zebracrossings")));
        QVERIFY(fresh > 0);
        QCOMPARE(core->textSearch(QStringLiteral("body"), QStringLiteral("zebracrossings")), QSet<int>{fresh});
        env->restart();
        QVERIFY(env->started);
        // After the restart the removed mail is still absent and the new one is still found.
        QCOMPARE(MarrowCore::get()->textSearch(QStringLiteral("body"), QStringLiteral("café")),
                 (QSet<int>(cafe) - QSet<int>{gone}) + QSet<int>{fresh});
        // After the restart no mail is left waiting for its text to be indexed.
        QCOMPARE(MarrowCore::get()->store().mailsWithoutText().rows, QVector<int>());
        env.reset();
    }

    // Words an earlier layout kept inside the store file are found as before, count as indexed, and go
    // with their mail.
    void wordsInTheStoreFileStillFound()
    {
        env.reset(new Env());
        QVERIFY(env->started);
        storeFixtures();
        QStringList sql;
        int removable = -1;
        for (int id : list()->allMails()) {
            // The body and attachment name are not taken from the record. They are looked up in
            // the fixture with the same subject.
            const MailRecord r = MarrowCore::get()->mail(id);
            // Turns a text into its indexForm written as an SQL literal, the form the earlier
            // layout kept.
            auto form = [](const QString& text) { return EngineTest::sqlText(SearchText::indexForm(text)); };
            QString body, attachment;
            for (const Fixture& f : fixtures())
                if (f.subject == r.subject) {
                    body = f.body;
                    attachment = f.attachment;
                }
            // The English mail is remembered, to be removed at the end through its invoice number.
            if (r.subject == QLatin1String("Quarterly report"))
                removable = id;
            // Two statements per mail: a mail_docs row, then its words in mail_words under that
            // row's doc number.
            sql << QStringLiteral("INSERT INTO mail_docs(mail) VALUES(%1)").arg(id)
                << QStringLiteral("INSERT INTO mail_words(rowid, subject, sender, recipients, body, attachments) "
                                  "VALUES((SELECT doc FROM mail_docs WHERE mail=%1), %2, %3, %4, %5, %6)")
                       .arg(id)
                       .arg(form(r.subject), form(r.from), form((r.to + r.cc + r.bcc).join(QLatin1Char(' '))),
                            form(body), form(attachment));
        }
        // Two statements for each of the five fixtures, so ten.
        QCOMPARE(sql.size(), 2 * fixtures().size());
        // The engine is shut down before its word files are deleted and the store file is written
        // directly.
        ShutdownMarrowEnv();
        // With the word files gone, only the words inserted into the store file remain.
        QVERIFY(QDir(DataPath(QStringLiteral("marrow/words"))).removeRecursively());
        QVERIFY(EngineTest::rawSql(sql));
        env->started = StartupMarrowEnv();
        QVERIFY(env->started);
        MailStore& store = MarrowCore::get()->store();
        QVERIFY(store.wordIndexReady());
        // Those words count as indexed, so no mail is waiting for its text.
        QCOMPARE(store.mailsWithoutText().rows, QVector<int>());
        QVERIFY(list()->setCurrentMailFolder(inbox));
        compareTable();
        QVERIFY(removable > 0);
        QVERIFY(MarrowCore::get()->textSearch(QStringLiteral("body"), QStringLiteral("INV-20931")).contains(removable));
        QVERIFY(MarrowCore::get()->removeMails({removable}));
        // Removing the mail also removes its words that sit in the store file.
        QVERIFY(MarrowCore::get()->textSearch(QStringLiteral("body"), QStringLiteral("INV-20931")).isEmpty());
        env.reset();
    }

    void previousSchemaUpgradedSearchesTheSame()
    {
        env.reset(new Env());
        QVERIFY(env->started);
        storeFixtures();
        ShutdownMarrowEnv();
        // The shape the previous version wrote: the trigram index over the same texts, no word index.
        QVERIFY(QDir(DataPath(QStringLiteral("marrow/words"))).removeRecursively());
        // Drops the word tables, creates the trigram table and marks the store as schema version
        // 3.
        QStringList sql{QStringLiteral("DROP TABLE mail_words"), QStringLiteral("DROP TABLE mail_docs"),
                        QStringLiteral("CREATE VIRTUAL TABLE mail_fts USING fts5(subject, sender, recipients, body, "
                                       "attachments, tokenize='trigram')"),
                        QStringLiteral("UPDATE schema_version SET version=3")};
        // One row per fixture. The rowid is the mail's id, subject, sender and recipients are
        // copied from the mails row, and the body and attachment come from the fixture.
        for (const Fixture& f : fixtures())
            sql << QStringLiteral("INSERT INTO mail_fts(rowid, subject, sender, recipients, body, attachments) "
                                  "SELECT id, subject, sender, recipients, %1, %2 FROM mails WHERE subject=%3")
                       .arg(EngineTest::sqlText(f.body), EngineTest::sqlText(f.attachment),
                            EngineTest::sqlText(f.subject));
        QVERIFY(EngineTest::rawSql(sql));
        env->started = StartupMarrowEnv();
        QVERIFY(env->started);
        MailStore& store = MarrowCore::get()->store();
        // Opening the store has already raised it to the current schema version.
        QCOMPARE(store.schemaVersion(), MailStore::SchemaVersion);
        // Until the re-index is done the old index answers.
        QVERIFY(!store.wordIndexReady());
        QVERIFY(list()->setCurrentMailFolder(inbox));
        // The trigram index still answers a four-character CJK piece of a body.
        QCOMPARE(subjectsFor(QStringLiteral("售额增长"), SEARCH_TEXT), QStringList{QStringLiteral("会议纪要")});
        // All five mails wait to be indexed again.
        QCOMPARE(store.mailsWithoutText().rows.size(), fixtures().size());

        CFTSStorage* fts = Singleton<CFTSStorage>::instance();
        // Starts the re-index thread. QTRY_VERIFY polls until it stops, within QtTest's default
        // timeout.
        QVERIFY(fts->InitMailContentTransferThread());
        QTRY_VERIFY(!fts->isRunning());
        QVERIFY(store.wordIndexReady());
        QVERIFY(store.mailsWithoutText().rows.isEmpty());
        compareTable();
        // Once more from the start: the upgraded store opens as a current one, nothing indexed twice.
        env->restart();
        QVERIFY(env->started);
        QVERIFY(MarrowCore::get()->store().wordIndexReady());
        // A second start finds nothing missing, so no mail is indexed twice.
        QCOMPARE(Singleton<CFTSStorage>::instance()->indexMissing(), 0);
        QVERIFY(list()->setCurrentMailFolder(inbox));
        compareTable();
        env.reset();
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestWordSearch)
#include "tst_wordsearch.moc"
