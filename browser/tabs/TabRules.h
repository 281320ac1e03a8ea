#pragma once
// Rules of the tab strip, the title bar and the status text, without widgets.
#include <QDateTime>
#include <QString>

namespace TabRules {

inline constexpr int kDefaultTabWidth = 180;
inline constexpr int kMaxStripButtons = 30;  // Ctrl+N and the strip's own opens stop here
inline const QString kBrowserName = QStringLiteral("翠鸣互动浏览器");
inline const QString kBlankCaption = QStringLiteral("空白页");
inline const QString kLoadingCaption = QStringLiteral("正在加载...");

// Width of each of the (buttons - 1) tabs on a strip of stripWidth with the new-tab button.
int TabButtonWidth(int stripWidth, int newTabButtonWidth, int buttonCount);
// A caption longer (in CP936 bytes) than width/6 becomes its first width/12-1 bytes + "...".
QString CutTabCaption(const QString& text, int rectWidth);
// Tab caption for a page title: "空白页" for "about:blank".
QString TabCaptionFor(const QString& title);
// Window text for a page title.
QString WindowTextFor(const QString& pageTitle);
// Title bar text for the window text and the shown version, cut to barWidth.
QString TitleBarText(const QString& windowText, const QString& version, int barWidth);
// Status label caption: cut when bytes*6 exceed a third of the window width.
QString StatusCaption(const QString& text, int windowWidth);
bool IsDoneStatus(const QString& text);  // empty, "完毕" or "完成": hide the panel
// Caption of a blocked pop-up's menu item: 40 bytes at most, then "...".
QString BlockedPopupCaption(const QString& address);
// A page's title as a menu item: cut as above, its "&" shown, not a mnemonic.
QString PageMenuCaption(const QString& title);
// History texts: "<%" and "<?" become a space; the visit time without leading zeros in the date.
QString CleanHistoryText(const QString& text);
QString HistoryTime(const QDateTime& when);
// A tool tip that shows a page's text as it is: Qt would render markup-looking
// text (and load its images), so the text goes in escaped inside rich text.
QString PlainToolTip(const QString& text);

}  // namespace TabRules
