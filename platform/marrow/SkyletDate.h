#pragma once
// One account's pushed notice as the engine hands it to the program (events EV_SKYLET_ICON and
// EV_SKYLET_BUBBLE on NOTIFY_SKYLET, passed by pointer; copied everywhere else).
#include <QMetaType>
#include <QString>
#include <QStringList>

struct SkyletDate {
    int accountId = -1;
    QString rmkey;              // sign-in value appended to notice links
    QString sid;                // sign-in value appended to notice links
    QString iconPath;           // local picture file of the tool bar icon
    QString iconLink;           // link of the tool bar icon
    QString text6;              // the notice's subject
    QString text7;              // the service's summary
    QString bubbleLink;         // link of the bubble notice
    QStringList bubblePictures; // local picture files of the bubble, in display order
    int value10 = 0;            // the notice's activity id
    int value11 = 0;            // how many times the bubble is to be shown
    int turnSeconds = 0;        // seconds each bubble picture stays
};
Q_DECLARE_METATYPE(SkyletDate)
