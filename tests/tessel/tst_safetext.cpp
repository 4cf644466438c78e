// Names and texts made from mail: one file-name cleaner, and text that cannot turn the direction of
// what is shown after it.
#include "tessel/SafeText.h"

#include <QFileInfo>
#include <QtTest/QTest>

namespace {
// Characters that open or close a direction override, embedding or isolate, or mark a direction.
bool isDirectionControl(QChar c)
{
    // Overrides, embeddings, isolates and their closers are found by their bidirectional class.
    switch (c.direction()) {
    case QChar::DirLRE:
    case QChar::DirRLE:
    case QChar::DirLRO:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        // The left-to-right mark, the right-to-left mark and the Arabic letter mark carry strong
        // direction classes rather than their own class, so they are matched by code point.
        return c.unicode() == 0x200E || c.unicode() == 0x200F || c.unicode() == 0x061C;
    }
}
// The first loop checks each UTF-16 unit. A format character above the basic plane splits into two
// surrogates that are not Format on their own, so the second loop checks whole code points. It
// also checks the whole tag block U+E0000–U+E007F, including its unassigned positions.
bool hasInvisibleOrControl(const QString& s)
{
    for (const QChar c : s)
        if (isDirectionControl(c) || c.category() == QChar::Other_Format || c.category() == QChar::Other_Control)
            return true;
    // Whole code points too: a format character above the basic plane is a pair of surrogates.
    for (const uint code : s.toUcs4())
        if (QChar::category(code) == QChar::Other_Format || (code >= 0xE0000 && code <= 0xE007F))
            return true;
    return false;
}
} // namespace

class SafeTextTest : public QObject {
    Q_OBJECT
private slots:
    // Names made from subjects and attachment names: what is shown is what the file is.
    void fileNames_data()
    {
        // Each row gives the raw name, the exact result expected, and the suffix QFileInfo must
        // read from that result. This keeps the extension the file really has equal to the
        // extension that is shown.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("right-to-left override in a subject") << QStringLiteral("txt\u202Eexe.txt") << "txtexe.txt" << "txt";
        // Under the right-to-left override, "txt.exe" would display as "exe.txt". The result must
        // keep the characters in stored order and end in exe.
        QTest::newRow("override hides .exe") << QStringLiteral("invoice\u202Etxt.exe") << "invoicetxt.exe" << "exe";
        QTest::newRow("left-to-right override") << QStringLiteral("a\u202Dgpj.exe") << "agpj.exe" << "exe";
        QTest::newRow("embeddings and pop") << QStringLiteral("\u202Ab\u202Bc\u202C.pdf") << "bc.pdf" << "pdf";
        QTest::newRow("isolates") << QStringLiteral("\u2066a\u2067b\u2068c\u2069.doc") << "abc.doc" << "doc";
        QTest::newRow("marks") << QStringLiteral("a\u200Eb\u200Fc\u061C.txt") << "abc.txt" << "txt";
        QTest::newRow("zero-width characters") << QStringLiteral("re\u200Bpo\u200Crt\u200D.pdf\u2060")
                                               << "report.pdf" << "pdf";
        QTest::newRow("byte-order mark") << QStringLiteral("\uFEFFnotes.txt") << "notes.txt" << "txt";
        QTest::newRow("C1 controls") << QStringLiteral("a\u0085b\u009Bc.txt") << "abc.txt" << "txt";
        QTest::newRow("C0 controls and DEL") << QStringLiteral("a\tb\r\nc\x7f.txt") << "abc.txt" << "txt";
        QTest::newRow("line separator") << QStringLiteral("a\u2028b.txt") << "ab.txt" << "txt";
        // The slash and colon each become '_'. Because "1_2" contains no dot, the suffix is empty.
        QTest::newRow("separators in a subject") << "Re: plan 1/2" << "Re_ plan 1_2" << "";
        QTest::newRow("device name") << "NUL" << "_NUL" << "";
        // Nothing visible is left, and the one-argument call gives "attachment".
        QTest::newRow("only invisible characters") << QStringLiteral("\u202E\u200B") << "attachment" << "";
        QTest::newRow("Chinese kept") << QStringLiteral("年度报告.doc") << QStringLiteral("年度报告.doc") << "doc";
        // Format characters above the basic plane go whole, both halves of their surrogate pair.
        QTest::newRow("tag characters hide .exe")
            << QStringLiteral("invoice.pdf󠁁󠁢󠁿.exe") << "invoice.pdf.exe" << "exe";
        QTest::newRow("language tag and cancel tag") << QStringLiteral("a󠀁b󠀠c.txt") << "abc.txt" << "txt";
        QTest::newRow("unassigned tag block characters") << QStringLiteral("a󠀀b󠀐.txt") << "ab.txt" << "txt";
        QTest::newRow("musical beam and slur controls")
            << QStringLiteral("a𝅳b𝅺.pdf") << "ab.pdf" << "pdf";
        QTest::newRow("hieroglyph format controls")
            << QStringLiteral("a𓐰b𓐸c𓐿.doc") << "abc.doc" << "doc";
        QTest::newRow("shorthand format controls")
            << QStringLiteral("a𛲠b𛲣.txt") << "ab.txt" << "txt";
        QTest::newRow("Kaithi number sign") << QStringLiteral("a𑂽b.txt") << "ab.txt" << "txt";
        QTest::newRow("emoji and rare scripts kept")
            << QStringLiteral("😀 𠀀.txt") << QStringLiteral("😀 𠀀.txt") << "txt";
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QFETCH(QString, suffix);
        const QString got = SafeFileName(name);
        QCOMPARE(got, safe);
        QCOMPARE(QFileInfo(got).suffix(), suffix);
        // Checked independently of the expected text, so a row whose expected value itself held a
        // hidden character would still fail.
        QVERIFY(!hasInvisibleOrControl(got));
    }

    void fallbackWhenNothingIsLeft()
    {
        // ". . ." leaves nothing usable, so the given fallback is returned. With an empty fallback
        // the result is empty rather than "attachment".
        QCOMPARE(SafeFileName(QStringLiteral(". . ."), QStringLiteral("mail-7")), QStringLiteral("mail-7"));
        QCOMPARE(SafeFileName(QString(), QString()), QString());
    }

    // Subjects and names as they are shown in rows, headers, titles and popups.
    void displayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain text unchanged") << "Meeting notes" << "Meeting notes";
        QTest::newRow("right-to-left override") << QStringLiteral("Invoice \u202Etxt.exe") << "Invoice txt.exe";
        QTest::newRow("unbalanced embedding") << QStringLiteral("\u202BHi") << "Hi";
        QTest::newRow("isolates") << QStringLiteral("a\u2067b\u2069c\u2066d\u2068e") << "abcde";
        QTest::newRow("marks") << QStringLiteral("\u200Ea\u200Fb\u061C") << "ab";
        QTest::newRow("zero-width space and non-joiner") << QStringLiteral("pay\u200Bpal\u200C") << "paypal";
        QTest::newRow("byte-order mark") << QStringLiteral("\uFEFFHello") << "Hello";
        // NEL becomes a blank, while other C1 controls such as U+009B are removed.
        QTest::newRow("C1 next line is a blank") << QStringLiteral("a\u0085b") << "a b";
        QTest::newRow("C1 control dropped") << QStringLiteral("a\u009Bb") << "ab";
        // Each of \r and \n becomes its own blank, which gives the two spaces in "a b  c".
        QTest::newRow("tab and line break are blanks") << "a\tb\r\nc" << "a b  c";
        // The zero-width joiner is kept between emoji here, but it is dropped between letters in
        // the next row.
        QTest::newRow("emoji sequence keeps its joiner")
            << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 family")
            << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 family");
        QTest::newRow("joiner between letters dropped") << QStringLiteral("a\u200Db") << "ab";
        QTest::newRow("Arabic and Hebrew text kept") << QStringLiteral("مرحبا שלום") << QStringLiteral("مرحبا שלום");
        QTest::newRow("Chinese kept") << QStringLiteral("你好") << QStringLiteral("你好");
        // With the override, "moc.knab" would display reversed as a different domain. Stripped, it
        // shows as stored.
        QTest::newRow("display name with override") << QStringLiteral("\u202Emoc.knab\u202C <x@evil.example>")
                                                    << "moc.knab <x@evil.example>";
    }
    void displayText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QString got = SafeDisplayText(text);
        QCOMPARE(got, shown);
        // Only direction controls are rejected here, not every format character, because the
        // joiner inside emoji sequences is expected to stay.
        for (const QChar c : got)
            QVERIFY2(!isDirectionControl(c), qPrintable(QString::number(c.unicode(), 16)));
    }
};

QTEST_GUILESS_MAIN(SafeTextTest)
#include "tst_safetext.moc"
