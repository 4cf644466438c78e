#pragma once
// The older client's account settings in its config.ini: per account name N the sections N + "_POP"
// and N + "_IMAP" with "user_uid" (its id there, above 0 when the account has that protocol) and its
// servers: "server_in", "port_in", "ssl_in", "server_out", "port_out", "ssl_out", "display_name",
// "sender_name", "interval" and "password".
#include <QString>

class QSettings;
struct MailAccount;

namespace OldAccountConfig {

// The section of an account name and protocol.
QString section(const QString& name, bool imap);
// Fills the account of `address` from the section of `name` (the same text, except for a public
// mailbox, whose list entry is its address, "_" and a suffix); servers the section leaves out come from
// the domain's defaults. False when the section holds no servers and the domain is unknown (the account
// then has only its address and protocol).
bool accountFromIni(QSettings& ini, const QString& name, const QString& address, bool imap, MailAccount& account);
// Takes the password out of the section once the engine keeps it: config.ini travels with crash reports.
void forgetPassword(QSettings& ini, const QString& name, bool imap);

} // namespace OldAccountConfig
