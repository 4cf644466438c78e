#pragma once
// What the reader window's action bar shows for one mail, from what the engine says about it: a
// temporary mail (opened from an outside file) can only be answered, printed and imported; a mail in
// the deleted folder or an archive is deleted for good; an archived mail is copied, not moved.
#include <QString>

struct MailToolBarState {
    // What the engine says about the mail.
    struct Facts {
        bool temp = false;
        bool deleted = false;
        bool archive = false;
        bool spam = false;
        bool imapAccount = false;
    };

    bool storeActionsEnabled = true;   // delete, its drop-down, spam, read, star, move
    bool rulesEnabled = true;
    bool importVisible = false;
    bool completelyDelete = false;     // the delete button deletes for good (its drop-down hides)
    bool moveIsCopy = false;           // the move button copies at once
    bool applyDeleteAndMove = true;    // a temporary mail leaves the delete and move modes as they were
    const char* spamText = "Spam";     // source text, translated by the bar

    static MailToolBarState forMail(const Facts& facts);
};
