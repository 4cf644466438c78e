#pragma once
// The binding of a portable copy to an account: this computer's record of the drive (a value named after
// the drive's serial number, in the user's settings "Morvane/Selvo") and the bound address kept on the
// drive ("U_BIND_ACCOUNT" in the copy's config/settings.ini). A binding is valid when both halves exist
// for a known serial.
#include <QString>

namespace UDiskBinding {

QString serialText(unsigned long serial);
// Writes both halves; false when the serial is unknown (0) or a half could not be written.
bool write(unsigned long serial, const QString& copyFolder, const QString& address);
// Removes this computer's half only.
void release(unsigned long serial);
bool hasComputerRecord(unsigned long serial);
// The address kept on the drive; empty when none.
QString boundAccount(const QString& copyFolder);
bool isValid(unsigned long serial, const QString& copyFolder);
// The copy this program runs from: its folder and its drive's serial.
QString runningCopyFolder();
unsigned long runningCopySerial();

}
