#pragma once
// "Create Distribution Rule": the rule editor prefilled from a mail; an accepted rule goes first in
// its account's list, which is stored.
namespace RuleCreation {

// Runs the editor for the mail (-1: an empty rule); true when a rule was stored.
bool createFromMail(int mailId);

}
