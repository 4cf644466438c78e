/*
 * Maps section tabs to fixed scroll offsets and back, and builds an account's default signature as
 * HTML from escaped text.
 */
#include "SysSettingRules.h"

#include <QUrl>

namespace SysSettingRules {

namespace {
// Text for an HTML attribute in single quotes or for element content.
QString escaped(const QString& text)
{
    // toHtmlEscaped leaves single quotes alone, so they become &#39; here; otherwise a quote in a
    // value could end the single-quoted href.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

bool isSafeLink(const QString& url)
{
    // The scheme is compared in lower case; a link without a scheme yields an empty scheme and is
    // refused.
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}
}

int scrollForTab(int tab)
{
    switch (tab) {
    case SectionConvention: return 0;
    case SectionWrite: return 310;
    case SectionSignature: return 586;
    case SectionAdvanced: return 1000;
    default: return -1;
    }
}

// Example: 300 gives SectionWrite, while 0 and anything from 1110 up give -1, so scrolling to the
// first section's offset 0 leaves the selection as it is.
int tabForScroll(int value)
{
    if (value > 0 && value < 280)
        return SectionConvention;
    if (value >= 280 && value < 586)
        return SectionWrite;
    if (value >= 586 && value < 936)
        return SectionSignature;
    if (value >= 936 && value < 1110)
        return SectionAdvanced;
    return -1;
}

QString defaultSignature(const QString& address, const QString& linkUrl, const QString& linkText)
{
    QString html = QStringLiteral("<p><span  style=\"color:#000000; font-size:12pt;font-family:Microsoft YaHei;\">%1</span></p>")
                       .arg(escaped(address));
    // Without both texts or with another scheme, the signature is the address paragraph alone.
    if (!linkUrl.isEmpty() && !linkText.isEmpty() && isSafeLink(linkUrl)) {
        html += QStringLiteral("<p><span  style=\"color:#000000; font-size:10pt;font-family:Microsoft YaHei;\">"
                               "<a href='%1'>%2</a></span></p>")
                    .arg(escaped(linkUrl), escaped(linkText));
    }
    return html;
}

} // namespace SysSettingRules
