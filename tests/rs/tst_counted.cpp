// Texts that carry a count read right for none, one and two in English (singular for one, plural
// otherwise), as the program's packed translations give them, and each has its Chinese form.
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>

namespace {

// One counted text: context and source form the lookup key in a translator, and the count passed
// with them picks the form.
struct Counted {
    const char* context;
    // A null source stands for kLongNotMoved; sourceOf supplies that text instead.
    const char* source;
    // Each arg is applied in order with QString::arg, which fills the lowest-numbered marker left,
    // so the first arg fills %1, the second %2 and so on.
    QStringList args;   // filled in after the count picked the form; "#" stands for the count itself
    // Indexed directly by the count, so english_data needs three entries here, for 0, 1 and 2.
    QStringList english;   // at 0, 1 and 2
};

// Source key of the MainWindow entry whose source field is null. Its tail must match the English
// forms built with kept.
const QString kLongNotMoved = QStringLiteral(
    "%n mail(s) of the older version could not be moved. The log names each and says why. The older version's mail "
    "store and message files are kept as they are.");

// Builds the table anew on each call. The test rows refer to entries only by index, so the order
// must stay the same between the _data functions and the tests that read them.
QList<Counted> countedTexts()
{
    // Appended to each English form of the MainWindow entry that uses kLongNotMoved.
    const QString kept = QStringLiteral(" The older version's mail store and message files are kept as they are.");
    // Entries with empty args carry the count only through %n or through the chosen form itself;
    // for "emails" the count never appears and only the noun changes.
    return {
        {"AddressBook", "%1 contacts chosen", {"#"}, {"0 contacts chosen", "1 contact chosen", "2 contacts chosen"}},
        {"AttachmentList", "Total %1 Attachments", {"#"},
         {"0 attachments in total", "1 attachment in total", "2 attachments in total"}},
        {"AttachmentManageWindow", "%1(total %2 attachments)", {"Inbox", "#"},
         {"Inbox (0 attachments in total)", "Inbox (1 attachment in total)", "Inbox (2 attachments in total)"}},
        {"EventDialog", "%1 minutes before", {"#"}, {"0 minutes before", "1 minute before", "2 minutes before"}},
        {"EventDialog", "%1 hour(s) before", {"#"}, {"0 hours before", "1 hour before", "2 hours before"}},
        {"EventDialog", "%1 day(s) before", {"#"}, {"0 days before", "1 day before", "2 days before"}},
        {"MailFolder", "Only %1 of %2 mails could be exported to \"%3\".", {"0", "#", "/media/stick"},
         {"Only 0 of 0 mails could be exported to \"/media/stick\".", "Only 0 of 1 mail could be exported to \"/media/stick\".",
          "Only 0 of 2 mails could be exported to \"/media/stick\"."}},
        {"MailReader", "This is a single show a mass E-mail, there are %1 recipient undelivered", {"#"},
         {"This mail is sent separately to each recipient; 0 recipients have not received it yet.",
          "This mail is sent separately to each recipient; 1 recipient has not received it yet.",
          "This mail is sent separately to each recipient; 2 recipients have not received it yet."}},
        {"UDiskDloadCopyFile", "jump %1 feng download", {"#"},
         {"0 mails not downloaded", "1 mail not downloaded", "2 mails not downloaded"}},
        {"UDiskSelectListDelegate", "       (%1feng)", {"#"}, {"       (0 mails)", "       (1 mail)", "       (2 mails)"}},
        {"UDiskSendAllDialog", "send %1 all mail", {"#"},
         {"0 mails could not be sent while offline. Send them now?", "1 mail could not be sent while offline. Send it now?",
          "2 mails could not be sent while offline. Send them now?"}},
        {"EngineTexts", "%n mail(s) of the folder %1", {"Inbox"},
         {"0 mails of the folder Inbox", "1 mail of the folder Inbox", "2 mails of the folder Inbox"}},
        {"EngineTexts", "Filter rules acted on %1 of %n mail(s)", {"0"},
         {"Filter rules acted on 0 of 0 mails", "Filter rules acted on 0 of 1 mail", "Filter rules acted on 0 of 2 mails"}},
        {"MailList", "%1(total%2package)", {"Inbox"}, {"Inbox (0 mails)", "Inbox (1 mail)", "Inbox (2 mails)"}},
        {"MailList", "Mails are not collect", {},
         {"0 older mails not downloaded", "1 older mail not downloaded", "2 older mails not downloaded"}},
        {"MainWindow", nullptr, {},
         {"0 mails of the older version could not be moved. The log names each of them and says why." + kept,
          "1 mail of the older version could not be moved. The log names it and says why." + kept,
          "2 mails of the older version could not be moved. The log names each of them and says why." + kept}},
        {"MainWindow",
         "%n row(s) of the older version's folders, rules, labels and labels of mails could not be read; the log "
         "names what is damaged.",
         {},
         {"0 rows of the older version's folders, rules, labels and labels of mails could not be read; the log names "
          "what is damaged.",
          "1 row of the older version's folders, rules, labels and labels of mails could not be read; the log names "
          "what is damaged.",
          "2 rows of the older version's folders, rules, labels and labels of mails could not be read; the log names "
          "what is damaged."}},
        {"NewMailTip", "emails", {}, {"new mails", "new mail", "new mails"}},
        {"NumberSelectionDialog", "In %1,there are %2 mails not received.", {"Inbox", "#"},
         {"In Inbox, there are 0 mails not received yet.", "In Inbox, there is 1 mail not received yet.",
          "In Inbox, there are 2 mails not received yet."}},
        {"Work", "<html><span>fail</span><font color='#ff0000'>%1</font><span>mails</span></html>", {"#"},
         {"<html><span>Failed: </span><font color='#ff0000'>0</font><span> mails</span></html>",
          "<html><span>Failed: </span><font color='#ff0000'>1</font><span> mail</span></html>",
          "<html><span>Failed: </span><font color='#ff0000'>2</font><span> mails</span></html>"}},
        {"Work", "Archiving finished: %n mail(s) archived.", {},
         {"Archiving finished: 0 mails archived.", "Archiving finished: 1 mail archived.",
          "Archiving finished: 2 mails archived."}},
        {"WorkDelegate", " mails)", {}, {" mails)", " mail)", " mails)"}},
        {"WorkDelegate", " mails, ", {}, {" mails, ", " mail, ", " mails, "}},
    };
}

// Returns the UTF-8 key that translate needs, and also feeds the row names in the _data functions.
QByteArray sourceOf(const Counted& c)
{
    return c.source ? QByteArray(c.source) : kLongNotMoved.toUtf8();
}

// Looks up the form for n and fills it the way the program shows it. A missing translation gives
// an empty string, so the comparison fails rather than passing on the source text. Example for
// MailFolder at n=2: %1 becomes "0", %2 becomes "2" and %3 becomes "/media/stick".
QString counted(const QTranslator& translator, const Counted& c, int n)
{
    const QByteArray source = sourceOf(c);
    // QTranslator::translate uses n only to choose the plural form and leaves %n in the text,
    // hence the replacement below.
    QString text = translator.translate(c.context, source.constData(), nullptr, n);
    if (text.isEmpty())
        return QString();
    // Done before the args are applied; arg only looks at numbered markers, so %n would otherwise
    // stay.
    text.replace(QLatin1String("%n"), QString::number(n));
    for (const QString& arg : c.args)
        text = text.arg(arg == QLatin1String("#") ? QString::number(n) : arg);
    return text;
}

} // namespace

class TestCounted : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void english_data();
    void english();
    void chinese_data();
    void chinese();

private:
    // Both translators are loaded once in initTestCase and shared by every row.
    QTranslator m_english;
    QTranslator m_chinese;
};

// A failed load here fails initTestCase, and the test functions then do not run.
void TestCounted::initTestCase()
{
    QVERIFY(m_english.load(QStringLiteral(":/rs/en.qm")));
    QVERIFY(m_chinese.load(QStringLiteral(":/rs/zh_CN.qm")));
}

// One row per text and count. The row name joins the context with the first 40 bytes of the source
// so that long sources stay readable.
void TestCounted::english_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    const QList<Counted> texts = countedTexts();
    for (int i = 0; i < texts.size(); ++i)
        for (int n : {0, 1, 2})
            QTest::newRow(qPrintable(QStringLiteral("%1 \"%2\" at %3")
                                         .arg(QLatin1String(texts[i].context), QString::fromUtf8(sourceOf(texts[i]).left(40)))
                                         .arg(n)))
                << i << n << texts[i].english.at(n);
}

// Rebuilds the table and takes the entry by the row's index; the expected text is the English form
// for n.
void TestCounted::english()
{
    QFETCH(int, index);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(counted(m_english, countedTexts().at(index), n), expected);
}

// One row per text. The count is fixed inside chinese, so only the index is needed.
void TestCounted::chinese_data()
{
    QTest::addColumn<int>("index");
    const QList<Counted> texts = countedTexts();
    for (int i = 0; i < texts.size(); ++i)
        QTest::newRow(qPrintable(QStringLiteral("%1 \"%2\"")
                                     .arg(QLatin1String(texts[i].context), QString::fromUtf8(sourceOf(texts[i]).left(40)))))
            << i;
}

// Chinese has one form for every count: the same words at one and at two, in Chinese.
void TestCounted::chinese()
{
    QFETCH(int, index);
    const Counted c = countedTexts().at(index);
    const QString one = counted(m_chinese, c, 1);
    const QString two = counted(m_chinese, c, 2);
    // Requires at least one CJK unified ideograph, so a text left in English fails. The failure
    // message shows the text that was found.
    QVERIFY2(one.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))), qPrintable(one));
    QString twoAsOne = two;
    twoAsOne.replace(QLatin1Char('2'), QLatin1Char('1'));   // no other argument holds a 2
    // Any difference between the forms at one and two other than the count's digit makes this
    // fail.
    QCOMPARE(twoAsOne, one);
}

// Runs the tests under a QCoreApplication without any GUI.
QTEST_GUILESS_MAIN(TestCounted)
#include "tst_counted.moc"
