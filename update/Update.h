#pragma once
// What the update library exports: the version check, the installer download, the installation and the
// last error text. Every call is synchronous on the caller's thread.
#include "CNewVersion.h"
#include "UpdateExport.h"

#include <cstdint>
#include <string>

// Progress reporting for update_mail: callback(userData, dltotal, dlnow, ultotal, ulnow) in bytes;
// a non-zero result aborts the download. A null callback reports nothing.
struct proc_param {
    uintptr_t userData = 0;
    int (*callback)(uintptr_t userData, double dltotal, double dlnow, double ultotal, double ulnow) = nullptr;
};

// Sends one check request; a new CNewVersion (the caller deletes it) or null (see getlasterr()).
UPDATE_EXPORT CNewVersion* check_version();
// Checks again and downloads the announced installer and its signature into update/<version>/;
// with `install` the updater-side installation follows. 0 on success, -1 on failure.
UPDATE_EXPORT int update_mail(proc_param* param, bool install, bool needCallback);
// True when the installer announced by `respond` (empty: by a fresh check) is complete and signed.
UPDATE_EXPORT bool isDownload(std::string respond);
// Starts the announced installer (see the library's documentation for the two ways); false when it did not start.
UPDATE_EXPORT bool install(std::string respond);
// The last failure text of check_version or update_mail. Safe from any thread; the pointer stays valid
// until the next getlasterr() call on the same thread.
UPDATE_EXPORT const char* getlasterr();
// The installed build number from config/update.json, else the built-in one.
UPDATE_EXPORT std::string GetCurrentVersionNo();
// Whether an update server is known (built in, or set in config/update.json): without one no check runs.
UPDATE_EXPORT bool update_server_configured();
// The folder that holds downloaded installers (<data root>/update), emptied after an installation.
UPDATE_EXPORT std::string GetUpdateFolder();
