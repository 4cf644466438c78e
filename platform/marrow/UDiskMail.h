#pragma once
// The portable-drive service, as far as the running client needs it: the serial number of a drive
// (which binds a portable copy to an account), whether an account of the mail service exists, and the
// mail that failed to send while the client was offline. Copying the client onto a drive is not here.
#include <QString>
#include <atomic>

class UDiskMail {
public:
    static UDiskMail* instance();

    // Serial number of the volume holding path: the file system's UUID read as hex (FAT volumes carry
    // exactly the 32-bit serial there; longer UUIDs give their first 8 hex digits). 0 when unknown.
    static unsigned long GetDiskSerialNo(const QString& path);
    // The drive-letter form: letters do not exist here, so any letter means the volume of the program
    // folder (the only drive the callers ask about).
    static unsigned long GetDiskSerialNo(char driveLetter);
    // A UUID text ("ABCD-1234", "0f3c...-...") as a serial number; 0 when it has no hex digits.
    static unsigned long serialFromUuid(const QString& uuid);
    // The UUID of the block device (via /dev/disk/by-uuid); empty when none is listed.
    static QString uuidOfDevice(const QString& device);

    // Whether an account of the mail service's own domain (setting "ServiceMailDomain") exists.
    bool isNimboExist();
    // Mail waiting in the outbox whose last sending attempt failed.
    int getFaildMail();
    // Hands that mail to the sender again; returns how many were queued again.
    int sendFaildMail();
    // Stops a running portable-drive operation; resetData clears the stop and the last results.
    void cancel();
    void resetData();
    bool isCancelled() const { return m_cancelled; }

private:
    std::atomic<bool> m_cancelled{false};
};
