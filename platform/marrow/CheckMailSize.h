#pragma once
// Mailbox size of an account as the local store sees it.
#include <QString>

struct MsgSizeData {
    QString capacityKB;   // the server's capacity; empty: unknown without the transport
    QString usedKB;       // the account's mail in the local store
};

class CheckMailSize {
public:
    MsgSizeData getMsgDateByAcc(const QString& address) const;
    // Measures every account and announces each size (EV_MAILBOX_SIZE); true when started.
    bool startCheckMailSize();
};
