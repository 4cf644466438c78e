// demo_seed DIR: fills a data root with one account, a few folders, mail with attachments, labels and
// stars, so the program can be looked at (screenshots, manual checks). Not run by ctest.
// DEMO_SEED_IMAP=host:port points the account's receiving at that IMAP server (TLS, password "secret");
// DEMO_SEED_LOCK=password sets a client lock password.
#include "../marrow/MarrowTestEnv.h"

#include "marrow/IMailList.h"
#include "marrow/IMailLabel.h"
#include "marrow/MarrowTypes.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing target folder exits with 2; engine or store failures exit with 1.
    if (argc < 2) {
        std::fprintf(stderr, "usage: demo_seed DIR\n");
        return 2;
    }
    // The given folder becomes the data root, and the reset follows before the engine starts.
    qputenv("ZEDO_HOME", QByteArray(argv[1]));
    ResetDataRootForTests();
    if (!StartupMarrowEnv()) {
        std::fprintf(stderr, "engine not started: %s\n", qPrintable(MarrowStartupError()));
        return 1;
    }
    MailAccount a;
    a.address = QStringLiteral("anna.meyer@example.com");
    a.displayName = QStringLiteral("Anna Meyer");
    a.password = QStringLiteral("secret");
    const QString imap = QString::fromLocal8Bit(qgetenv("DEMO_SEED_IMAP"));
    if (!imap.isEmpty()) {
        // The value is split at the first colon: "imap.test:993" gives recvServer "imap.test" and
        // recvPort 993. Without a colon the port parses to 0. Only the host is copied to sending;
        // the sending port is left as it was.
        a.recvServer = imap.section(QLatin1Char(':'), 0, 0);
        a.recvPort = imap.section(QLatin1Char(':'), 1).toInt();
        a.sendServer = a.recvServer;
    }
    QString error;
    // A negative id is failure, with the reason in error.
    const int account = AccountMgr::Instance()->addAccountUnchecked(a, &error);
    if (account < 0) {
        std::fprintf(stderr, "account not created: %s\n", qPrintable(error));
        return 1;
    }
    IMailFolder* folders = IMailFolder::Instance();
    const int inbox = folders->inboxID(account);
    // The id returned here is the parent of "Website relaunch" below.
    const int projects = folders->Add(account, QStringLiteral("Projects"), 13);
    const int travel = folders->Add(account, QStringLiteral("Travel"), 13);
    folders->Add(projects, QStringLiteral("Website relaunch"), 13);

    const QDateTime now = QDateTime::currentDateTime();
    // One row per mail; hoursAgo dates the mail and also sizes its attachment, if it has one.
    struct Seed {
        int folder;
        const char* subject;
        const char* from;
        int hoursAgo;
        const char* attachment;
        const char* body;
    };
    const Seed seeds[] = {
        {inbox, "Quarterly report Q3", "Bob Jones <bob.jones@example.org>", 1, "report-q3.pdf",
         "Hi Anna,\n\nplease find the quarterly report attached. Revenue is up 12 % on last year.\n\nBob"},
        {inbox, "Lunch on Friday?", "Carol White <carol@example.net>", 3, nullptr,
         "Shall we try the new place near the station on Friday at noon?"},
        {inbox, "Invoice INV-20931", "Billing <billing@shop.example>", 20, "INV-20931.pdf",
         "Dear customer,\n\nyour invoice INV-20931 is attached. Amount due: 249.00 EUR."},
        {inbox, "Team meeting agenda", "Dan Brown <dan.brown@example.org>", 26, "agenda.docx",
         "Agenda for Monday:\n1. Release plan\n2. Hiring\n3. Budget"},
        {inbox, "Photos from the trip", "Eve Black <eve@example.com>", 50, "IMG_0423.jpg",
         "Here are the photos from last weekend!"},
        {inbox, "Your parcel is on its way", "Shipping <noreply@parcel.example>", 75, nullptr,
         "Your parcel 00340434 will arrive tomorrow between 10:00 and 14:00."},
        {inbox, "Re: Budget 2027 draft", "Frank Green <frank.green@example.org>", 120, "budget-2027.xlsx",
         "Thanks, I added my comments in the sheet."},
        {projects, "Website relaunch: wireframes", "Grace Hall <grace@design.example>", 30, "wireframes.zip",
         "The first wireframes are ready for review."},
        {projects, "Kick-off notes", "Henry King <henry.king@example.org>", 200, nullptr,
         "Notes from the kick-off meeting are below."},
        {travel, "Booking confirmation Berlin", "Travel desk <travel@example.com>", 90, "ticket.pdf",
         "Your train tickets to Berlin are attached."},
    };
    QVector<int> ids;
    for (const Seed& s : seeds) {
        // Twenty-six hours back is 93600 seconds; the 64-bit factor keeps the product in qint64.
        const QDateTime when = now.addSecs(-3600LL * s.hoursAgo);
        QByteArray raw;
        if (s.attachment) {
            // The attachment is 2048 + 997 × hoursAgo filler bytes. That is 3045 bytes at 1 hour
            // and 121688 at 120 hours, so the list shows varied sizes.
            raw = MarrowTest::makeMailWithAttachment(QString::fromUtf8(s.subject), QString::fromUtf8(s.attachment),
                                                     QByteArray(2048 + 997 * s.hoursAgo, 'x'));
            // The generated mail carries fixed sender, recipient, date and body text. These
            // replaces swap each for this seed's own value.
            raw.replace("From: a@example.com", QByteArray("From: ") + s.from);
            raw.replace("To: b@example.com", "To: Anna Meyer <anna.meyer@example.com>");
            // The date built from the current UTC time is replaced by the seed's date.
            raw.replace(QByteArray("Date: ") + MarrowTest::rfcDate(QDateTime::currentDateTimeUtc()).toUtf8(),
                        QByteArray("Date: ") + MarrowTest::rfcDate(when).toUtf8());
            raw.replace("See the file.", s.body);
        } else {
            raw = MarrowTest::makeMail(QString::fromUtf8(s.subject), QString::fromUtf8(s.from),
                                       QStringLiteral("Anna Meyer <anna.meyer@example.com>"), when,
                                       QString::fromUtf8(s.body));
        }
        // Ids are kept in seed order; the read, star and label calls below pick mails by index in
        // ids.
        const int id = MarrowCore::get()->storeMessage(s.folder, raw, 0, &error);
        if (id < 0) {
            std::fprintf(stderr, "store failed: %s\n", qPrintable(error));
            return 1;
        }
        ids << id;
    }
    // A mail with two pictures in its body (forward or answer it to see them travel).
    {
        // Two PNG images as base64 text, sent below as inline image parts.
        const QByteArray stripes =
            "iVBORw0KGgoAAAANSUhEUgAAAHgAAAA8CAIAAAAiz+n/AAAAiUlEQVR42u3QMQ0AIAwAwcpBBEqqGCWIYKqHTk245PdPLm6udu/sdr99AzRo0KBB"
            "gwYNGjRo0KBBgwYNGjRo0KBBgwYNGjRo0KBBgwYNGjRo0KBBgwYNGjRo0KBBgwYNGjRo0KBBgwYNGjRo0KBBgwYNGjRo0KBBgwYNGjRo0KBBgwYN"
            "GjToWd8C3HXNIiMFxqQAAAAASUVORK5CYII=";
        const QByteArray bands =
            "iVBORw0KGgoAAAANSUhEUgAAAHgAAAA8CAIAAAAiz+n/AAAAf0lEQVR42u3aQQ0AMAgEQeRUXd9I7BtFdUFImGQVzPNycW6poUAAGrRAgwZNATRo"
            "gQYNmgJo0AI9FTpfqiHQoEELNGjQCECDFmjQoCmABi3QY6EtxYZ/0AINGjQF0KAFGjRoCqBBCzRob1IZ/kELNGjQAg1aoEGDFmjQAg16cR/DXvSG"
            "knsVcgAAAABJRU5ErkJggg==";
        QByteArray raw = "From: Ivy Lane <ivy@example.net>\r\nTo: Anna Meyer <anna.meyer@example.com>\r\n"
                         "Subject: Two pictures from the garden\r\nDate: "
                         + MarrowTest::rfcDate(now.addSecs(-1800)).toUtf8()
                         + "\r\nMessage-ID: <garden@example.net>\r\nMIME-Version: 1.0\r\n"
                           "Content-Type: multipart/related; boundary=\"R\"\r\n\r\n"
                           "--R\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                           "<html><body><p>The stripes:</p><img src=\"cid:stripes@example.net\">"
                           "<p>and the bands:</p><img src=\"cid:bands@example.net\"></body></html>\r\n";
        // Each pair is the Content-ID's local part and the picture's base64 data.
        for (const auto& part : {qMakePair(QByteArray("stripes"), stripes), qMakePair(QByteArray("bands"), bands)})
            raw += "--R\r\nContent-Type: image/png\r\nContent-ID: <" + part.first
                   + "@example.net>\r\nContent-Disposition: inline; filename=\"image.png\"\r\n"
                     "Content-Transfer-Encoding: base64\r\n\r\n" + part.second + "\r\n";
        // The closing delimiter ends the multipart body.
        raw += "--R--\r\n";
        const int id = MarrowCore::get()->storeMessage(inbox, raw, 0, &error);
        if (id < 0) {
            std::fprintf(stderr, "store failed: %s\n", qPrintable(error));
            return 1;
        }
        // This mail becomes index 10 in ids.
        ids << id;
    }
    // Some read, some starred; the newest stay unread.
    IMailList* list = Singleton<IMailList>::instance();
    // ids.mid(2) covers index 2 onward, the picture mail included, so only the quarterly report
    // and the lunch question stay unread.
    list->markReaded(ids.mid(2), true);
    // Stars the quarterly report (index 0) and the budget reply (index 6).
    list->targetStar({ids[0], ids[6]}, true);
    IMailLabel* labels = Singleton<IMailLabel>::instance();
    // Each label is created once with a colour and a name, then attached by index. Work goes to
    // the report, agenda and wireframes; Personal to lunch and photos; Finance to the invoice and
    // budget reply.
    const MailLabel work = labels->newMailLabels(QStringLiteral("#f95451"), QStringLiteral("Work"));
    const MailLabel personal = labels->newMailLabels(QStringLiteral("#74d04f"), QStringLiteral("Personal"));
    const MailLabel finance = labels->newMailLabels(QStringLiteral("#3285d7"), QStringLiteral("Finance"));
    labels->attach({ids[0], ids[3], ids[7]}, work);
    labels->attach({ids[1], ids[4]}, personal);
    labels->attach({ids[2], ids[6]}, finance);
    const QString lock = QString::fromLocal8Bit(qgetenv("DEMO_SEED_LOCK"));
    // A non-zero result counts as failure, but it is only printed; the tool still exits with 0.
    if (!lock.isEmpty() && AccountMgr::Instance()->setLockPassword(lock) != 0)
        std::fprintf(stderr, "lock password not set\n");
    // The engine stops before the summary. The mail count includes the picture mail, 11 in all.
    ShutdownMarrowEnv();
    std::printf("seeded %s: account %d, %d mails\n", argv[1], account, int(ids.size()));
    return 0;
}
