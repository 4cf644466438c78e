#pragma once
// Test payloads for the engine's bus, made from a short description and kept alive as long as the maker:
// "int:7", "bool:1", "str:text", "ptr:5" (the pointer's own value is the datum), "url:ftp://x",
// "login:account,code,message", "newmail", "tip", "history", "version:description"; anything else (such as
// "none") is a null payload. Programs that include it see the program's update thread (VersionTexts).
#include "UpdateThread.h"

#include "marrow/MarrowTypes.h"

#include <QString>
#include <cstdint>
#include <string>

namespace EngineTest {

struct BusPayloadMaker {
    int number = 0;
    bool flag = false;
    QString text;
    std::string url;
    LoginFailData login;
    NewMailData newMail;
    NewMailTipData tip;
    HistoryReceiceFinishData history;
    VersionTexts version;

    void* make(const QString& description)
    {
        const QString kind = description.section(QLatin1Char(':'), 0, 0);
        const QString value = description.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("int")) {
            number = value.toInt();
            return &number;
        }
        if (kind == QLatin1String("bool")) {
            flag = value == QLatin1String("1");
            return &flag;
        }
        if (kind == QLatin1String("str")) {
            text = value;
            return &text;
        }
        if (kind == QLatin1String("ptr"))
            return reinterpret_cast<void*>(static_cast<intptr_t>(value.toInt()));
        if (kind == QLatin1String("url")) {
            url = value.toStdString();
            return &url;
        }
        if (kind == QLatin1String("login")) {
            login.accountid = value.section(QLatin1Char(','), 0, 0).toInt();
            login.errorCode = value.section(QLatin1Char(','), 1, 1).toInt();
            login.message = value.section(QLatin1Char(','), 2);
            return &login;
        }
        if (kind == QLatin1String("newmail")) {
            newMail.accountID = 3;
            newMail.newMailIDs = {11, 12};
            newMail.mailCount = 2;
            return &newMail;
        }
        if (kind == QLatin1String("tip")) {
            tip.accountID = 3;
            tip.title = QStringLiteral("Tip title");
            tip.text = QStringLiteral("Tip text");
            return &tip;
        }
        if (kind == QLatin1String("history")) {
            history.nAccountID = 4;
            history.bAllFinished = true;
            return &history;
        }
        if (kind == QLatin1String("version")) {
            version.versionName = QStringLiteral("2.7.0");
            version.versionDesc = value;
            return &version;
        }
        return nullptr;
    }
};

} // namespace EngineTest
