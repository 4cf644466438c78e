/*
 * Derives the bar's flags from the engine's facts: the temporary branch and the stored branch set
 * separate flags, then the spam text and the IMAP rule check apply to both.
 */
#include "MailToolBarState.h"

MailToolBarState MailToolBarState::forMail(const Facts& facts)
{
    MailToolBarState s;
    if (facts.temp) {
        s.storeActionsEnabled = false;
        s.rulesEnabled = false;
        s.importVisible = true;
        s.applyDeleteAndMove = false;
    } else {
        s.completelyDelete = facts.deleted || facts.archive;
        s.moveIsCopy = facts.archive;
    }
    s.spamText = facts.spam ? QT_TRANSLATE_NOOP("MailToolBar", "Non Spam") : QT_TRANSLATE_NOOP("MailToolBar", "Spam");
    // Filter rules are offered for POP3 accounts only.
    if (facts.imapAccount)
        s.rulesEnabled = false;
    return s;
}
