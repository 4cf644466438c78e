#pragma once
// Printing a mail body: the web frame is printed to a PDF in a fresh print folder, MuPDF's mutool turns
// the PDF into one PNG per page at the printer's resolution, and the images are painted onto the
// printer's pages. mutool is started with an argument list, never through a shell.
#include <QDateTime>
#include <QString>
#include <QStringList>

class QPrinter;
class QWebFrame;

namespace MailPrint {

struct Result {
    bool ok = false;
    int pages = 0;        // pages painted on the printer
    QString error;        // why printing failed, for the user; empty when ok
    int pageImages = 0;   // page images the renderer made
    QString workDir;      // the print folder; removed with its PDF and page images when done
    QString pdf;
};

// What the printed header block names of a mail, as the engine gives it ("Name <address>" entries).
struct HeaderFields {
    QString subject;
    QString from;
    QStringList to;
    QStringList cc;
    QDateTime date;
};
// The block printed above the body: From, To, Cc (only when there is one), Date and Subject, one line
// each. Every value from the mail is HTML-escaped; the block's own styles are inline and marked
// important, so the mail's style sheet neither hides nor restyles it.
QString headerBlockHtml(const HeaderFields& fields);

// The mutool program: beside the program, else on PATH; empty when there is none.
QString mutoolProgram();
// The resolution the pages are rendered at: the logical resolution for a printer that writes a file
// (the XPS document writer, or Qt's own PDF output, whose "physical" resolution is a fixed 1200 dpi),
// the physical horizontal resolution for every real printer.
QString resolutionText(const QString& printerName, int resolution, int physicalDpiX, bool writesPdfFile = false);
// "draw -o <dir>/xxx%d.png -r <res> <pdf>".
QStringList mutoolDrawArguments(const QString& workDir, const QString& resolution, const QString& pdf);
// "<dir>/xxx<page>.png", pages counted from 1.
QString pageImagePath(const QString& workDir, int page);

// Prints the frame into a PDF with the page size of `like`. False (with the reason) when no PDF came out.
// A non-empty `headerHtml` is put at the top of the body for the print and taken out again right after.
bool writePdf(QWebFrame* frame, const QPrinter& like, const QString& pdf, QString* error,
              const QString& headerHtml = QString());
// Runs mutool over the PDF; false with the reason when it is missing, fails, takes over `timeoutMs` or
// the user stops it. The event loop keeps running meanwhile (user input excepted), with a progress box.
bool renderPageImages(const QString& mutool, const QStringList& arguments, int timeoutMs, QString* error);
// The number of page images xxx1.png, xxx2.png, ... in the folder.
int countPageImages(const QString& workDir);
// Removes a print folder with everything in it (only folders directly under the print folder).
bool removeWorkDir(const QString& workDir);
// Paints xxx1.png, xxx2.png, ... of the folder onto the printer, one per page; the number painted.
int paintPageImages(QPrinter* printer, const QString& workDir, QString* error);

// The whole pipeline into a new folder under the print folder, which is removed afterwards.
Result renderToPrinter(QWebFrame* frame, QPrinter* printer, const QString& mutool = mutoolProgram(),
                       const QString& headerHtml = QString());
// The same, leaving the print folder in place (for a caller that looks at it, then removes it).
Result renderInto(QWebFrame* frame, QPrinter* printer, const QString& mutool = mutoolProgram(),
                  const QString& headerHtml = QString());

} // namespace MailPrint
