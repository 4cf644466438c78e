/*
 * Prints a mail's web frame by way of a PDF. First, writePdf prints the frame into a PDF in a
 * fresh folder under the print folder; a header block and a form-control style are put into the
 * body only for that print. Then renderPageImages runs mutool to draw each PDF page as a numbered
 * PNG. Finally, paintPageImages paints those images onto the printer, one per page. renderInto
 * chains these steps, stops at the first failure and fills a Result; renderToPrinter also removes
 * the work folder afterwards.
 */
#include "MailPrint.h"

#include "tessel/AppPaths.h"
#include "tessel/Log.h"
#include "tessel/PrintPaths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QLocale>
#include <QTimer>
#include <QWebElement>
#include <memory>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QWebFrame>

namespace MailPrint {

namespace {
// Strings are looked up under the "MailReader" translation context, not a context of this file's
// own.
QString tr(const char* text)
{
    return QCoreApplication::translate("MailReader", text);
}
// How long the page renderer may run before it is killed, in milliseconds (30 s).
const int kMutoolTimeoutMs = 30000;

// The id of the printed header block, so that exactly that element is taken out after printing.
const char kHeaderBlockId[] = "zedo-print-header";
// Form controls of a mail print as plain boxes: the widget style's own painting of a text field onto
// a printer (under the program's style sheet) brings the whole program down.
const char kPrintStyleId[] = "zedo-print-style";
const char kPrintStyle[] = "<style id=\"zedo-print-style\">input,textarea,select,button,keygen,meter,progress"
                           "{-webkit-appearance:none !important;}</style>";

// Both label and value are HTML-escaped, and the !important rules keep the mail's own style sheet
// from hiding or restyling the line.
QString headerLine(const QString& label, const QString& value)
{
    return QStringLiteral("<div style=\"margin:0 0 2px 0 !important;display:block !important;\">"
                          "<b style=\"font-weight:bold !important;\">%1</b> %2</div>")
        .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
}

// Trims each entry and drops blank ones; a list of only blank entries gives an empty string.
QString joined(const QStringList& entries)
{
    QStringList kept;
    for (const QString& e : entries)
        if (!e.trimmed().isEmpty())
            kept << e.trimmed();
    return kept.join(QStringLiteral(", "));
}
} // namespace

// The From, To, Date and Subject lines are always present, even when empty, while Cc appears only
// with a non-blank entry. An invalid date gives an empty Date line. The outer div carries
// kHeaderBlockId, which writePdf checks to find this element again.
QString headerBlockHtml(const HeaderFields& fields)
{
    QString lines = headerLine(tr("From:"), fields.from.trimmed());
    lines += headerLine(tr("To:"), joined(fields.to));
    const QString cc = joined(fields.cc);
    if (!cc.isEmpty())
        lines += headerLine(tr("Cc:"), cc);
    const QString date = fields.date.isValid() ? QLocale().toString(fields.date, QLocale::LongFormat) : QString();
    lines += headerLine(tr("Date:"), date);
    lines += headerLine(tr("Subject:"), fields.subject);
    return QStringLiteral("<div id=\"%1\" style=\"display:block !important;visibility:visible !important;"
                          "position:static !important;color:#000 !important;background:#fff !important;"
                          "font-family:sans-serif !important;font-size:10pt !important;text-align:left !important;"
                          "white-space:normal !important;word-wrap:break-word !important;"
                          "padding:0 0 6px 0 !important;margin:0 0 12px 0 !important;"
                          "border-bottom:1px solid #888 !important;\">%2</div>")
        .arg(QLatin1String(kHeaderBlockId), lines);
}

// renderPageImages treats an empty or non-executable result as the renderer being absent.
QString mutoolProgram()
{
    return FindProgram(QStringLiteral("mutool"));
}

// PDF-file output and the one printer named here get the printer's resolution; any other printer
// gets its physical horizontal DPI. Example: resolution 1200 with physicalDpiX 600 gives "600" for
// a paper printer, "1200" for PDF output.
QString resolutionText(const QString& printerName, int resolution, int physicalDpiX, bool writesPdfFile)
{
    if (writesPdfFile || printerName == QLatin1String("Microsoft XPS Document Writer"))
        return QString::number(resolution);
    return QString::number(physicalDpiX);
}

// mutool writes one PNG per page, replacing %d with the page number counted from 1; the name must
// match pageImagePath.
QStringList mutoolDrawArguments(const QString& workDir, const QString& resolution, const QString& pdf)
{
    return {QStringLiteral("draw"), QStringLiteral("-o"), workDir + QStringLiteral("/xxx%d.png"),
            QStringLiteral("-r"), resolution, pdf};
}

// Example: workDir "/p/a" and page 3 give "/p/a/xxx3.png".
QString pageImagePath(const QString& workDir, int page)
{
    return QStringLiteral("%1/xxx%2.png").arg(workDir).arg(page);
}

// A null frame fails with a message. Success is judged only by a non-empty PDF file existing
// afterwards.
bool writePdf(QWebFrame* frame, const QPrinter& like, const QString& pdf, QString* error, const QString& headerHtml)
{
    if (!frame) {
        if (error)
            *error = tr("There is no mail to print.");
        return false;
    }
    QPrinter pdfPrinter(QPrinter::HighResolution);
    // The PDF takes the target printer's page layout, so its pages match the paper the images are
    // later painted onto.
    pdfPrinter.setPageLayout(like.pageLayout());
    pdfPrinter.setOutputFormat(QPrinter::PdfFormat);
    pdfPrinter.setOutputFileName(pdf);
    pdfPrinter.setPrintRange(QPrinter::AllPages);
    // The header block lives in the document only while it is printed: the pane never shows it.
    QWebElement header;
    if (!headerHtml.isEmpty()) {
        QWebElement body = frame->findFirstElement(QStringLiteral("body"));
        if (!body.isNull()) {
            body.prependInside(headerHtml);
            // The new block should now be the body's first child; it is kept for removal only if
            // it carries the expected id.
            header = body.firstChild();
            if (header.attribute(QStringLiteral("id")) != QLatin1String(kHeaderBlockId))
                header = QWebElement();
        }
    }
    QWebElement printStyle;
    QWebElement body = frame->findFirstElement(QStringLiteral("body"));
    if (!body.isNull()) {
        // This is prepended after the header, so the style ends up as the body's first child,
        // ahead of the header block.
        body.prependInside(QLatin1String(kPrintStyle));
        printStyle = body.firstChild();
        if (printStyle.attribute(QStringLiteral("id")) != QLatin1String(kPrintStyleId))
            printStyle = QWebElement();
    }
    frame->print(&pdfPrinter);
    // Both inserted elements go right after printing, so the pane keeps showing the mail
    // unchanged.
    if (!printStyle.isNull())
        printStyle.removeFromDocument();
    if (!header.isNull())
        header.removeFromDocument();
    const QFileInfo info(pdf);
    if (!info.exists() || info.size() == 0) {
        if (error)
            *error = tr("The mail could not be printed to a PDF file.");
        return false;
    }
    return true;
}

// Returns false, with a message in error, when the program is missing or fails to start, times
// out, is cancelled or exits abnormally or with a non-zero code.
bool renderPageImages(const QString& mutool, const QStringList& arguments, int timeoutMs, QString* error)
{
    if (mutool.isEmpty() || !QFileInfo(mutool).isExecutable()) {
        if (error)
            *error = tr("The page renderer (mutool) was not found; please install mupdf-tools.");
        return false;
    }
    QProcess process;
    // Merged channels let the final readAll hold both standard output and error output for the
    // log.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The renderer runs while the event loop keeps turning, so the program stays responsive; a
    // progress box lets the user stop it.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool cancelled = false;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    // Only a start failure ends the wait here; a crash still ends it through finished.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    std::unique_ptr<QProgressDialog> progress;
    // The progress box appears only in a widget application on a non-offscreen platform. Without
    // it, the loop excludes user input, so the program cannot be used while the renderer runs.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && !QGuiApplication::platformName().contains(QLatin1String("offscreen"))) {
        progress.reset(new QProgressDialog(tr("Preparing the pages for printing..."), tr("Cancel"), 0, 0));
        progress->setWindowModality(Qt::ApplicationModal);
        // The box shows up only if the run lasts longer than half a second.
        progress->setMinimumDuration(500);
        QObject::connect(progress.get(), &QProgressDialog::canceled, &loop, [&cancelled, &loop] {
            cancelled = true;
            loop.quit();
        });
    }
    process.start(mutool, arguments, QIODevice::ReadOnly);
    timer.start(timeoutMs);
    // A process that already failed to start may have signalled before the loop existed, so the
    // wait is skipped rather than sitting out the whole timeout.
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart)
        loop.exec(progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (progress)
        progress->reset();
    if (process.error() == QProcess::FailedToStart) {
        if (error)
            *error = tr("The page renderer could not be started: %1").arg(process.errorString());
        return false;
    }
    // A process still running here means the loop ended by timeout or cancel; it is killed and
    // given up to 2 s to finish.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        if (error)
            *error = cancelled ? tr("Printing was cancelled.") : tr("The page renderer took too long and was stopped.");
        return false;
    }
    const QByteArray output = process.readAll();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // Only the first 500 bytes of the renderer's output go into the log.
        LOG_ERROR(0, "MailPrint: mutool failed with exit code %d: %s", process.exitCode(),
                  output.left(500).constData());
        if (error)
            *error = tr("The page renderer failed (exit code %1).").arg(process.exitCode());
        return false;
    }
    return true;
}

// Counts consecutive images from page 1 and stops at the first gap.
int countPageImages(const QString& workDir)
{
    int n = 0;
    while (QFileInfo::exists(pageImagePath(workDir, n + 1)))
        ++n;
    return n;
}

// Removes a folder only when its canonical parent equals the canonical print folder, so links are
// resolved before the check; otherwise it returns false without touching anything.
bool removeWorkDir(const QString& workDir)
{
    // Only a folder of the print folder, never anything else.
    const QString root = QFileInfo(PrintAppDataDir()).canonicalFilePath();
    const QFileInfo dir(workDir);
    if (root.isEmpty() || !dir.isDir() || QFileInfo(dir.canonicalFilePath()).absolutePath() != root)
        return false;
    const bool ok = QDir(dir.canonicalFilePath()).removeRecursively();
    if (!ok)
        LOG_ERROR(0, "MailPrint: the print folder %s could not be removed", workDir.toUtf8().constData());
    return ok;
}

// Returns the number of pages painted. On a failure, error is set and the pages already painted
// stay with the printer.
int paintPageImages(QPrinter* printer, const QString& workDir, QString* error)
{
    if (!QFileInfo::exists(pageImagePath(workDir, 1))) {
        if (error)
            *error = tr("No page could be rendered for printing.");
        return 0;
    }
    QPainter painter;
    if (!painter.begin(printer)) {
        if (error)
            *error = tr("The printer could not be opened.");
        return 0;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    int pages = 0;
    for (int n = 1;; ++n) {
        const QString path = pageImagePath(workDir, n);
        if (!QFileInfo::exists(path))
            break;
        // The first page exists once begin succeeds, so newPage is asked for only from the second
        // image on.
        if (n > 1 && !printer->newPage()) {
            if (error)
                *error = tr("The printer refused a new page.");
            break;
        }
        const QImage image(path);
        if (image.isNull()) {
            if (error)
                *error = tr("Page %1 could not be read for printing.").arg(n);
            break;
        }
        // Each image is stretched over the painter's whole viewport.
        painter.drawImage(painter.viewport(), image);
        ++pages;
    }
    painter.end();
    return pages;
}

// The work folder is removed whenever one was created, also after a failure.
Result renderToPrinter(QWebFrame* frame, QPrinter* printer, const QString& mutool, const QString& headerHtml)
{
    Result result = renderInto(frame, printer, mutool, headerHtml);
    // The PDF and the page images are copies of the mail: they go as soon as the pages are printed.
    if (!result.workDir.isEmpty())
        removeWorkDir(result.workDir);
    return result;
}

// Leaves the work folder and its files in place; Result carries their paths.
Result renderInto(QWebFrame* frame, QPrinter* printer, const QString& mutool, const QString& headerHtml)
{
    Result result;
    if (!printer) {
        result.error = tr("No printer was given.");
        return result;
    }
    result.workDir = MakeUniqueDir(PrintAppDataDir());
    // An empty folder path from MakeUniqueDir is taken as failure.
    if (result.workDir.isEmpty()) {
        result.error = tr("No folder for the print files could be created.");
        LOG_ERROR(0, "MailPrint: no print folder under %s", PrintAppDataDir().toUtf8().constData());
        return result;
    }
    result.pdf = result.workDir + QStringLiteral("/xxx.pdf");
    if (!writePdf(frame, *printer, result.pdf, &result.error, headerHtml))
        return result;

    // The printer's name comes from its print engine when there is one, otherwise from the printer
    // itself.
    const QString printerName = printer->printEngine()
        ? printer->printEngine()->property(QPrintEngine::PPK_PrinterName).toString()
        : printer->printerName();
    const QString res = resolutionText(printerName, printer->resolution(), printer->physicalDpiX(),
                                       printer->outputFormat() == QPrinter::PdfFormat);
    if (!renderPageImages(mutool, mutoolDrawArguments(result.workDir, res, result.pdf), kMutoolTimeoutMs,
                          &result.error))
        return result;

    QString paintError;
    // pageImages counts the rendered files and pages the printed ones; the two differ when
    // painting stops early.
    result.pageImages = countPageImages(result.workDir);
    result.pages = paintPageImages(printer, result.workDir, &paintError);
    // Success needs at least one printed page and no paint error.
    result.ok = result.pages > 0 && paintError.isEmpty();
    result.error = paintError;
    if (!result.ok)
        LOG_ERROR(0, "MailPrint: printing stopped after %d page(s): %s", result.pages,
                  paintError.toUtf8().constData());
    return result;
}

} // namespace MailPrint
