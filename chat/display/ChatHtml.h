#pragma once
// The HTML of the chat display: the skeleton, one message's header and body
// blocks, notices and the history rule. Every text a peer supplies (names,
// message text, the face name of its font) is escaped here, so nothing it
// sends can add markup, attributes, CSS or script to the display.
#include "chat/display/Face.h"
#include "suite/text/FontText.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <cstdint>

namespace ChatHtml {

inline const QString GreyHeaderColor = QStringLiteral("#686868");
inline const QString OwnHeaderColor = QStringLiteral("#0C0CFE");
inline const QString PeerHeaderColor = QStringLiteral("#048243");
inline const QString WarningColor = QStringLiteral("#990000");
inline const QString ShakeColor = QStringLiteral("#000000");
inline const QString TimedOutMark = QStringLiteral("(消息发送超时)");

// The document the display starts from; baseUrl is written as its base so
// that relative targets resolve against the program folder.
QString Skeleton(const QString& baseUrl);
// The script that sets the body style (background image path may be empty).
QString BodyStyleScript(const QString& backgroundImage);
QString HistorySeparator();

// Appends blocks at the end of the body and scrolls to the bottom. A long
// conversation keeps its recent blocks directly in the body and packs older
// ones, a group at a time, into contained DIVs of the class PastClass, so an
// append lays out a few hundred boxes instead of every block of the
// conversation. Short conversations are never packed.
inline const QString PastClass = QStringLiteral("qxpast");
constexpr int PastGroup = 100;
QString AppendScript(const QString& html);
// The body's markup with the packed groups unpacked: the conversation as
// it was appended.
QString BodyHtmlScript();

// "name time" with the time as the header shows it: the long time for a
// message of today's date, else the short date and the long time (the time
// left out at exactly midnight); "(消息发送超时)" follows for a failed one.
QString HeaderText(const QString& name, const QDateTime& time, const QDate& today, bool timedOut);
// The locale's short date and long time, without a time zone name.
QString TimeText(const QDateTime& time, const QDate& today);

// Grey for history rows; own colour when the name is the own login or shown
// name (exact comparison); the peer colour otherwise.
QString HeaderColor(bool grey, const QString& name, const QString& ownLogin, const QString& ownShowName);

// The font's colour as six upper-case hex digits red, green, blue.
QString BodyColor(uint32_t color);
// A CSS string literal of the face name, safe inside a double-quoted attribute.
QString CssFontFamily(const QString& faceName);

// The header and body blocks of one message. bodyHtml is already escaped.
// The CSS declarations of a message body in the sender's font: family (a
// quoted, escaped CSS string), colour, size, weight, slant and decoration.
QString FontStyleCss(const TFontRec& font);
QString MessageHtml(const QString& headerColor, const QString& headerHtml, const TFontRec& font,
                    const QString& bodyHtml);

// A notice table; text is plain text and is escaped. infoImageUrl: the
// notice picture's address.
QString NoticeHtml(const QString& color, const QString& text, const QString& infoImageUrl);

// Expands face codes in escaped message HTML: system-face shortcuts become
// their pictures; "[IMG:" + 32 hex digits + "]" becomes the picture of a
// known custom face or picture. With showPictures off (a message that failed)
// each tag reads "[图片]" and the system faces are still pictures.
// A chat window's help with pictures that are not in the lists: where a
// received one is stored, and what stands in for one still to come (a
// placeholder, after asking for it). Pictures then answer a right click with
// the "FaceMenu" command of their code.
struct TPictureLookup {
    std::function<QString(const QString& code)> FindFile;
    std::function<QString(const QString& code, int position)> Missing;
};
QString ExpandChatPictureTags(const QString& html, const TFaceLists& faces, bool showPictures,
                              const TPictureLookup* lookup = nullptr);
// The history's form (the message manager's preview): a tag becomes the
// face or picture of the lists, else the received picture findFile gives,
// else a picture that does not load (alt "[图片]"); without showPictures each
// tag reads "[图片]" and system-face shortcuts stay text.
QString ExpandPictureTags(const QString& html, const TFaceLists& faces, bool showPictures,
                          const std::function<QString(const QString& code)>& findFile);
// The attribute that sends a picture's right click as "FaceMenu_" + code; the
// code must be 32 hex digits.
QString FaceMenuAttribute(const QString& code);

// Whether a link of the display may go on to the companion browser.
bool IsBrowserLink(const QString& url);

// Text for a double-quoted attribute value.
QString Attr(const QString& text);

// A local file as an address for the display, attribute-escaped.
QString FileUrl(const QString& path);

}  // namespace ChatHtml
