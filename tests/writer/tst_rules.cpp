// The composer's rules without widgets: recipient entries and their validity, reply recipients,
// subject prefixes, the quote of a hostile source, the send record and the stored window place.
#include "writer/ComposerRules.h"

#include <QTest>
#include <QUrl>

// Exercises the composer's pure rule functions in the Composer namespace through Qt Test, without
// widgets. Most checks are data-driven: each slot ending in _data adds named columns and rows, and
// the slot of the same name without that suffix fetches one row at a time with QFETCH and compares
// the function's result with the expected columns. The rows cover splitting a recipient line,
// judging an address once addressToCheck has picked it out, subject prefixes per language, and the
// recipients, subject and quote built for each writer mode. Further checks cover escaping of
// hostile source fields and bodies, the MAIL_INFO record for a send or a draft, attachment
// keywords and mailto links. No slot shares state with another; each builds its own inputs.
class TestRules : public QObject {
    Q_OBJECT
private slots:
    // The rows show that semicolons, commas and line breaks all part entries. Blanks around an
    // entry are trimmed, blank entries are dropped, and a comma inside a quoted display name does
    // not split it.
    void parseRecipients_data();
    void parseRecipients();
    void validAddress_data();
    void validAddress();
    void longEntryWithoutAtIsRejected();
    void firstInvalidEntry();
    void prefixes_data();
    void prefixes();
    void replyAllRecipients_data();
    void replyAllRecipients();
    void initialContentByMode();
    void quoteEscapesTheSource();
    void mailInfoForSendAndDraft();
    void mentionsAttachment_data();
    void mentionsAttachment();
    void mailto_data();
    void mailto();
};

void TestRules::parseRecipients_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks") << "  ; , " << QStringList();
    QTest::newRow("one") << " a@b.com " << QStringList{"a@b.com"};
    QTest::newRow("semicolons and commas") << "a@b.com; c@d.org,e@f.net" << QStringList{"a@b.com", "c@d.org", "e@f.net"};
    QTest::newRow("display names") << "Ann <a@b.com>; \"Doe, John\" <j@d.org>"
                                   << QStringList{"Ann <a@b.com>", "\"Doe, John\" <j@d.org>"};
    QTest::newRow("line breaks") << "a@b.com\nc@d.org" << QStringList{"a@b.com", "c@d.org"};
}

void TestRules::parseRecipients()
{
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    // The whole list is compared, so the order and count of entries matter as well as their text.
    QCOMPARE(Composer::parseRecipients(text), entries);
}

void TestRules::validAddress_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "alice@example.com" << true;
    // A display-name entry passes because addressToCheck first takes out the part inside the angle
    // brackets.
    QTest::newRow("display name") << "Alice <alice@example.com>" << true;
    QTest::newRow("name only") << "Alice" << false;
    QTest::newRow("underscore run") << "a__b@example.com" << true;
    QTest::newRow("dot hyphen") << "a.b-c_d@example.com" << true;
    // A comma parts recipient entries and no envelope address may carry one.
    QTest::newRow("comma in the local part") << "a.b,c-d@example.com" << false;
    QTest::newRow("two dots in a row") << "a..b@example.com" << false;
    // Every atext punctuation sign in one local part is expected to pass. A quoted local part is
    // expected to fail here.
    QTest::newRow("RFC 5321 atext") << "o'brien!#$%&*/=?^`{|}~@example.com" << true;
    QTest::newRow("quoted local part") << "\"john doe\"@example.com" << false;
    // The local part is capped at 64 characters: 64 letters pass, 65 fail.
    QTest::newRow("local part of 64") << QString(64, QLatin1Char('a')) + "@example.com" << true;
    QTest::newRow("local part of 65") << QString(65, QLatin1Char('a')) + "@example.com" << false;
    QTest::newRow("leading dot") << ".a@example.com" << false;
    QTest::newRow("trailing dot before at") << "a.@example.com" << false;
    // RFC 5321 takes a domain of one label, and address literals.
    QTest::newRow("no dot in domain") << "bob@localhost" << true;
    QTest::newRow("one-label domain with name") << "Bob <bob@mailhost>" << true;
    QTest::newRow("IPv4 literal") << "alice@[127.0.0.1]" << true;
    QTest::newRow("IPv6 literal") << "alice@[IPv6:::1]" << true;
    QTest::newRow("IPv6 literal, full") << "alice@[IPv6:2001:db8:0:0:0:0:0:1]" << true;
    QTest::newRow("IPv6 without its tag") << "alice@[::1]" << false;
    QTest::newRow("IPv4 part over 255") << "alice@[127.0.0.256]" << false;
    QTest::newRow("IPv4 of three parts") << "alice@[127.0.1]" << false;
    QTest::newRow("literal of a name") << "alice@[localhost]" << false;
    QTest::newRow("unregistered literal tag") << "alice@[x-tag:abc]" << false;
    QTest::newRow("empty literal") << "alice@[]" << false;
    QTest::newRow("domain starts with hyphen") << "a@-example.com" << false;
    QTest::newRow("empty label") << "a@example..com" << false;
    QTest::newRow("trailing dot in domain") << "a@example.com." << false;
    QTest::newRow("empty domain") << "a@" << false;
    QTest::newRow("empty local part") << "@example.com" << false;
    // A label of 64 letters is one past the 63-letter label limit, so the address fails.
    QTest::newRow("label of 64") << "a@" + QString(64, QLatin1Char('l')) + ".com" << false;
    QTest::newRow("domain ends in hyphen") << "a@example.co-" << false;
    QTest::newRow("sub domains") << "a@mail.eu.example.com" << true;
    QTest::newRow("two ats") << "a@b@example.com" << false;
    QTest::newRow("blank inside") << "a b@example.com" << false;
    // With two bracketed parts only the last one is checked, so the invalid "<bad>" does not
    // count.
    QTest::newRow("brackets last wins") << "x <bad> <a@b.com>" << true;
    QTest::newRow("empty brackets") << "Alice <>" << false;
    QTest::newRow("non-ascii local part") << "jörg@example.com" << false;
    QTest::newRow("plus tag") << "ann+shop@example.com" << true;
    QTest::newRow("plus tag with name") << "Ann <ann+news.letters@example.com>" << true;
    QTest::newRow("leading plus") << "+ann@example.com" << true;
    QTest::newRow("letters and digits only") << "junk" << false;
    QTest::newRow("at sign only") << "@" << false;
    // Non-ASCII letters are accepted in the domain, though the row above rejects them in the local
    // part.
    QTest::newRow("idn domain") << QString::fromUtf8("ann@bücher.de") << true;
    QTest::newRow("idn domain, ace form") << "ann@xn--bcher-kva.de" << true;
    // Each pass adds "l.", so many ends up as 63 labels of 126 characters. The first row's domain
    // then has 64 labels, and the second, with one more "l.", has 65.
    QString many;
    for (int i = 0; i < 63; ++i)
        many += "l.";
    QTest::newRow("63 labels and the last") << "a@" + many + "com" << true;
    QTest::newRow("64 labels and the last") << "a@l." + many + "com" << false;
}

void TestRules::validAddress()
{
    QFETCH(QString, entry);
    QFETCH(bool, valid);
    // Each entry goes through addressToCheck before isValidAddress, so rows with display names
    // test both steps together.
    QCOMPARE(Composer::isValidAddress(Composer::addressToCheck(entry)), valid);
}

void TestRules::longEntryWithoutAtIsRejected()
{
    // A long run of letters and separators without "@" must not make the check backtrack for ever.
    QString entry;
    // The entry is 40 repeats of "ab-" plus "!", 121 characters with no "@". isValidAddress is
    // called directly here, without addressToCheck.
    for (int i = 0; i < 40; ++i)
        entry += "ab-";
    entry += "!";
    QVERIFY(!Composer::isValidAddress(entry));
    // A 5000-letter local part is far past the 64 limit and must also be rejected without a long
    // run.
    QVERIFY(!Composer::isValidAddress(QString(5000, QLatin1Char('a')) + "@x"));
}

void TestRules::firstInvalidEntry()
{
    // The result is the index of the first failing entry, or -1 for an empty list or one where all
    // pass. In the third call "nobody" at index 1 is reported, not "bad@" at index 2.
    QCOMPARE(Composer::firstInvalidEntry({}), -1);
    QCOMPARE(Composer::firstInvalidEntry({"a@b.com", "Ann <c@d.org>"}), -1);
    QCOMPARE(Composer::firstInvalidEntry({"a@b.com", "nobody", "bad@"}), 1);
}

void TestRules::prefixes_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("forward");
    // An empty or English language gives "Re: " and "Fw: ".
    QTest::newRow("no setting") << "" << "Hello" << "Re: Hello" << "Fw: Hello";
    QTest::newRow("english") << "English" << "Hello" << "Re: Hello" << "Fw: Hello";
    // A prefix of the same kind already present, in any letter case, is kept and not doubled. A
    // prefix of the other kind stays and gets the new one put in front.
    QTest::newRow("prefix again") << "" << "Re: Hello" << "Re: Hello" << "Fw: Re: Hello";
    QTest::newRow("prefix in other case") << "" << "RE: Hello" << "RE: Hello" << "Fw: RE: Hello";
    QTest::newRow("forward again") << "" << "Fw: Hello" << "Re: Fw: Hello" << "Fw: Hello";
    // "Renewal" begins with "Re" but not "Re:", so it still gets the prefix.
    QTest::newRow("prefix-like word") << "" << "Renewal" << "Re: Renewal" << "Fw: Renewal";
    // An empty subject still gets the prefix with its trailing blank.
    QTest::newRow("empty subject") << "" << "" << "Re: " << "Fw: ";
    // Without an installed translation "Chinese" gives the source texts.
    QTest::newRow("chinese untranslated") << "Chinese" << "Hi" << "Re: Hi" << "Fw: Hi";
}

void TestRules::prefixes()
{
    QFETCH(QString, language);
    QFETCH(QString, subject);
    QFETCH(QString, reply);
    QFETCH(QString, forward);
    // Each row checks both prefixes against the same subject: the language picks the prefix text,
    // then prefixedSubject applies it.
    QCOMPARE(Composer::prefixedSubject(Composer::replyPrefix(language), subject), reply);
    QCOMPARE(Composer::prefixedSubject(Composer::forwardPrefix(language), subject), forward);
}

void TestRules::replyAllRecipients_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QStringList>("cc");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QStringList>("wantTo");
    QTest::addColumn<QStringList>("wantCc");
    // Expected To is the sender first, then the original To entries in order without the own
    // address. Cc keeps its entries without the own address.
    QTest::newRow("sender first") << "Bob <bob@x.org>" << QStringList{"me@y.org", "carl@z.org"} << QStringList{"dan@z.org"}
                                  << "me@y.org" << QStringList{"Bob <bob@x.org>", "carl@z.org"} << QStringList{"dan@z.org"};
    // The sender is not added a second time when already in To.
    QTest::newRow("sender already in To") << "bob@x.org" << QStringList{"bob@x.org", "me@y.org"} << QStringList()
                                          << "me@y.org" << QStringList{"bob@x.org"} << QStringList();
    // Only the own address goes, matched by its key: an address that merely contains it stays.
    QTest::newRow("own address as substring") << "bob@x.org" << QStringList{"tome@y.org"} << QStringList{"Me <me@Y.org>"}
                                              << "me@y.org" << QStringList{"bob@x.org", "tome@y.org"} << QStringList();
    // The own address goes in whatever letter case the mail or the account writes it.
    QTest::newRow("own address in capitals in To") << "bob@x.org" << QStringList{"ME@Y.ORG", "carl@z.org"}
                                                   << QStringList() << "me@y.org"
                                                   << QStringList{"bob@x.org", "carl@z.org"} << QStringList();
    QTest::newRow("own mailbox name in other case in Cc") << "bob@x.org" << QStringList{"carl@z.org"}
                                                          << QStringList{"Me <Me@y.org>", "dan@z.org"} << "me@y.org"
                                                          << QStringList{"bob@x.org", "carl@z.org"}
                                                          << QStringList{"dan@z.org"};
    QTest::newRow("account written in capitals") << "bob@x.org" << QStringList{"me@y.org"}
                                                 << QStringList{"me@y.org"} << "Me <Me.Smith@Y.org>"
                                                 << QStringList{"bob@x.org", "me@y.org"} << QStringList{"me@y.org"};
    // The match ignores letter case on both sides and ignores display names, so both entries go.
    QTest::newRow("account's name in capitals, the mail's in lower case")
        << "bob@x.org" << QStringList{"me.smith@y.org"} << QStringList{"Me <ME.SMITH@y.org>"} << "Me <Me.Smith@Y.org>"
        << QStringList{"bob@x.org"} << QStringList();
    // When the sender is the own address it is dropped as well, leaving only the other recipients.
    QTest::newRow("own sent mail answered to all") << "Me <ME@y.org>" << QStringList{"bob@x.org"} << QStringList()
                                                   << "me@y.org" << QStringList{"bob@x.org"} << QStringList();
}

void TestRules::replyAllRecipients()
{
    QFETCH(QString, sender);
    QFETCH(QStringList, to);
    QFETCH(QStringList, cc);
    QFETCH(QString, own);
    QFETCH(QStringList, wantTo);
    QFETCH(QStringList, wantCc);
    Composer::SourceMail source;
    source.sender = sender;
    source.to = to;
    source.cc = cc;
    // The subject is fixed because these rows test recipients only.
    source.subject = "S";
    // Quoting is on (fourth argument true) and the last argument is empty.
    const Composer::InitialContent c = Composer::initialContent(WriterReplyAll, source, own, true, QString());
    QCOMPARE(c.to, wantTo);
    QCOMPARE(c.cc, wantCc);
    // A plain reply-all leaves the source attachments out; only the WithAttachments modes bring
    // them.
    QVERIFY(!c.sourceAttachments);
}

void TestRules::initialContentByMode()
{
    Composer::SourceMail source;
    source.sender = "Bob <bob@x.org>";
    source.to = QStringList{"me@y.org"};
    source.cc = QStringList{"c@z.org"};
    source.bcc = QStringList{"hidden@z.org"};
    source.subject = "Plan";
    source.body = "<p>body</p>";

    // A reply goes to the sender only, leaves Cc empty and prefixes the subject.
    Composer::InitialContent reply = Composer::initialContent(WriterReply, source, "me@y.org", true, QString());
    QCOMPARE(reply.to, QStringList{"Bob <bob@x.org>"});
    QVERIFY(reply.cc.isEmpty());
    QCOMPARE(reply.subject, QString("Re: Plan"));
    // The original is quoted below its header lines, never set as the document the answer goes into.
    QVERIFY(reply.body.isEmpty());
    QVERIFY(reply.quote.startsWith("<blockquote"));
    // The sender's mailto link from the header lines must come before the quoted body.
    QVERIFY(reply.quote.indexOf("mailto:bob@x.org") < reply.quote.indexOf("<p>body</p>"));
    QVERIFY(!reply.sourceAttachments);
    // A reply gets the signature; edit-again, below, does not.
    QVERIFY(reply.signature);
    // Both WithAttachments modes set sourceAttachments, unlike the plain reply above.
    QVERIFY(Composer::initialContent(WriterReplyWithAttachments, source, "me@y.org", true, QString()).sourceAttachments);
    QVERIFY(Composer::initialContent(WriterReplyAllWithAttachments, source, "me@y.org", true, QString()).sourceAttachments);

    // With quoting off, both the body and the quote stay empty.
    Composer::InitialContent noQuote = Composer::initialContent(WriterReply, source, "me@y.org", false, QString());
    QVERIFY(noQuote.body.isEmpty());
    QVERIFY(noQuote.quote.isEmpty());

    // A forward leaves To empty and prefixes the subject with "Fw: ".
    Composer::InitialContent forward = Composer::initialContent(WriterForward, source, "me@y.org", false, QString());
    QCOMPARE(forward.subject, QString("Fw: Plan"));
    QVERIFY(forward.to.isEmpty());
    QVERIFY(forward.sourceAttachments);   // whether or not quoting is on

    // Edit-again keeps the subject as it was and restores Cc.
    Composer::InitialContent again = Composer::initialContent(WriterEditAgain, source, "me@y.org", true, QString());
    QCOMPARE(again.subject, QString("Plan"));
    QCOMPARE(again.cc, source.cc);
    QVERIFY(again.bcc.isEmpty());   // edit again does not restore Bcc
    QVERIFY(!again.signature);
    // Opening a draft, unlike edit-again, restores Bcc.
    QCOMPARE(Composer::initialContent(WriterOpenDraft, source, "me@y.org", true, QString()).bcc, source.bcc);
}

void TestRules::quoteEscapesTheSource()
{
    Composer::SourceMail source;
    // Each field carries markup: a script in the sender's display name, an img tag in the subject,
    // a blank To entry and a charset that tries to break out of an attribute.
    source.sender = "\"<script>alert(1)</script>\" <evil@x.org>";
    source.to = QStringList{"me@y.org", "  "};
    source.subject = "<img src=x onerror=alert(2)> & more";
    source.time = QDateTime(QDate(2026, 3, 4), QTime(5, 6));
    source.charset = "utf-8\"><script>";
    const QString quote = Composer::quoteHtml(source);
    // QVERIFY2 prints the whole quote on failure, showing where markup got through.
    QVERIFY2(!quote.contains("<script", Qt::CaseInsensitive), qPrintable(quote));
    QVERIFY2(!quote.contains("<img", Qt::CaseInsensitive), qPrintable(quote));
    // The subject must appear with &, < and > turned into entities, not merely stripped.
    QVERIFY(quote.contains("&lt;img src=x onerror=alert(2)&gt; &amp; more"));
    QVERIFY(quote.contains("mailto:evil@x.org"));
    // The time is written as year/month/day followed by an opening parenthesis.
    QVERIFY(quote.contains("2026/03/04("));
    QVERIFY(!quote.contains("ccipient"));   // no Cc line without Cc entries
    // The blank To entry gets no link, so there are exactly two.
    QCOMPARE(quote.count("mailto:"), 2);     // the sender and the one non-blank To entry

    // The body must keep its text while losing the script element, the event-handler attribute and
    // the javascript: link.
    const QString body = Composer::safeSourceBody(
        "<html><body><p onclick=\"steal()\">Hi</p><script>document.title='pwned'</script>"
        "<a href=\"javascript:steal()\">x</a></body></html>",
        "utf-8");
    QVERIFY(body.contains("Hi"));
    QVERIFY(!body.contains("<script", Qt::CaseInsensitive));
    QVERIFY(!body.contains("onclick", Qt::CaseInsensitive));
    QVERIFY(!body.contains("javascript:", Qt::CaseInsensitive));
    // Plain text with a bare "<" is escaped rather than read as the start of a tag.
    QVERIFY(Composer::safeSourceBody("a < b", "utf-8").contains("a &lt; b"));
}

void TestRules::mailInfoForSendAndDraft()
{
    Composer::Fields f;
    f.senderAddress = "me@y.org";
    f.accountId = 3;
    f.to = QStringList{"a@b.com"};
    f.cc = QStringList{"c@d.org"};
    f.bcc = QStringList{"e@f.net"};
    f.subject = "S";
    f.body = "<p>x</p>";
    f.attachments = {{"/tmp/a.txt", "a.txt"}};
    f.readReceipt = true;
    f.mailId = 42;
    // A single timestamp is passed in so that the record's time can be compared exactly.
    const QDateTime now = QDateTime::currentDateTime();
    // The second argument true builds a send record.
    const MAIL_INFO sent = Composer::toMailInfo(f, true, now);
    // With no sender name, the part of the address before "@" serves as the name. The name is
    // joined to the bracketed address with no blank between them.
    QCOMPARE(sent.sender, QString("me<me@y.org>"));
    QCOMPARE(sent.to, f.to);
    QCOMPARE(sent.cc, f.cc);
    QCOMPARE(sent.bcc, f.bcc);
    QCOMPARE(sent.attachments, f.attachments);
    QCOMPARE(sent.mailId, 42);
    QCOMPARE(sent.accountId, 3);
    QVERIFY(sent.readReceipt);
    // Neither encryption nor a password was set in the fields, so the record has encryption off
    // and an empty password.
    QVERIFY(!sent.encrypted);
    QVERIFY(sent.password.isEmpty());
    QCOMPARE(sent.time, now);
    f.senderName = "Me Myself";
    QCOMPARE(Composer::toMailInfo(f, true, now).sender, QString("Me Myself<me@y.org>"));
    // A draft record (false) holds the bare address and drops the read receipt even though the
    // fields ask for one.
    const MAIL_INFO draft = Composer::toMailInfo(f, false, now);
    QCOMPARE(draft.sender, QString("me@y.org"));
    QVERIFY(!draft.readReceipt);
}

void TestRules::mentionsAttachment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("mentions");
    // Matching ignores letter case and looks in both the body and the subject; the caller passes
    // in the keyword.
    QTest::newRow("none") << "hello" << "hi" << false;
    QTest::newRow("body") << "see the ENCLOSURE" << "" << true;
    QTest::newRow("subject") << "" << "enclosure inside" << true;
}

void TestRules::mentionsAttachment()
{
    QFETCH(QString, text);
    QFETCH(QString, subject);
    QFETCH(bool, mentions);
    QCOMPARE(Composer::mentionsAttachment(text, subject, "Enclosure"), mentions);
}

void TestRules::mailto_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QStringList>("cc");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::newRow("address") << "mailto:a@b.com" << QStringList{"a@b.com"} << QStringList() << "" << "";
    // Several addresses after the colon are split at commas. Query values are percent-decoded, so
    // %20 becomes a blank and %0A a line break.
    QTest::newRow("two and fields") << "mailto:a@b.com,c@d.org?cc=e@f.net&subject=Hi%20there&body=Line%201%0ALine%202"
                                    << QStringList{"a@b.com", "c@d.org"} << QStringList{"e@f.net"} << "Hi there"
                                    << "Line 1\nLine 2";
    // Query keys match regardless of case, and a to key fills To when the path is empty.
    QTest::newRow("to field, upper case keys") << "mailto:?TO=a@b.com&Subject=S" << QStringList{"a@b.com"} << QStringList()
                                               << "S" << "";
    // A link of another scheme gives an empty result even though it holds an address-like part.
    QTest::newRow("other scheme") << "http://a@b.com/" << QStringList() << QStringList() << "" << "";
}

void TestRules::mailto()
{
    QFETCH(QString, link);
    QFETCH(QStringList, to);
    QFETCH(QStringList, cc);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    // parseMailto takes a QUrl, so Qt parses the link before the fields are read.
    const Composer::Mailto m = Composer::parseMailto(QUrl(link));
    QCOMPARE(m.to, to);
    QCOMPARE(m.cc, cc);
    QCOMPARE(m.subject, subject);
    QCOMPARE(m.body, body);
    // A body is text: markup in it stays visible text.
    QCOMPARE(Composer::plainTextHtml("<b>x</b>\n\ny"), QString("<div>&lt;b&gt;x&lt;/b&gt;</div><div><br></div><div>y</div>"));
}

// The test's main uses a core application only, since no slot needs widgets.
QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
