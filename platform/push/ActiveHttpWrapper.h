#pragma once
// Fetches one account's pushed notices: logs in to the web API, asks for the notice icon and the
// notice bubble, and stores their pictures as PNG files under "config/<account>_activite/" in the
// data root. Runs on the calling thread; Stop() may be called from another one.
#include "SkyletExport.h"
#include "rolodan/CHttpBase.h"
#include "rolodan/CHttpRequest.h"
#include "rolodan/SyncCode.h"
#include "rolodan/tagLogRes.h"
#include "rolodan/tagLoginInfo.h"

#include <QString>

#include <string>

struct skyletBack;

class SKYLET_EXPORT ActiveHttpWrapper : public CHttpBase {
public:
    ActiveHttpWrapper();
    ActiveHttpWrapper(const ActiveHttpWrapper& other);
    ActiveHttpWrapper& operator=(const ActiveHttpWrapper& other);
    ~ActiveHttpWrapper();

    // 100 on success (res holds the session), 107 refused, 108 refused with the service's code 10,
    // 106 without sending anything when the server is a plain http:// address (the password goes
    // over https only), else the transport's code (res.errorText then says the network request failed).
    SYNC_CODE tolanLogin(const tagLoginInfo& info, tagLogRes& res);
    // The transport's result; on 100 back.code tells whether the reply was understood.
    SYNC_CODE getIconInfo(std::string& server, skyletBack& back);
    SYNC_CODE getBubbleInfo(std::string& server, skyletBack& back);
    // Decodes Base64 text and writes it as an image to path (format from the suffix).
    // False for empty input, a blank path, data that is no image or a failed write; a failure
    // leaves no file and no folder of its own behind.
    bool Base64_To_Image(std::string& base64, QString& path);
    void Stop();

    // The picture folder of an account ("<data root>/config/<safe account>_activite"); the
    // account is reduced to a single harmless file-name part.
    static QString PictureFolder(const std::string& account);
    static QString SafeAccountName(const std::string& account);

private:
    // Sends one notice request (icon or bubble) with the session of the last login.
    SYNC_CODE requestNotice(const char* pattern, const char* what, std::string& serverAddress, std::string& reply);

    CHttpRequest m_request;
    std::string server;
    tagLogRes m_logRes;
    tagLoginInfo m_loginInfo;
};
