#pragma once
// Why the store did not take a message it was given (received mail, a mail to send or to keep as a draft):
// the disk that holds it is full, or the store cannot write (damaged, or the disk refuses). Measured right
// after the refusal, from that disk and the store's own answer. A receive tells the person once per cause.
#include "net/RemoteTypes.h"

#include <QString>
#include <QStringList>

class MarrowCore;

namespace StoreRefusal {

enum class Cause { None, DiskFull, CannotWrite };

struct Finding {
    Cause cause = Cause::None;
    qint64 needed = -1;      // bytes a message of that size needs there (its file and rows), -1 not known
    qint64 available = -1;   // bytes free on that disk, -1 not known
    QString where;           // the folder of the store
};

// The cause of a refusal to store a message of `bytes` bytes; why: the reason the store gave.
Finding examine(MarrowCore& core, qint64 bytes, const QString& why);

// The same for the store in storeFolder (the data root's "marrow") before an engine opened it: the start
// that failed or read the store short (why: the reason it gave) on a full disk.
Finding examineFolder(const QString& storeFolder, const QString& why);
// The measure of both: the fuller disk of paths; the finding names storeFolder.
Finding examinePaths(const QString& storeFolder, const QStringList& paths, qint64 bytes, const QString& why);

// What a receive answers for a message the store did not take: Stop while the engine stops (its writer
// takes no more commands), else StoreRefused, with the finding kept for the end of the receive (last()).
marrow::net::SinkAnswer notTaken(MarrowCore* core, qint64 bytes, const QString& why);
// The finding of the last refusal of this run of the engine (Cause::None when there was none).
Finding last();

// Listing a cause once (its failed work in the work list): true for a refusal whose cause is not the one
// met last. cleared() (a receive that stored what it got, or the engine's stop) ends the cause: the next
// refusal is a new one, listed and told again.
bool firstOfItsCause(const Finding& f);
void cleared();

// Telling the person once per cause, where they look: a refusal is raised (its warning on the bus) until
// the window says it was shown. A warning raised while no window could show it (before the main window
// exists, under a start-up box) is not told: the window asks for it when it comes up.
// True while the refusal's cause was not shown.
bool untold(const Finding& f);
// The warning text raised for a refusal (kept for the window, see untoldTexts).
void raised(const Finding& f, const QString& text);
// Whether the text is a warning raised for the present cause that no window showed yet.
bool awaitsShowing(const QString& text);
// The warnings of the present cause raised and not shown yet, in the order raised.
QStringList untoldTexts();
// The window showed this text: when it is a warning of the present cause, the cause is told.
void shown(const QString& text);

// What the store's refusal was, as a clause: "the disk … is full: … free, about … needed" or "the mail
// store … is damaged or cannot be written".
QString reason(const Finding& f);
// The warning of a receive whose mail the store did not take, and its line in the work list.
QString receiveText(const QString& account, const Finding& f);
QString workText();
// What the start tells of a store it could not open or read whole because the disk is full: where, the
// space left, what to do.
QString startText(const Finding& f);
// The reason a mail to send or keep was refused by the store.
QString keepText(const Finding& f);

}
