/*
 * Wraps CHttpWrapper in free functions, and each call builds a fresh client on the caller's stack,
 * so no client state lasts from one call to the next. Failures of check_version and update_mail
 * store the client's error text under a mutex in g_lastError, and getlasterr copies it out.
 */
#include "Update.h"
#include "UpdateRequest.h"

#include "CHttpWrapper.h"
#include "UpdatePaths.h"

#include "tessel/Log.h"

#include <mutex>

namespace {
// The library's one shared state: written by the update thread, read from the GUI thread.
std::mutex g_errorMutex;
std::string g_lastError;

void setLastError(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_errorMutex);
    g_lastError = text;
}
}

CNewVersion* check_version()
{
    CHttpWrapper client;
    CNewVersion* result = client.check();
    if (!result)
        setLastError(client.errorText());
    return result;
}

int update_mail(proc_param* param, bool install, bool needCallback)
{
    CHttpWrapper client;
    // update() counts as success only when its result is positive; install runs only after a
    // successful download, with an empty response text.
    bool ok = client.update(param, needCallback) > 0;
    if (ok && install)
        ok = client.install(std::string());
    if (!ok) {
        setLastError(client.errorText());
        LOG_ERROR(0, "action=SETUP|errCode=0| errDes=%s|", client.errorText().c_str());
        return -1;
    }
    LOG_INFO(0, "action=SETUP|ret=OK");
    return 0;
}

bool isDownload(std::string respond)
{
    CHttpWrapper client;
    return client.isDownload(respond);
}

bool install(std::string respond)
{
    CHttpWrapper client;
    return client.installEx(respond);
}

const char* getlasterr()
{
    // The text is copied under the lock into a per-thread string, so the returned pointer stays
    // usable after the lock is released and no other thread's setLastError changes it.
    thread_local std::string copy;
    std::lock_guard<std::mutex> lock(g_errorMutex);
    copy = g_lastError;
    return copy.c_str();
}

std::string GetUpdateFolder()
{
    return UpdatePaths::updateRoot().toStdString();
}

std::string GetCurrentVersionNo()
{
    CHttpWrapper client;
    return client.GetCurrentVersionNo();
}

bool update_server_configured()
{
    return !UpdateRequest(UpdateRequest::defaultConfigPath()).requestUrl().empty();
}
