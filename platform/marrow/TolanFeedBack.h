#pragma once
// The mail service's feedback page and the phone number it keeps per account. Both live on the
// vendor's server, which this engine cannot reach: feedback is never offered, and the phone numbers
// are the ones stored locally.
#include <QMutex>
#include <string>

class TolanFeedBack {
public:
    // Whether the account may send feedback; allowed is set false (no feedback server). Returns true
    // when the answer is known (a running engine).
    bool getFeedBackPowerByID(int accountId, bool& allowed);
    // Opens the feedback page of the account: false, not available.
    bool getFeedBack(int accountId, bool show);
    // The account's phone number kept locally; false when there is none.
    bool getNimboPhoneByID(int accountId, std::string& phone);
    bool setNimboPhoneByID(int accountId, const std::string& phone);
    bool deleteNimboPhoneById(int accountId);
};
