/*
 * Computes tab widths and the captions, titles, tool tips and history texts the browser shows,
 * from its arguments alone; lengths are measured and cut with AnsiLength and AnsiLeft, so every
 * limit counts in their units.
 */
#include "TabRules.h"

#include "platform/AnsiText.h"

namespace TabRules {

int TabButtonWidth(int stripWidth, int newTabButtonWidth, int buttonCount)
{
    // With a 700 wide strip, a 30 wide new-tab button and 5 buttons, 4 tabs need 720 but have 670,
    // so each gets 167; otherwise each stays 180.
    const int tabs = buttonCount - 1;
    const int available = stripWidth - newTabButtonWidth;
    if (tabs > 0 && available < tabs * kDefaultTabWidth)
        return available / tabs;
    return kDefaultTabWidth;
}

QString CutTabCaption(const QString& text, int rectWidth)
{
    // A 141 wide rectangle allows 23 units, then keeps 10 plus "..."; qMax keeps tiny widths from
    // asking for a negative count.
    if (AnsiLength(text) > rectWidth / 6)
        return AnsiLeft(text, qMax(0, rectWidth / 12 - 1)) + QStringLiteral("...");
    return text;
}

QString TabCaptionFor(const QString& title)
{
    return title == QLatin1String("about:blank") ? kBlankCaption : title;
}

QString WindowTextFor(const QString& pageTitle)
{
    return pageTitle.isEmpty() ? kBrowserName : pageTitle + QStringLiteral(" - ") + kBrowserName;
}

QString TitleBarText(const QString& windowText, const QString& version, int barWidth)
{
    const QString whole = windowText + version;
    if (AnsiLength(whole) > barWidth / 6) {
        // A 600 wide bar and a 6 long version keep 26 units of window text before the suffix.
        const int keep = qMax(0, barWidth / 12 - AnsiLength(version) - 18);
        return AnsiLeft(windowText, keep) + QStringLiteral("...") + QStringLiteral(" - ") + kBrowserName + version;
    }
    return whole;
}

QString StatusCaption(const QString& text, int windowWidth)
{
    if (AnsiLength(text) * 6 > windowWidth / 3)
        return AnsiLeft(text, qMax(0, windowWidth / 18 - 1)) + QStringLiteral("...");
    return text;
}

bool IsDoneStatus(const QString& text)
{
    return text.isEmpty() || text == QStringLiteral("完毕") || text == QStringLiteral("完成");
}

QString BlockedPopupCaption(const QString& address)
{
    return AnsiLength(address) > 40 ? AnsiLeft(address, 40) + QStringLiteral("...") : address;
}

QString PageMenuCaption(const QString& title)
{
    // Cuts before doubling, so the added ampersands never count toward the limit.
    return BlockedPopupCaption(title).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString CleanHistoryText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("<%"), QLatin1String(" "));
    t.replace(QLatin1String("<?"), QLatin1String(" "));
    return t;
}

QString HistoryTime(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-M-d hh:mm"));
}

QString PlainToolTip(const QString& text)
{
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

}  // namespace TabRules
