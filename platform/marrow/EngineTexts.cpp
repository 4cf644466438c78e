/*
 * Builds each of the engine's person-facing texts with QCoreApplication::translate in the
 * "EngineTexts" context, filling placeholders with arg() after the lookup. Translations are found
 * by context and source text, so changing a source string leaves it untranslated until the
 * translation files follow. Texts with a count pass it as translate's n argument, which replaces
 * %n and picks the plural form; the other values fill %1 and %2.
 */
#include "EngineTexts.h"

#include <QCoreApplication>
#include <QDate>

namespace EngineTexts {


QString receivingMail()
{
    return QCoreApplication::translate("EngineTexts", "Receiving mail");
}

QString collectingOlderMail(const QString& folder)
{
    // The folder name goes in after the lookup, so a translation can place it anywhere in its
    // sentence.
    return QCoreApplication::translate("EngineTexts", "Collecting older mail of %1").arg(folder);
}

QString sendingReadReceipt(const QString& subject)
{
    return QCoreApplication::translate("EngineTexts", "Sending a read receipt for \"%1\"").arg(subject);
}

QString sendingToEach(const QString& subject)
{
    return QCoreApplication::translate("EngineTexts", "Sending \"%1\" to each recipient").arg(subject);
}

QString archivingBefore(const QDate& cutOff)
{
    // Digits only: the same in every language.
    return QCoreApplication::translate("EngineTexts", "Archiving mail before %1").arg(cutOff.toString(Qt::ISODate));
}

QString archiveFailedPart(int mails, const QString& folder)
{
    // mails fills %n and picks the plural form, the folder fills %1: 3 and "Inbox" give "3 mail(s)
    // of the folder Inbox" without a translation.
    return QCoreApplication::translate("EngineTexts", "%n mail(s) of the folder %1", nullptr, mails).arg(folder);
}

QString runningFilterRules(const QString& folder)
{
    return QCoreApplication::translate("EngineTexts", "Running the filter rules on \"%1\"").arg(folder);
}

QString filterRulesActed(int acted, int total)
{
    // total drives %n and the plural, acted fills %1: acted 3 of total 10 reads "Filter rules
    // acted on 3 of 10 mail(s)".
    return QCoreApplication::translate("EngineTexts", "Filter rules acted on %1 of %n mail(s)", nullptr, total).arg(acted);
}

QString importingMail(bool intoArchive)
{
    // Two separate source strings rather than one with a placeholder, so each is translated as a
    // whole sentence.
    return intoArchive ? QCoreApplication::translate("EngineTexts", "Importing mail into the archive")
                       : QCoreApplication::translate("EngineTexts", "Importing mail");
}

QString rebuildingSearchIndex()
{
    return QCoreApplication::translate("EngineTexts", "Rebuilding the search index");
}

QString noMailFailed()
{
    return QCoreApplication::translate("EngineTexts", "No mail failed.");
}

QString draftNotOnServer(const QString& subject)
{
    // The quotation marks belong to the source text, so a translation may use its own around the
    // subject.
    return QCoreApplication::translate("EngineTexts", "Draft \"%1\" not stored on the server").arg(subject);
}

QString sentCopyNotOnServer(const QString& subject)
{
    return QCoreApplication::translate("EngineTexts", "Sent copy of \"%1\" not stored on the server")
        .arg(subject);
}

QString copyKeptHereOnly()
{
    return QCoreApplication::translate("EngineTexts",
                                       "The server has no folder for it or refused it; the copy on this computer stays.");
}

QString storingImportedMail()
{
    return QCoreApplication::translate("EngineTexts", "Storing imported mail on the server");
}

QString serverHasNoTrash()
{
    return QCoreApplication::translate("EngineTexts",
                                       "The server has no Trash folder and refused to make one. Deleted mail stays in the "
                                       "Deleted folder on this computer and, on the server, in the folder it was in. "
                                       "\"Delete Permanently\" removes it from the server too.");
}

QString serverChangesVoided(int count)
{
    // A count and no arg(): count gives both the number in %n and the plural form of the whole
    // sentence.
    return QCoreApplication::translate("EngineTexts",
                                       "%n change(s) made on this computer were not made on the server: the folder they "
                                       "concern was made anew on the server since, so its messages are not the ones "
                                       "you changed. Nothing was deleted there; the folder's mail is received again.",
                                       nullptr, count);
}

QString serverFolderKept(const QString& folder)
{
    return QCoreApplication::translate("EngineTexts",
                                       "The folder \"%1\" was not deleted on the server: not all of its mail could be "
                                       "moved to the server's Trash first. It stays on the server with its mail and "
                                       "comes back at the next receive.")
        .arg(folder);
}

QString folderKeptHereOnly(const QString& folder)
{
    return QCoreApplication::translate("EngineTexts",
                                       "The server refused to make the folder \"%1\". It stays on this computer only, "
                                       "and so does mail you move into it: on the server that mail stays in the folder "
                                       "it was in. The same holds for any other folder of this account the server "
                                       "refuses to make.")
        .arg(folder);
}

QString serverCopiesKept(const QString& address, const QString& server)
{
    // arg(address, server) fills %1 with the address and %2 with the server in one pass, so a
    // translation may put them in either order and an address holding "%2" is not replaced again.
    return QCoreApplication::translate("EngineTexts",
                                       "Nothing was deleted on the server %2 for %1: the mail store on this computer "
                                       "could not write its latest mail to the disk for sure. The server keeps its "
                                       "copies. Check that the disk works and has free space.")
        .arg(address, server);
}

QString sharedPop3Identity(const QString& address, const QString& server)
{
    return QCoreApplication::translate("EngineTexts",
                                       "The server %2 lists several mails for %1 under one identity, which POP3 does "
                                       "not allow. Each of them is received; on the server only those received "
                                       "whole in the same connection are deleted, the others stay there.")
        .arg(address, server);
}

QString picturesLeftOut(const QString& subject, const QStringList& files)
{
    // The number of files picks the plural; the subject fills %1 and the file names, one per line,
    // fill %2 below the first line.
    return QCoreApplication::translate("EngineTexts", "\"%1\" goes without %n picture(s) that could not be read:\n%2",
                                       nullptr, files.size())
        .arg(subject, files.join(QLatin1Char('\n')));
}

QString readReceiptNotSent(const QString& subject)
{
    return QCoreApplication::translate("EngineTexts", "The read receipt for \"%1\" was not sent.").arg(subject);
}

QString moveRefused(MoveRefusal why)
{
    // NotStored, and any value outside the three named ones, falls through to the general sentence
    // after the switch; with no default, compilers that warn on unhandled enum cases report a new
    // refusal left out here.
    switch (why) {
    case MoveRefusal::NotAFolder:
        return QCoreApplication::translate("EngineTexts", "Mail cannot be moved into that folder.");
    case MoveRefusal::OtherAccount:
        return QCoreApplication::translate("EngineTexts", "Mail cannot be moved to a folder of another account.");
    case MoveRefusal::NotStored:
        break;
    }
    return QCoreApplication::translate("EngineTexts", "The mail could not be moved; it stays where it was.");
}

QString accountNotStored(const QString& address)
{
    return QCoreApplication::translate("EngineTexts", "The account %1 could not be stored.").arg(address);
}

QString accountExists(const QString& address)
{
    return QCoreApplication::translate("EngineTexts", "The account %1 exists already.").arg(address);
}

QString notAMailAddress(const QString& address)
{
    return QCoreApplication::translate("EngineTexts", "\"%1\" is not a mail address.").arg(address);
}

QString engineNotRunning()
{
    return QCoreApplication::translate("EngineTexts", "The mail engine is not running.");
}

}
