#pragma once
// Why the store did not take a message it was given (received mail, a mail to send or to keep as a draft):
// the disk that holds it is full, or the store cannot write (damaged, or the disk refuses). Measured right
// after the refusal, from that disk and the store's own answer. A receive tells the person once per cause.
#include "net/RemoteTypes.h"

#include <QString>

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

// What a receive answers for a message the store did not take: Stop while the engine stops (its writer
// takes no more commands), else StoreRefused, with the finding kept for the end of the receive (last()).
marrow::net::SinkAnswer notTaken(MarrowCore* core, qint64 bytes, const QString& why);
// The finding of the last refusal of this run of the engine (Cause::None when there was none).
Finding last();

// Telling the person once per cause: true for a refusal whose cause is not the one told last. cleared()
// (a receive that stored what it got, or the engine's stop) lets the next refusal be told again.
bool firstOfItsCause(const Finding& f);
void cleared();

// What the store's refusal was, as a clause: "the disk … is full: … free, about … needed" or "the mail
// store … is damaged or cannot be written".
QString reason(const Finding& f);
// The warning of a receive whose mail the store did not take, and its line in the work list.
QString receiveText(const QString& account, const Finding& f);
QString workText();
// The reason a mail to send or keep was refused by the store.
QString keepText(const Finding& f);

}
