// Printing a mail body: PDF, page images through mutool (started with an argument list), pages on the
// printer, and failures reported instead of a silent blank job.
#include "MailPrint.h"
#include "SafeMailPage.h"
#include "tessel/AppPaths.h"
#include "tessel/PrintPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebFrame>
#include <QWebView>

namespace {

// Counts page objects by scanning the raw file for "/Type /Page" not followed by "s" or a word
// character. "/Type /Page" and "/Type/Page>>" count, while the "/Type /Pages" tree nodes do not.
// Returns -1 when the file cannot be opened, so a missing PDF never equals a real page count.
int pdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    // Latin-1 turns each byte into exactly one character, so the regular expression sees every
    // byte of the binary file and none is merged or replaced as a UTF-8 decode might.
    const QString data = QString::fromLatin1(bytes.constData(), bytes.size());   // binary: NULs included
    return data.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])")));
}

} // namespace

// QTest runs the private slots in declaration order on one object, so m_tmp and m_output set in
// initTestCase serve every later case; printsEveryPage and imagesAreNamedByPage both write to the
// same m_output.
class tst_Print : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mutoolArguments_data();
    void mutoolArguments();
    void resolution_data();
    void resolution();
    void printsEveryPage();
    void imagesAreNamedByPage();
    void eachPrintGetsItsOwnFolder();
    void missingRendererIsReported();
    void failingRendererIsReported();
    void headerBlock_data();
    void headerBlock();
    void printedPdfCarriesHeader();

private:
    // Fills the view with a 150-paragraph mail through a SafeMailPage and returns once the load
    // has finished, or fails the calling test after 30 seconds.
    void loadLongMail(QWebView& view);
    // The PDF file the printers of the page-count tests write to; later writes overwrite earlier
    // ones.
    QString m_output;
    // Holds the data root and every output file; all of it goes when the test object is destroyed.
    QTemporaryDir m_tmp;
};

void tst_Print::initTestCase()
{
    // Every later path lies under m_tmp, so an unusable temporary folder stops the run here
    // instead of failing each case later.
    QVERIFY(m_tmp.isValid());
    // A data root with a blank and a quote in its name: a command built as one shell string would
    // break on it, an argument list does not.
    const QString home = m_tmp.path() + QStringLiteral("/home with \"quotes\"; and blanks");
    QVERIFY(QDir().mkpath(home));
    // The variable must be set before ResetDataRootForTests so the data root, and PrintAppDataDir
    // beneath it that printsEveryPage checks against, are worked out again from the quoted,
    // blank-filled folder.
    qputenv("ZEDO_HOME", home.toUtf8());
    ResetDataRootForTests();
    m_output = m_tmp.path() + QStringLiteral("/printed.pdf");
}

void tst_Print::mutoolArguments_data()
{
    // Each row gives the work folder, the resolution text and the PDF path, and the exact argument
    // list expected.
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("res");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QStringList>("args");
    // The output pattern is the work folder plus "/xxx%d.png", which mutool fills with the page
    // number (xxx1.png, xxx2.png, ...). The PDF comes last, after "-r" and the resolution.
    QTest::newRow("plain") << "/data/print/a1" << "600" << "/data/print/a1/xxx.pdf"
                           << QStringList{"draw", "-o", "/data/print/a1/xxx%d.png", "-r", "600", "/data/print/a1/xxx.pdf"};
    // Semicolons, blanks and "~" appear verbatim, each path as a single list entry, with nothing
    // split, quoted or escaped.
    QTest::newRow("blanks and shell signs stay inside one argument")
        << "/home/u/My Mail; rm -rf ~" << "300" << "/home/u/My Mail; rm -rf ~/xxx.pdf"
        << QStringList{"draw", "-o", "/home/u/My Mail; rm -rf ~/xxx%d.png", "-r", "300",
                       "/home/u/My Mail; rm -rf ~/xxx.pdf"};
}

void tst_Print::mutoolArguments()
{
    QFETCH(QString, dir);
    QFETCH(QString, res);
    QFETCH(QString, pdf);
    QFETCH(QStringList, args);
    // The whole list is compared, so argument order and count matter as much as the values.
    QCOMPARE(MailPrint::mutoolDrawArguments(dir, res, pdf), args);
}

void tst_Print::resolution_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<bool>("pdfFile");
    QTest::addColumn<QString>("res");
    // With logical 600 and physical 1200 passed in resolution(), "600" shows that the logical
    // value was chosen for this printer name.
    QTest::newRow("XPS writer: logical resolution") << "Microsoft XPS Document Writer" << false << "600";
    QTest::newRow("other printer: physical dpi") << "HP LaserJet" << false << "1200";
    // The lowercased name falls back to the physical 1200, so the name must match exactly.
    QTest::newRow("name compared case-sensitively") << "microsoft xps document writer" << false << "1200";
    // An empty printer name with PDF output still takes the logical value.
    QTest::newRow("PDF output: logical resolution") << "" << true << "600";
}

void tst_Print::resolution()
{
    QFETCH(QString, printer);
    QFETCH(bool, pdfFile);
    QFETCH(QString, res);
    // 600 and 1200 differ so that each expected string tells which of the two resolutions
    // resolutionText picked.
    QCOMPARE(MailPrint::resolutionText(printer, 600, 1200, pdfFile), res);
}

void tst_Print::loadLongMail(QWebView& view)
{
    // The page is set before setHtml so the mail is loaded through SafeMailPage; with the view as
    // its QObject parent, it is deleted with the view.
    view.setPage(new SafeMailPage(false, &view));
    QString html = QStringLiteral("<html><body><h1>Quarterly report</h1>");
    // 150 paragraphs make the mail run to several A4 pages even at screen resolution, which
    // printsEveryPage needs for its at-least-three check.
    for (int i = 0; i < 150; ++i)
        html += QStringLiteral("<p>Paragraph %1 of a long mail that needs several printed pages.</p>").arg(i);
    html += QStringLiteral("</body></html>");
    // The spy exists before setHtml so a load that ends at once is not missed; the isEmpty check
    // skips the wait in that case.
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.setHtml(html);
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));
}

void tst_Print::printsEveryPage()
{
    // Cases that run the real renderer are skipped, not failed, when no mutool program is found.
    if (MailPrint::mutoolProgram().isEmpty())
        QSKIP("mutool (mupdf-tools) is not installed");
    QWebView view;
    loadLongMail(view);
    QPrinter printer(QPrinter::ScreenResolution);   // 96 dpi keeps the page images small
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_output);
    // A fixed page size keeps the page count independent of the printer's default paper.
    printer.setPageSize(QPageSize(QPageSize::A4));

    const MailPrint::Result result = MailPrint::renderToPrinter(view.page()->mainFrame(), &printer);
    QVERIFY2(result.ok, qPrintable(result.error));
    // The trailing slash keeps a sibling folder whose name merely starts with the print folder's
    // name from passing the prefix check.
    QVERIFY(result.workDir.startsWith(PrintAppDataDir() + QLatin1Char('/')));
    // One printed page per page image (one image per page of the PDF: imagesAreNamedByPage).
    const int sourcePages = result.pageImages;
    // Fewer than three pages would let a print that stopped after the first page or two pass; the
    // message shows the actual count.
    QVERIFY2(sourcePages >= 3, qPrintable(QString::number(sourcePages)));
    // Three counts must agree: pages sent to the printer, page images made, and pages in the
    // printed PDF.
    QCOMPARE(result.pages, sourcePages);
    QCOMPARE(pdfPageCount(m_output), sourcePages);
    // The PDF and the page images (copies of the mail) are gone once the pages are printed.
    QVERIFY(!QFileInfo::exists(result.workDir));
    QVERIFY(!QFileInfo::exists(result.pdf));
}

void tst_Print::imagesAreNamedByPage()
{
    if (MailPrint::mutoolProgram().isEmpty())
        QSKIP("mutool (mupdf-tools) is not installed");
    QWebView view;
    loadLongMail(view);
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_output);
    // renderInto leaves the folder for a look: xxx1.png, xxx2.png, ... and nothing after the last.
    const MailPrint::Result result = MailPrint::renderInto(view.page()->mainFrame(), &printer);
    QVERIFY2(result.ok, qPrintable(result.error));
    // The count comes from the intermediate PDF, not from the Result, so the image names are
    // checked against the source itself.
    const int sourcePages = pdfPageCount(result.pdf);
    // Numbering starts at 1, matching the xxx1.png naming of the mutool output pattern.
    for (int n = 1; n <= sourcePages; ++n)
        QVERIFY(QFileInfo::exists(MailPrint::pageImagePath(result.workDir, n)));
    // The name one past the last page must not exist, so no stray extra image is produced.
    QVERIFY(!QFileInfo::exists(MailPrint::pageImagePath(result.workDir, sourcePages + 1)));
    // renderInto leaves the work folder in place, so the test removes it and checks that the
    // removal is reported and real.
    QVERIFY(MailPrint::removeWorkDir(result.workDir));
    QVERIFY(!QFileInfo::exists(result.workDir));
    // Only folders of the print folder are ever removed.
    QTemporaryDir elsewhere;
    // A folder outside the print folder is refused with false and stays on disk.
    QVERIFY(!MailPrint::removeWorkDir(elsewhere.path()));
    QVERIFY(QFileInfo::exists(elsewhere.path()));
}

void tst_Print::eachPrintGetsItsOwnFolder()
{
    // Two calls on the same parent must give two distinct folders that both exist, the second one
    // empty, so two prints never share images.
    const QString first = MakeUniqueDir(PrintAppDataDir());
    const QString second = MakeUniqueDir(PrintAppDataDir());
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second);
    QVERIFY(QFileInfo(first).isDir());
    QVERIFY(QFileInfo(second).isDir());
    QVERIFY(QDir(second).isEmpty());
}

// The third argument replaces the mutool path with a file that does not exist under m_tmp.
void tst_Print::missingRendererIsReported()
{
    QWebView view;
    loadLongMail(view);
    const QString out = m_tmp.path() + QStringLiteral("/never.pdf");
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    const MailPrint::Result result = MailPrint::renderToPrinter(view.page()->mainFrame(), &printer,
                                                                m_tmp.path() + QStringLiteral("/no-mutool"));
    QVERIFY(!result.ok);
    // With no renderer, no page may be counted as printed, and the error must name mutool.
    QCOMPARE(result.pages, 0);
    QVERIFY(result.error.contains(QStringLiteral("mutool")));
    // No blank job went to the printer.
    QVERIFY(!QFileInfo::exists(out));
}

// /bin/false starts but exits with a failure status, so this covers a renderer that runs and fails
// rather than one that is absent.
void tst_Print::failingRendererIsReported()
{
    QWebView view;
    loadLongMail(view);
    const QString out = m_tmp.path() + QStringLiteral("/never2.pdf");
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    const MailPrint::Result result = MailPrint::renderToPrinter(view.page()->mainFrame(), &printer,
                                                                QStringLiteral("/bin/false"));
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    // Nothing reached the output file, so the failure did not become a blank print job.
    QVERIFY(!QFileInfo::exists(out));
    // A null frame also yields a failed Result instead of printing, reusing the same printer.
    QVERIFY(!MailPrint::renderToPrinter(nullptr, &printer).ok);
}

// Each row gives header fields plus substrings that must appear in, and must be absent from, the
// HTML header block.
void tst_Print::headerBlock_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QStringList>("cc");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // Angle brackets come out as &lt; and &gt;, the To list is joined with ", ", and an empty Cc
    // list produces no "Cc:" line.
    QTest::newRow("plain mail, no cc")
        << "Ann <ann@example.com>" << QStringList{"bob@example.com", "Carl <carl@example.com>"} << QStringList{}
        << "Quarterly report"
        << QStringList{"From:", "Ann &lt;ann@example.com&gt;", "To:", "bob@example.com, Carl &lt;carl@example.com&gt;",
                       "Date:", "Subject:", "Quarterly report"}
        << QStringList{"Cc:"};
    // An empty first Cc entry is dropped: the line reads only dora's address, with no leading
    // comma.
    QTest::newRow("cc shown when there is one")
        << "ann@example.com" << QStringList{"bob@example.com"} << QStringList{"", "dora@example.com"} << "Hi"
        << QStringList{"Cc:</b> dora@example.com<"} << QStringList{", dora", "Cc:</b> ,"};
    // Markup in every field must appear only as escaped text. "&" becomes &amp;, a quote becomes
    // &quot;, and "%1 %2" in the subject stays as written rather than being filled in.
    QTest::newRow("hostile names and subject stay text")
        << "\"<script>alert(1)</script>\" <evil@example.com>" << QStringList{"<img src=x onerror=alert(1)>"}
        << QStringList{"</div><div style=\"display:none\">"} << "<b>%1 %2</b> & <iframe>"
        << QStringList{"&lt;script&gt;alert(1)&lt;/script&gt;", "&lt;img src=x onerror=alert(1)&gt;",
                       "&lt;b&gt;%1 %2&lt;/b&gt; &amp; &lt;iframe&gt;", "&lt;/div&gt;&lt;div style=&quot;display:none&quot;&gt;"}
        << QStringList{"<script", "<img", "<iframe", "<div style=\"display:none\">"};
}

void tst_Print::headerBlock()
{
    QFETCH(QString, from);
    QFETCH(QStringList, to);
    QFETCH(QStringList, cc);
    QFETCH(QString, subject);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    MailPrint::HeaderFields fields;
    fields.from = from;
    fields.to = to;
    fields.cc = cc;
    fields.subject = subject;
    // A fixed date keeps the generated HTML the same on every run.
    fields.date = QDateTime(QDate(2026, 3, 9), QTime(14, 5));
    const QString html = MailPrint::headerBlockHtml(fields);
    // On failure the message shows the whole generated HTML next to the missing or unexpected
    // text.
    for (const QString& text : present)
        QVERIFY2(html.contains(text), qPrintable(text + QStringLiteral(" missing in ") + html));
    for (const QString& text : absent)
        QVERIFY2(!html.contains(text), qPrintable(text + QStringLiteral(" found in ") + html));
}

void tst_Print::printedPdfCarriesHeader()
{
    const QString mutool = MailPrint::mutoolProgram();
    if (mutool.isEmpty())
        QSKIP("mutool (mupdf-tools) is not installed");
    QWebView view;
    view.setPage(new SafeMailPage(false, &view));
    // The mail's own style tries to hide every block of the page.
    QSignalSpy finished(&view, &QWebView::loadFinished);
    // The mail's style hides every div and makes bold text white, so the test shows the header is
    // still printed despite the mail's own CSS.
    view.setHtml(QStringLiteral("<html><head><style>div{display:none} b{color:white}</style></head>"
                                "<body><p>Body text of the mail.</p></body></html>"));
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));
    MailPrint::HeaderFields fields;
    fields.from = QStringLiteral("Ann Smith <ann@example.com>");
    fields.to = QStringList{QStringLiteral("bob@example.com")};
    fields.cc = QStringList{QStringLiteral("carl@example.com")};
    fields.subject = QStringLiteral("Budget <draft>");
    fields.date = QDateTime(QDate(2026, 3, 9), QTime(14, 5));

    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_tmp.path() + QStringLiteral("/with-header.pdf"));
    // renderInto gets the explicit mutool path and the header HTML and keeps the work folder, so
    // the intermediate PDF can still be read afterwards.
    const MailPrint::Result result = MailPrint::renderInto(view.page()->mainFrame(), &printer, mutool,
                                                           MailPrint::headerBlockHtml(fields));
    QVERIFY2(result.ok, qPrintable(result.error));
    QProcess text;
    // "draw -F txt -o -" makes mutool write the PDF's text to standard output instead of images.
    text.start(mutool, {QStringLiteral("draw"), QStringLiteral("-F"), QStringLiteral("txt"), QStringLiteral("-o"),
                        QStringLiteral("-"), result.pdf});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The work folder is removed before the checks below, so a failing check does not leave it
    // behind.
    QVERIFY(MailPrint::removeWorkDir(result.workDir));
    for (const QString& line : {QStringLiteral("From: Ann Smith <ann@example.com>"), QStringLiteral("To: bob@example.com"),
                                QStringLiteral("Cc: carl@example.com"), QStringLiteral("Subject: Budget <draft>"),
                                QStringLiteral("Date:"), QStringLiteral("Body text of the mail.")})
        QVERIFY2(printed.contains(line), qPrintable(line + QStringLiteral(" not printed in:\n") + printed));
    // The header must come before the mail body in the printed text order.
    QVERIFY(printed.indexOf(QStringLiteral("From:")) < printed.indexOf(QStringLiteral("Body text")));
    // The block was there for the print only.
    QVERIFY(!view.page()->mainFrame()->toHtml().contains(QStringLiteral("From:")));
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_Print)
#include "tst_print.moc"
