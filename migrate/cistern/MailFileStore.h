#pragma once
// Where the older client kept each mail's message text: a file named by the mail id, filed under
// "storage/all/<id mod 32>/<(id div 32) mod 32>/<id>" below the older client's folder. On this system
// the older client's folder is the data root (a portable copy's data root is its program folder).
#include <cstdint>
#include <string>

namespace MailFileStore {

enum IdPart { WholeId = 0, Low5Bits = 1, Next5Bits = 2 };

// The older client's folder with a trailing "/"; true when it exists.
bool getExeDir(std::string& out);
// That folder's "storage"; made when missing. 0 when it exists afterwards, -1 otherwise.
int getStorageDir(std::string& out);
// The message file of a mail id; empty when the storage folder is unavailable.
std::string getMailFilePath(int id);
// "<folder>/<part 1>/<part 2>/<part 0>".
std::string getMailRelativePath(const std::string& folder, int id);
// Part 0 is the id, part 1 its low five bits, part 2 the next five; the text's length, or -1 for
// another kind (out untouched).
int getIdPart(int id, int kind, std::string& out);
// The file's length; -1 for an empty path or a file that cannot be opened.
std::int64_t getFileSize(const std::string& path);
bool fileExists(const std::string& path);
// -1 for an empty path; 0 when the path exists or was made; -1 when it cannot be made.
int makeDirIfMissing(const std::string& path);
bool pathExists(const std::string& path);

} // namespace MailFileStore
