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
    s.spamText = facts.spam ? "Non Spam" : "Spam";
    // Filter rules are offered for POP3 accounts only.
    if (facts.imapAccount)
        s.rulesEnabled = false;
    return s;
}
