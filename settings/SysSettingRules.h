#pragma once
// What the system settings dialog computes without a window: which section a scroll position shows,
// where a section starts, and the default signature of an account.
#include <QString>

namespace SysSettingRules {

enum Section { SectionConvention = 0, SectionWrite = 1, SectionSignature = 2, SectionAdvanced = 3 };

// The scroll position at which a section's tab puts the page.
int scrollForTab(int tab);
// The tab that follows a scroll position; -1 leaves the selection as it is (the very top and past the end).
int tabForScroll(int value);

// The default signature: the account address (escaped) as a 12 pt paragraph, then, when both texts are
// given and the link is a web or mail address, the link paragraph in 10 pt.
QString defaultSignature(const QString& address, const QString& linkUrl, const QString& linkText);

} // namespace SysSettingRules
