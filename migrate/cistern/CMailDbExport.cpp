#include "CMailDbExport.h"

#include "CisternProtocol.h"
#include "CqrFileOject.h"
#include "DumpFormat.h"
#include "MailFileStore.h"

#include "tessel/AppPaths.h"
#include "tessel/TextUtil.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <set>
#include <vector>

using DumpFormat::RecordWriter;
using namespace OldStore;

namespace {

enum Protocol : std::uint8_t { ProtocolPop = 1, ProtocolImap = 2 };
enum FolderType : std::uint16_t { AccountFolder = 1 };
enum FolderId : std::uint32_t { NoFolder = 0 };
enum DeleteFlag : std::uint16_t { DeletedForGood = 2 };
enum MailType : std::uint16_t { MailTypeNotMigrated = 3 };

std::ostream* g_output = &std::cout;

const char* const CrashAnswer = CisternProtocol::Crash;

// The problems met since the start, in the order met, each once; "loadDamage" hands out the new ones.
class DamageLog {
public:
    void note(const std::string& table, const std::string& where, const std::string& what,
              const std::string& rowsMissing = std::string())
    {
        const Record record{oneLine(table), oneLine(where), oneLine(what), rowsMissing};
        if (m_seen.insert(record[0] + '\f' + record[1] + '\f' + record[2]).second)
            m_records.push_back(record);
    }
    std::string takeNew()
    {
        RecordWriter w;
        for (; m_told < m_records.size(); ++m_told) {
            for (const std::string& field : m_records[m_told])
                w.text(field);
            w.endRecord();
        }
        return w.result();
    }

private:
    using Record = std::vector<std::string>;
    // Plain text on one line: a hostile table name or text from the store cannot split a record.
    static std::string oneLine(std::string text)
    {
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = ' ';
        return text;
    }
    std::vector<Record> m_records;
    std::set<std::string> m_seen;
    std::size_t m_told = 0;
};

DamageLog& damageLog()
{
    static DamageLog log;
    return log;
}

// An item a command leaves out because a row it needs cannot be read.
void noteLeftOut(const char* table, const char* command, const std::string& item, const std::string& why)
{
    damageLog().note(table, std::string(), std::string(command) + ": " + item + " left out: " + why);
}

// A list the store could not read to its end (memory ran short, ...) is no list: it answers "crash", and
// "loadDamage" tells why, about the store as a whole. What was built so far is never the answer: a table
// without its rows would read as a table that has none.
template <typename Build>
std::string wholeList(const char* command, Build build)
{
    std::string why;
    try {
        return build();
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unknown failure";
    }
    damageLog().note(CisternProtocol::StoreTable, command, std::string("the list could not be read: ") + why);
    return CrashAnswer;
}

// The place of a record that tells the store was not opened: whether a later Cistern may open it
// (NotOpened) or its bytes say it never will (NoTables); empty for the other errors.
std::string openFailurePlace(int error)
{
    if (error == OldMailStore::OpenFailed)
        return CisternProtocol::NotOpened;
    if (error == OldMailStore::NoTables)
        return CisternProtocol::NoTables;
    return std::string();
}

std::string beforeFirstSlash(const std::string& path) { return path.substr(0, path.find('/')); }

// The account a folder belongs to: its path's first segment, with "_POP" or "_IMAP" by its protocol.
std::string accountKey(const std::string& prefix, std::uint8_t protocol, bool withPop = true)
{
    if (protocol == ProtocolPop && withPop)
        return prefix + "_POP";
    if (protocol == ProtocolImap)
        return prefix + "_IMAP";
    return prefix;
}

std::string folderKey(const CMailFolderInfo& f, bool withPop = true)
{
    return accountKey(beforeFirstSlash(f.sLocalPath), f.iProtocol, withPop);
}

template <typename Row>
const Row* lastOf(const std::vector<Row>& rows)
{
    return rows.empty() ? nullptr : &rows.back();
}

} // namespace

void CMailDbExport::setOutput(std::ostream* out) { g_output = out ? out : &std::cout; }
std::ostream& CMailDbExport::output() { return *g_output; }

void CMailDbExport::onDbError(int error, const char* message, int, void*)
{
    // No line of its own: each command answers in exactly one line, "crash" when the store cannot give
    // what it asks, so that every answer stays with its command.
    if (message && *message)
        damageLog().note(CisternProtocol::StoreTable, openFailurePlace(error), message);
}

std::string CMailDbExport::replaceAll(const std::string& source, const std::string& from, const std::string& to)
{
    if (from.empty())
        return source;
    std::string out = source;
    std::size_t at = 0;
    while ((at = out.find(from, at)) != std::string::npos) {
        out.replace(at, from.size(), to);
        at += to.size();
    }
    return out;
}

CMailDbExport* CMailDbExport::instance()
{
    static CMailDbExport* exporter = [] {
        auto* e = new CMailDbExport;
        e->open();
        return e;
    }();
    return exporter;
}

CMailDbExport::CMailDbExport()
{
    // Every fault the store finds is told once by "loadDamage"; a command that cannot be answered
    // answers "crash".
    m_store.setErrorHandler([](const OldMailStore::Problem& p) {
        const std::string place = openFailurePlace(p.code);
        damageLog().note(p.table, place.empty() ? p.where : place, p.message, p.rowsMissing);
    });
}

bool CMailDbExport::open()
{
    if (isOpen()) {
        m_open = true;
        return true;
    }
    m_name = "mailDb";
    std::string home;
    if (MailFileStore::getExeDir(home)) {
        try {
            // A "mailDb_new.fdb" beside the store belongs to an unfinished compaction of the older
            // client: the store named "mailDb" is the one it was reading.
            m_open = m_store.open(home + m_name + ".fdb");
            if (!m_open)
                onDbError(OldMailStore::OpenFailed, nullptr, 0, nullptr);   // the store told why
        } catch (const std::exception& e) {
            // Memory that ran short is a passing cause: it is told, and a later Cistern may open the store.
            m_open = false;
            m_store.close();   // nothing is answered from a store half opened
            onDbError(OldMailStore::OpenFailed, (std::string("the store cannot be opened: ") + e.what()).c_str(), 0, nullptr);
        } catch (...) {
            m_open = false;
            m_store.close();
            onDbError(OldMailStore::OpenFailed, "the store cannot be opened", 0, nullptr);
        }
    } else {
        onDbError(OldMailStore::OpenFailed, "no data folder", 0, nullptr);
    }
    return m_open;
}

bool CMailDbExport::isOpen() const { return m_open && m_store.isOpen(); }

void CMailDbExport::close()
{
    m_store.close();
    m_open = false;
}

std::string CMailDbExport::importFolder(bool create) const
{
    std::string home;
    MailFileStore::getExeDir(home);
    const std::string folder = home + "import";
    if (create && MailFileStore::makeDirIfMissing(folder) != 0)
        return std::string();
    return folder;
}

std::string CMailDbExport::writeImportFile(const std::string& name, const std::string& records) const
{
    const std::string folder = importFolder(true);
    if (folder.empty())
        return "fail";
    const std::string path = folder + "/" + name;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out)
            return "fail";
        out << records << '\n';
    }
    return MailFileStore::fileExists(path) ? path : "fail";
}

std::string CMailDbExport::loadFolder()
{
    return wholeList("loadFolder", [this] {
        std::vector<CMailFolderInfo> rows;
        if (!m_store.folders(&rows))
            return std::string(CrashAnswer);
        RecordWriter w;
        for (const auto& f : rows) {
            const std::size_t lastSlash = f.sLocalPath.rfind('/');
            if (lastSlash == std::string::npos)
                continue;
            w.text(folderKey(f));
            w.text(f.sLocalPath.substr(0, lastSlash));
            w.text(f.sFolderName);
            w.endRecord();
        }
        return w.result();
    });
}

std::string CMailDbExport::loadFilterRule()
{
    return wholeList("loadFilterRule", [this] {
        std::vector<CRuleInfo> rows;
        if (!m_store.usable("CMailFolderInfo") || !m_store.rules(&rows))
            return std::string(CrashAnswer);
        RecordWriter w;
        for (const auto& r : rows) {
            std::vector<CMailFolderInfo> account, target;
            if (!m_store.foldersById(r.uAccountID, &account) ||
                (r.uMoveFolderID > 1 && !m_store.foldersById(r.uMoveFolderID, &target))) {
                noteLeftOut("CRuleInfo", "loadFilterRule", "rule " + std::to_string(r.uRuleID), m_store.failure());
                continue;
            }
            const CMailFolderInfo* a = lastOf(account);
            std::string movePath;
            if (const CMailFolderInfo* t = lastOf(target))
                movePath = t->sLocalPath;
            w.text(a ? accountKey(a->sFolderName, a->iProtocol) : std::string());
            w.text(movePath);
            w.text(r.sRuleName);
            w.number(r.uEnableRule);
            w.number(r.uSeqNum);
            w.text(r.sSenderRule);
            w.text(r.sRecipentRule);
            w.text(r.sSubjectRule);
            w.number(r.uSize);
            w.number(r.uSizeLess);
            w.number(r.uEnableSender);
            w.number(r.uEnableRecipent);
            w.number(r.uEnableSubject);
            w.number(r.uEnableSize);
            w.number(r.uRuleType);
            w.number(r.uResultType);
            w.number(r.uHasMove);
            w.endRecord();
        }
        return w.result();
    });
}

void CMailDbExport::readFolderNumbers(std::map<int, int>& out)
{
    std::string home;
    MailFileStore::getExeDir(home);
    // Read as it is: the older data folder is not changed, and a missing or short file is no fault.
    CqrFileOject::readTableFile(QString::fromStdString(home + "config/marrow.conf"), out);
}

std::string CMailDbExport::loadImapNumberControl()
{
    return wholeList("loadImapNumberControl", [this] {
        std::map<int, int> numbers;
        readFolderNumbers(numbers);
        if (numbers.empty())
            return std::string("fail");
        RecordWriter w;
        std::vector<CImapNumContol> rows;
        if (!m_store.usable("CMailFolderInfo") || !m_store.usable("CMailInfo") || !m_store.imapNumbers(&rows))
            return std::string(CrashAnswer);
        for (const auto& row : rows) {
            const auto number = numbers.find(static_cast<int>(row.uFolderID));
            if (number == numbers.end())
                continue;
            std::vector<CMailFolderInfo> folders;
            const bool folderRead = m_store.foldersById(row.uFolderID, &folders);
            const CMailFolderInfo* f = lastOf(folders);
            std::vector<std::uint32_t> uids;
            bool mailsRead = true;
            if (f && f->iProtocol == ProtocolImap) {
                std::vector<CMailInfo> mails;
                if (f->iFolderType == AccountFolder)
                    mailsRead = m_store.mailsByAccountFolder(row.uFolderID, &mails);
                else
                    mailsRead = m_store.mailsByFolder(row.uFolderID, &mails);
                for (const auto& m : mails)
                    uids.push_back(static_cast<std::uint32_t>(CTrans::STOI(m.sMailUid)));
                std::sort(uids.begin(), uids.end());
            }
            if (!folderRead || !mailsRead) {
                noteLeftOut("CImapNumContol", "loadImapNumberControl", "folder " + std::to_string(row.uFolderID),
                            m_store.failure());
                continue;
            }
            std::uint64_t highest = std::uint64_t(row.uImapID) + 1;
            std::uint64_t lowest = highest;
            if (!uids.empty()) {
                highest = std::max<std::uint64_t>(uids.back(), row.uImapID);
                lowest = std::min<std::uint64_t>(uids.front(), row.uImapID);
            }
            w.text(f ? folderKey(*f, false) : std::string());
            w.text(f ? f->sLocalPath : std::string());
            w.signedNumber(number->second);
            w.number(highest);
            w.number(lowest);
            w.endRecord();
        }
        return w.result();
    });
}

std::string CMailDbExport::loadLabel()
{
    return wholeList("loadLabel", [this] {
        std::vector<CMailLabel> rows;
        if (!m_store.labels(&rows))
            return std::string(CrashAnswer);
        RecordWriter w;
        for (const auto& l : rows) {
            w.text(l.sLabelName);
            w.text(l.sShortcutKey);
            w.text(l.sLabelColor);
            w.number(l.uLabelSeq);
            w.endRecord();
        }
        return w.result();
    });
}

std::string CMailDbExport::loadLabelRef()
{
    return wholeList("loadLabelRef", [this] {
        std::vector<CMailLabelRef> refs;
        if (!m_store.usable("CMailLabel") || !m_store.labelRefs(&refs))
            return std::string(CrashAnswer);
        RecordWriter w;
        for (const auto& ref : refs) {
            std::vector<CMailLabel> labels;
            if (!m_store.labelsById(ref.uLabelID, &labels)) {
                noteLeftOut("CMailLabelRef", "loadLabelRef",
                            "label " + std::to_string(ref.uLabelID) + " of mail " + std::to_string(ref.rAdudID),
                            m_store.failure());
                continue;
            }
            const CMailLabel* l = lastOf(labels);
            if (!l)
                continue;
            w.text(l->sLabelName);
            w.number(ref.rAdudID);
            w.endRecord();
        }
        if (w.recordCount() == 0)
            return std::string("fail");
        return writeImportFile("labelRefImport", w.result());
    });
}

std::string CMailDbExport::loadImapCommand()
{
    return wholeList("loadImapCommand", [this] {
        std::vector<CImapCommand> rows;
        if (!m_store.usable("CMailFolderInfo") || !m_store.imapCommands(&rows))
            return std::string(CrashAnswer);
        RecordWriter w;
        for (const auto& c : rows) {
            std::vector<CMailFolderInfo> source, target;
            // Folder 0 is none (a command without a source or a target): nothing to look up.
            if ((c.uSrcFolderID != NoFolder && !m_store.foldersById(c.uSrcFolderID, &source)) ||
                (c.uDesFolderID != NoFolder && !m_store.foldersById(c.uDesFolderID, &target))) {
                noteLeftOut("CImapCommand", "loadImapCommand", "command " + std::to_string(c.uCommandID), m_store.failure());
                continue;
            }
            const CMailFolderInfo* s = lastOf(source);
            const CMailFolderInfo* t = lastOf(target);
            std::string key;
            if (s)
                key = s->sLocalPath.find('/') == std::string::npos ? s->sLocalPath : folderKey(*s);
            w.number(c.uDbMailUid);
            w.number(c.iType);
            w.number(c.iStatus);
            w.text(c.sMailUid);
            w.text(s ? s->sLocalPath : std::string());
            w.text(t ? t->sLocalPath : std::string());
            w.text(key);
            w.number(c.uSize);
            w.endRecord();
        }
        if (w.recordCount() == 0)
            return std::string("fail");
        return writeImportFile("imapcommand", w.result());
    });
}

std::string CMailDbExport::loadMaxMailID()
{
    return wholeList("loadMaxMailID", [this] {
        std::optional<std::uint32_t> id;
        if (!m_store.maxMailId(&id))
            return std::string(CrashAnswer);
        return id ? std::to_string(*id) : std::string();
    });
}

std::string CMailDbExport::dumpMail(int id)
{
    const std::string mailFile = MailFileStore::getMailFilePath(id);
    RecordWriter w;
    try {
        const std::uint32_t key = static_cast<std::uint32_t>(id);
        std::vector<CMailInfo> mails;
        // Missing from the store only on the word of a whole list: where rows were lost, the mail may
        // be among them, and its file stays.
        if (!m_store.mailsById(key, &mails))
            return crashMail(id, "CMailInfo");
        if (mails.empty()) {
            // A message file without a row: no row says the mail was deleted, so it is not (an overwritten
            // id of an IMAP row hides its mail as well as any other's). It is not moved, and the older store
            // stays with the file, the only copy of a mail a damaged store no longer names.
            if (MailFileStore::fileExists(mailFile)) {
                // A mail table without one row beside the mail's message file lost its rows.
                if (m_store.holdsNoRows("CMailInfo"))
                    return crashMail(id, "CMailInfo", "the table holds no rows while message files exist");
                // A file without its row beside a row without its file: a row's id may be damaged.
                const std::string astray = rowsWithoutFile();
                return crashMail(id, "CMailInfo",
                                 "no row holds this id while its message file exists" +
                                     (astray.empty() ? std::string() : ", and " + astray + ": an id may be damaged"));
            }
            return "delete";
        }
        const CMailInfo& m = mails.front();
        if (m.iDelFalg == DeletedForGood || m.iMailType == MailTypeNotMigrated)
            return "delete";

        std::vector<CMailFolderInfo> folders;
        std::vector<CMailExtendInfo> extends;
        std::vector<CAttachmentInfo> attachments;
        if (!m_store.foldersById(m.uFolderID, &folders))
            return crashMail(id, "CMailFolderInfo");
        if (!m_store.extendsByMail(key, &extends))
            return crashMail(id, "CMailExtendInfo");
        if (!m_store.attachmentsByMail(key, &attachments))
            return crashMail(id, "CAttachmentInfo");
        const CMailFolderInfo* f = lastOf(folders);
        if (!f && m_store.holdsNoRows("CMailFolderInfo"))
            return crashMail(id, "CMailFolderInfo", "the table holds no rows while mails name folders");
        if (!f)
            return "fail";
        if (f->sLocalPath.find('/') == std::string::npos)
            return std::string();
        if (f->iProtocol == ProtocolImap) {
            const std::int64_t fileSize = MailFileStore::getFileSize(mailFile);
            // Too short for the mail its row describes: not moved, and its file stays. No word of the store
            // says it was deleted (its size word may be damaged): told, so that the older store stays for it.
            if (fileSize - 4 < std::int64_t(m.rAdudSize) - 10) {
                if (fileSize >= 0)
                    damageLog().note("CMailInfo", "mail " + std::to_string(static_cast<std::uint32_t>(id)),
                                     std::string(CisternProtocol::ShortImapFile) + " (" + std::to_string(fileSize) +
                                         " of " + std::to_string(m.rAdudSize) + " bytes)");
                return "delete";
            }
        }
        const CMailExtendInfo* e = lastOf(extends);
        w.text(folderKey(*f));
        w.text(f->sLocalPath);
        w.text(m.sSubject);
        w.text(m.sSender);
        w.text(m.sReceiver);
        w.text(m.sCcReceiver);
        w.text(m.sBccReceiver);
        w.signedNumber(m.cMailTime);
        w.number(m.rAdudSize);
        w.number(m.rAdudStar);
        w.number(m.iMailStatus);
        w.number(m.iDelFalg);
        w.text(m.sMailUid);
        w.number(m.iFilterStatus);
        w.text(m.sAttachName);
        w.number(m.uHaveAttach);
        w.number(m.rAdudGroup);
        w.number(m.uEncrypt);
        w.number(m.iSendStatus);
        w.number(m.iMailType);
        w.number(m.uReadReceipt);
        w.empty();
        w.text(mailFile);
        w.number(m.uDbMailUid);
        w.text(e ? e->sSentList : std::string());
        w.text(e ? e->sEncryptedPwd : std::string());
        w.text(e ? e->sPCFlag : std::string());
        w.endRecord();
        for (const auto& a : attachments) {
            w.number(a.uAttachmentSize);
            w.text(a.sAttachmentName);
            w.endRecord();
        }
        return writeImportFile(std::to_string(id), w.result());
    } catch (const std::exception& e) {
        // The store could not be read (memory ran short, ...), which is no answer of the store about this
        // mail: "crash" about the store as a whole, never the records built so far.
        return crashMail(id, CisternProtocol::StoreTable, std::string("the store could not be read: ") + e.what());
    } catch (...) {
        return crashMail(id, CisternProtocol::StoreTable, "the store could not be read");
    }
}

std::string CMailDbExport::rowsWithoutFile()
{
    if (m_rowsWithoutFile)
        return *m_rowsWithoutFile;
    std::vector<OldMailStore::KeptMail> mails;
    std::string told;
    if (!m_store.keptMails(&mails)) {
        told = "the mail rows cannot be checked against their files";
    } else {
        // An IMAP mail may lack its file (the older client fetched its text when it was opened); any other
        // mail it keeps has one. A folder that cannot be read counts as not IMAP.
        std::map<std::uint32_t, bool> imapFolders;
        auto isImap = [&](std::uint32_t folder) {
            const auto known = imapFolders.find(folder);
            if (known != imapFolders.end())
                return known->second;
            std::vector<CMailFolderInfo> rows;
            const CMailFolderInfo* f = m_store.foldersById(folder, &rows) ? lastOf(rows) : nullptr;
            return imapFolders[folder] = f && f->iProtocol == ProtocolImap;
        };
        std::size_t missing = 0;
        std::string some;
        std::vector<std::uint32_t> ids;
        ids.reserve(mails.size());
        for (const OldMailStore::KeptMail& m : mails) {
            ids.push_back(m.id);
            if (isImap(m.folder) || MailFileStore::fileExists(MailFileStore::getMailFilePath(static_cast<int>(m.id))))
                continue;
            if (++missing <= 5)
                some += (some.empty() ? "" : ", ") + std::to_string(m.id);
        }
        if (missing > 0)
            told = std::to_string(missing) + " row(s) of mail (id " + some + (missing > 5 ? ", ..." : "") +
                   ") have no message file";
        // An id held by two rows: the id of one of them may have been another's.
        std::sort(ids.begin(), ids.end());
        const auto twice = std::adjacent_find(ids.begin(), ids.end());
        if (twice != ids.end())
            told += (told.empty() ? "" : ", and ") + std::string("mail id ") + std::to_string(*twice) +
                    " is held by more than one row";
    }
    m_rowsWithoutFile = told;
    return told;
}

std::string CMailDbExport::crashMail(int id, const char* table, const std::string& reason)
{
    const std::string why = !m_store.isOpen() ? std::string("the store cannot be read")
                            : reason.empty()  ? m_store.failure()
                                              : reason;
    damageLog().note(m_store.isOpen() ? table : CisternProtocol::StoreTable, "mail " + std::to_string(static_cast<std::uint32_t>(id)),
                     why.empty() ? std::string("the mail cannot be read") : why);
    return CrashAnswer;
}

std::string CMailDbExport::loadDamage() { return damageLog().takeNew(); }

namespace {

// The answer to one command line.
std::string answerOf(CMailDbExport* exporter, const std::string& line)
{
    if (line == "loadFolder")
        return exporter->loadFolder();
    if (line == "loadFilterRule")
        return exporter->loadFilterRule();
    if (line == "loadImapNumberControl")
        return exporter->loadImapNumberControl();
    if (line == "loadLabel")
        return exporter->loadLabel();
    if (line == "loadLabelRef")
        return exporter->loadLabelRef();
    if (line == "loadImapCommand")
        return exporter->loadImapCommand();
    if (line == "loadMaxMailID")
        return exporter->loadMaxMailID();
    if (line == "loadDamage")
        return exporter->loadDamage();
    return exporter->dumpMail(static_cast<int>(static_cast<std::int32_t>(CTrans::STOI(line))));
}

} // namespace

int CisternMain()
{
    std::string home;
    MailFileStore::getExeDir(home);
    QDir::setCurrent(QString::fromStdString(home));
    CMailDbExport* exporter = CMailDbExport::instance();

    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::string answer;
        try {
            answer = answerOf(exporter, line);
        } catch (...) {
            // A command that could not finish (memory ran out) still answers, in one line, and says why
            // about the store as a whole: a mail's or a list's own rows are not known to be damaged.
            answer = CrashAnswer;
            const bool mail = std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
            damageLog().note(CisternProtocol::StoreTable, mail ? "mail " + line : line,
                             "the command could not be answered (memory ran short)");
        }
        // Standard output carries the protocol; only when it cannot be written is anything said on
        // standard error.
        if (!(CMailDbExport::output() << answer << std::endl)) {
            std::cerr << "cistern: cannot write the answer to standard output" << std::endl;
            return 1;
        }
    }
    return 0;
}
