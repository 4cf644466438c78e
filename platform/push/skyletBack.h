#pragma once
// One account's pushed notice as the web API gave it, plus the picture files written for it.
// The caller owns it and hands it in with code 0.
#include <QList>
#include <QString>

#include <list>
#include <string>

struct skyletBack {
    int code = 0;                // 1, 2, 8 or 9 after a failed parse
    std::string errorCode;
    std::string summary;
    int activityId = 0;
    std::string picIcon;         // Base64 picture of the notice icon
    std::string picIconUrl;
    std::string subject;
    int bubbleShowTimes = 0;
    int bubbleDuration = 0;
    int bubbleTurnsSec = 0;
    std::string picBubbleUrl;
    std::list<std::string> bubblePictures;  // five entries per bubble reply, "" where missing
    bool saved = false;          // a picture file was written
    QString iconPath;
    QList<QString> bubblePaths;
};
