#pragma once
// The web pages the portable-drive dialogs open: the mail service's password-reset page (setting
// "PasswordResetUrl", https only) and the help page of the portable install holding its agreement
// (setting "UDiskHelpUrl", http or https). Empty when not set or not acceptable: the link is not shown.
#include <QUrl>

namespace UDiskLinks {

QUrl passwordResetPage();
QUrl helpPage();
// Whether a text names an acceptable web page (secureOnly: https only).
QUrl acceptable(const QString& text, bool secureOnly);

}
