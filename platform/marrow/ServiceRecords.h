#pragma once
// Records of the engine's smaller services as the store keeps them: address book entries and the
// local calendar.
#include <QString>

// One address book entry. kind: 1 contact, 2 group, 3 contact of a second kind (shown like 1).
struct ContactRecord {
    int id = -1;
    int kind = 1;
    QString name;
    QString email;            // empty for groups
    int account = -1;         // account whose mail first brought the address; -1 entered by hand
    int uses = 0;             // mails exchanged with the address (ranks the completion)
    qint64 lastUsed = 0;      // ms since the epoch, UTC, of the newest such mail
    bool collected = false;   // taken from mail rather than entered by the user
};

// A calendar of one account.
struct CalendarGroup {
    int id = -1;
    int account = -1;
    int type = 0;
    QString name;
};

// One calendar entry; times in ms since the epoch, UTC.
struct CalendarEvent {
    int id = -1;
    int calendar = -1;
    QString title;
    QString location;
    QString notes;
    qint64 start = 0;
    qint64 end = 0;
    qint64 remind = -1;       // when to remind; -1 never
    bool allDay = false;
};
