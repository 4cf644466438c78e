#pragma once
// Cistern's exporter: owns the older mail store and answers each command of the migration's line
// protocol ("loadFolder", ..., or a mail id) with its answer text. Bulky answers are written as
// files into the import folder below the data root and answered with their path.
#include "OldMailStore.h"

#include <map>
#include <optional>
#include <ostream>
#include <string>

class CMailDbExport {
public:
    // The single exporter; the first call opens the store.
    static CMailDbExport* instance();

    bool open();
    bool isOpen() const;
    void close();

    std::string loadFolder();
    std::string loadFilterRule();
    std::string loadImapNumberControl();
    std::string loadLabel();
    std::string loadLabelRef();
    std::string loadImapCommand();
    std::string loadMaxMailID();
    std::string dumpMail(int id);
    // The problems met since the start that no earlier call told: one record each (table, where, what,
    // rows of the table that could not be read); empty when there is nothing new.
    std::string loadDamage();

    // The folder-number table of "config/marrow.conf"; empty when the file cannot be opened.
    void readFolderNumbers(std::map<int, int>& out);

    // Tells that the store cannot be read at all: the message (when there is one) is kept for
    // "loadDamage"; nothing is written, since every command answers in exactly one line, and one the
    // store cannot answer answers "crash" itself.
    static void onDbError(int error, const char* message, int argument, void* context);
    // Every occurrence of `from`, left to right, replaced by `to`.
    static std::string replaceAll(const std::string& source, const std::string& from, const std::string& to);

    // Where answers and "crash" lines go (standard output; tests may point it elsewhere).
    static void setOutput(std::ostream* out);
    static std::ostream& output();

private:
    CMailDbExport();
    std::string importFolder(bool create) const;
    // "crash" for mail `id`, with why for "loadDamage" (the store's last failure unless `reason` says).
    std::string crashMail(int id, const char* table, const std::string& reason = std::string());
    // What tells that a mail row's id may be damaged, in words (for the reason of a message file without
    // a row): rows of mails that keep their message file (not deleted, not IMAP) without one, an id held
    // by two rows; empty when nothing does. Looked at once, on the first mail whose message file has no row.
    std::string rowsWithoutFile();
    std::string writeImportFile(const std::string& name, const std::string& records) const;

    OldMailStore m_store;
    bool m_open = false;
    std::string m_name;
    std::optional<std::string> m_rowsWithoutFile;
};

// Serves the line protocol on standard input until it ends; 0 then.
int CisternMain();
