#pragma once
// Words of Cistern's line protocol that both ends read: the answer of a command the store cannot give,
// and the places of the damage records ("loadDamage") that speak of the store file as a whole.
namespace CisternProtocol {

// The answer of a command that cannot be answered from the store.
constexpr const char* Crash = "crash";
// The table of a damage record about the store file itself rather than one of its tables. A mail or a
// list that fails with such a record failed because the store as a whole could not be read (it is not
// open, or memory ran short): a passing cause, not damage of a row.
constexpr const char* StoreTable = "store";
// The place of the record that tells that this Cistern could not open the store: it answers every
// later command "crash". Told by the first "loadDamage".
constexpr const char* NotOpened = "not opened";
// The place of the record that tells that this Cistern opened the file and found none of the older
// client's tables in a table list that reads whole: damage of the store, which no later start mends.
// It answers every later command "crash", as after NotOpened.
constexpr const char* NoTables = "no tables";
// The start of what a damage record of "mail N" says when that IMAP mail answered "delete" because its
// message file is shorter than its row says. The older version may have cut the file, or the row's size
// word may be damaged: not the store's word that the mail was deleted, so the store must stay for it.
constexpr const char* ShortImapFile = "its message file is shorter than its row says";

} // namespace CisternProtocol
