/*
 * Builds the HTML and JavaScript text the chat display runs: the page skeleton, the body style,
 * the append script that folds older blocks into contained groups, and the markup of message
 * headers, bodies and notices. ExpandTags walks escaped message text and turns "[IMG:code]" tags
 * and system-face shortcuts into img tags. Files come from TFaceLists first and then from the
 * caller's lookup. All file paths go in as attribute-escaped file URLs.
 */
#include "chat/display/ChatHtml.h"

#include "engine/util/GeneralHelpers.h"
#include "platform/graphics/ColorChange.h"
#include "ui/web/BrowserHelpers.h"

#include <QLocale>
#include <QUrl>
#include <algorithm>

// Skips the first SystemCount faces (a negative count counts as 0) and then searches the pictures.
// The code is compared without regard to case. The result is empty when no file has that code.
QString TFaceLists::FileOfCode(const QString& md5) const
{
    for (std::size_t i = std::size_t(std::max(SystemCount, 0)); i < Faces.size(); ++i)
        if (Faces[i].MD5Code.compare(md5, Qt::CaseInsensitive) == 0)
            return Faces[i].FileName;
    for (const TFace& f : Pictures)
        if (f.MD5Code.compare(md5, Qt::CaseInsensitive) == 0)
            return f.FileName;
    return {};
}

namespace ChatHtml {

namespace {

QString AttributeEscaped(const QString& text)
{
    QString s = text;
    // The ampersand goes first; otherwise the ampersands of the entities added below would be
    // escaped again.
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return s;
}

// The long time format of the locale without its zone name.
QString LongTimeFormat()
{
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    // Removes every letter 't' from the format, and trimming then drops the space that stood
    // before it.
    f.remove(QLatin1Char('t'));
    return f.trimmed();
}

bool IsHexCode(const QString& s)
{
    // Exactly 32 characters, each a hex digit of either case.
    if (s.size() != 32)
        return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) { return QStringLiteral("0123456789abcdefABCDEF").contains(c); });
}

QString ImageTag(const QString& file) { return QStringLiteral("<img src=\"%1\">").arg(FileUrl(file)); }

}  // namespace

QString Skeleton(const QString& baseUrl)
{
    // The base href lets relative sources resolve in the program folder. A right click navigates
    // to "PopMenu", which the display's page refuses and passes on as a link command.
    return QStringLiteral("<html dir=\"ltr\" lang=\"zh\"><head><base href=\"%1\">"
                          "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf8\">"
                          "<body link=\"#0000FF\" vlink=\"#0000FF\" alink=\"#0000FF\" hlink=\"#0000FF\" "
                          "bgcolor=\"#FFFFFF\" oncontextmenu=\"location.href='PopMenu';return false;\" >"
                          "</body></head>")
        .arg(AttributeEscaped(baseUrl));
}

QString BodyStyleScript(const QString& backgroundImage)
{
    // The path goes in as a quoted CSS url, so no character of it can end the value.
    QString url;
    // With no picture, the script sets url(''), which clears the background.
    if (!backgroundImage.isEmpty()) {
        const QByteArray encoded = QUrl::fromLocalFile(backgroundImage).toEncoded();
        // The percent encoding leaves the apostrophe as it is, so it is replaced by %27 to keep
        // the single-quoted CSS url whole.
        url = QString::fromLatin1(encoded).replace(QLatin1Char('\''), QLatin1String("%27"));
    }
    return QStringLiteral("(function(){var s=document.body.style;s.overflow='auto';s.border='0px solid';"
                          "s.margin='2px';s.fontFamily='宋体';s.fontSize='9pt';"
                          "s.backgroundImage=\"url('%1')\";})();")
        .arg(url);
}

QString HistorySeparator()
{
    return QStringLiteral("<hr width=\"68\" height=\"1\" noshade size=\"1px\" color=\"#ABABAB\" align=\"left\">");
}

QString AppendScript(const QString& html)
{
    // Packing moves whole elements in document order, so the blocks keep
    // their order, ids and looks. Groups get layout and paint containment:
    // a change at the end never lays out or paints them again.
    // The blocks are added last: their text may hold "%1"-like sequences
    // that an argument substitution would take for its own.
    const QString pack =
        QStringLiteral("var cls='%1',group=%2,first=b.firstElementChild,packed=0;"
                       "while(first&&first.classList.contains(cls)){first=first.nextElementSibling;++packed;}"
                       "var loose=b.childElementCount-packed;"
                       "while(loose>=3*group){"
                       "var last=first;for(var i=1;i<group;++i)last=last.nextElementSibling;"
                       "var next=last.nextElementSibling,r=document.createRange();"
                       "r.setStartBefore(first);r.setEndAfter(last);"
                       "var d=document.createElement('div');d.className=cls;d.style.contain='content';"
                       "d.appendChild(r.extractContents());b.insertBefore(d,next);"
                       "first=next;loose-=group;}")
            .arg(PastClass)
            .arg(PastGroup);
    // The page scrolls to the bottom only after packing, because packing changes the layout above.
    return QStringLiteral("(function(){var b=document.body;if(!b)return;b.insertAdjacentHTML('beforeend',") +
           BrowserScriptString(html) + QStringLiteral(");") + pack +
           QStringLiteral("window.scrollTo(0,document.documentElement.scrollHeight);})();");
}

QString BodyHtmlScript()
{
    // Works on a clone and unwraps every group div into its children, so the returned HTML lists
    // the blocks as they were appended while the live page keeps its groups.
    return QStringLiteral("(function(){var c=document.body.cloneNode(true);"
                          "c.querySelectorAll(':scope>div.%1').forEach(function(d){d.replaceWith.apply(d,d.childNodes);});"
                          "return c.innerHTML;})()")
        .arg(PastClass);
}

QString TimeText(const QDateTime& time, const QDate& today)
{
    const QLocale locale = QLocale();
    const QString clock = locale.toString(time.time(), LongTimeFormat());
    // A time today shows the clock only. Another day at exactly 00:00 shows the short date only,
    // and any other time shows the date and the clock.
    if (time.date() == today)
        return clock;
    const QString date = locale.toString(time.date(), QLocale::ShortFormat);
    if (time.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + clock;
}

QString HeaderText(const QString& name, const QDateTime& time, const QDate& today, bool timedOut)
{
    QString s = name + QLatin1Char(' ') + TimeText(time, today);
    if (timedOut)
        s += TimedOutMark;
    return s;
}

QString HeaderColor(bool grey, const QString& name, const QString& ownLogin, const QString& ownShowName)
{
    if (grey)
        return GreyHeaderColor;
    // The name must equal the own login or the non-empty show name exactly, with case counting.
    if (name == ownLogin || (!ownShowName.isEmpty() && name == ownShowName))
        return OwnHeaderColor;
    return PeerHeaderColor;
}

QString BodyColor(uint32_t color)
{
    // "No colour" and "default" paint as window text.
    const TColor c = ResolveColor(color == clNone || color == clDefault ? clWindowText : color);
    // Packs the channels as 0xRRGGBB and pads to six upper-case hex digits: r=255, g=0, b=16 gives
    // "FF0010".
    const uint32_t rgb = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
    return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

QString CssFontFamily(const QString& faceName)
{
    // Inside a CSS string only quotes, backslashes and line ends could end or
    // bend it; the attribute escaping below keeps the attribute whole.
    QString css;
    for (const QChar c : faceName) {
        // Risky characters become a CSS hex escape ended by a space: a double quote becomes "\22
        // ".
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('&') || c.unicode() == 0x7F)
            css += QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16);
        else
            css += c;
    }
    // The surrounding single quotes are attribute-escaped too, as &#39;, and the HTML parser turns
    // them back into quotes inside the style value.
    return AttributeEscaped(QLatin1Char('\'') + css + QLatin1Char('\''));
}

QString FontStyleCss(const TFontRec& font)
{
    QString s = QLatin1String("font-family:") + CssFontFamily(font.Name);
    s += QLatin1String(";color:#") + BodyColor(font.Color);
    s += QLatin1String(";font-size:") + QString::number(font.Size) + QLatin1String("pt");
    if (font.Style & fsBold)
        s += QLatin1String(";font-weight:bold");
    if (font.Style & fsItalic)
        s += QLatin1String(";font-style:italic");
    // Underline and strike-out may both be listed, separated by spaces.
    s += QLatin1String(";text-decoration:");
    if (font.Style & fsUnderline)
        s += QLatin1String(" underline ");
    if (font.Style & fsStrikeOut)
        s += QLatin1String(" line-through ");
    return s;
}

QString MessageHtml(const QString& headerColor, const QString& headerHtml, const TFontRec& font,
                    const QString& bodyHtml)
{
    QString s;
    s.reserve(bodyHtml.size() + headerHtml.size() + 256);
    // The header div comes first, in the header colour, and the body div follows, indented 16px
    // and styled from the font record.
    s += QLatin1String("<DIV style=\"padding-bottom:2px; padding-top:2px; color:");
    s += headerColor;
    s += QLatin1String("\">");
    s += headerHtml;
    s += QLatin1String("</DIV>");
    s += QLatin1String("<DIV style=\"padding-left:16px; padding-bottom:2px;");
    s += QLatin1Char(';') + FontStyleCss(font);
    s += QLatin1String("\">");
    s += bodyHtml;
    s += QLatin1String(" </DIV>");
    return s;
}

QString NoticeHtml(const QString& color, const QString& text, const QString& infoImageUrl)
{
    // The text is turned into HTML with links, and the picture URL is attribute-escaped. The
    // colour goes in as given.
    return QLatin1String("<table width=\"100%\" style=\"font-size:9pt;border:0px; padding:2px; color:") + color +
           QLatin1String("; margin-top:2px;margin-bottom:5px;\"><tr><td>") + QLatin1String("<img src=\"") +
           AttributeEscaped(infoImageUrl) + QLatin1String("\" align=\"texttop\"> ") + QLatin1String("<span>") +
           TextToHTMLWithLinks(text, false) + QLatin1String("</span>") + QLatin1String("</td></tr></table>");
}

QString FaceMenuAttribute(const QString& code)
{
    // Only a 32-digit hex code gets the handler, so the code cannot end the quoted script. Any
    // other code gets no attribute.
    return IsHexCode(code) ? QStringLiteral("oncontextmenu=\"location.href='FaceMenu_%1';return false;\"").arg(code)
                           : QString();
}

namespace {

// The chat and room windows' expansion (context menus on pictures, a
// placeholder for one still to come) or the history's (plain pictures, a
// picture that does not load for one nobody has).
enum class TExpansion { Chat, History };

QString ExpandTags(const QString& html, const TFaceLists& faces, bool showPictures, const TPictureLookup* lookup,
                   TExpansion kind)
{
    // The history shows system faces only with its pictures; a chat window always.
    const bool systemFaces = showPictures || kind == TExpansion::Chat;
    // Shortcuts as they stand in escaped text, longest first so that one
    // shortcut that starts another does not take its place.
    struct Code {
        QString Escaped;
        QString File;
    };
    std::vector<Code> codes;
    // Only the first SystemCount faces serve as shortcuts, bounded by the size of the face list.
    for (int i = 0; systemFaces && i < faces.SystemCount && i < int(faces.Faces.size()); ++i) {
        const TFace& f = faces.Faces[std::size_t(i)];
        if (!f.ShortCut.isEmpty())
            codes.push_back({TextToHTMLWithLinks(f.ShortCut, false), f.FileName});
    }
    // A stable sort keeps list order among shortcuts of equal length.
    std::stable_sort(codes.begin(), codes.end(),
                     [](const Code& a, const Code& b) { return a.Escaped.size() > b.Escaped.size(); });

    static const QString imgPrefix = QStringLiteral("[IMG:");
    const bool chat = kind == TExpansion::Chat;
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            // Markup of the escaped text (links, line breaks) is copied whole.
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            // A '<' with no closing '>' copies the rest of the text.
            const qsizetype stop = end < 0 ? html.size() : end + 1;
            out += QStringView(html).mid(i, stop - i);
            i = stop;
            continue;
        }
        // A tag is "[IMG:" plus 32 hex digits plus "]", 38 characters in all, with the closing
        // bracket at offset 37. The prefix is matched without regard to case.
        if (QStringView(html).mid(i).startsWith(imgPrefix, Qt::CaseInsensitive) && i + 38 <= html.size() &&
            html.at(i + 37) == QLatin1Char(']') && IsHexCode(html.mid(i + 5, 32))) {
            const QString code = html.mid(i + 5, 32);
            QString picture;
            // With pictures turned off, each tag becomes the text "[图片]".
            if (!showPictures) {
                picture = QStringLiteral("[图片]");
            } else {
                QString file = faces.FileOfCode(code);
                if (file.isEmpty() && lookup && lookup->FindFile)
                    file = lookup->FindFile(code);
                if (!file.isEmpty())
                    picture = chat && lookup ? QStringLiteral("<img %1 src=\"%2\" align=\"absBottom\" hspace=\"1\" >")
                                                   .arg(FaceMenuAttribute(code), FileUrl(file))
                                             : ImageTag(file);
                else if (chat && lookup && lookup->Missing)
                    picture = lookup->Missing(code, int(i) + 1);
                else if (!chat)
                    // Nobody has it any more: a picture that does not load, which says what it was.
                    picture = QStringLiteral("<img src=\"%1\" alt=\"[图片]\" align=\"absBottom\" hspace=\"1\" >").arg(code);
            }
            // An empty result, as in a chat window with no Missing handler, leaves the tag to be
            // copied on as ordinary characters.
            if (!picture.isEmpty()) {
                out += picture;
                i += 38;
                continue;
            }
        }
        bool matched = false;
        for (const Code& code : codes) {
            // Shortcuts match without regard to case, and the longest one that fits is taken.
            if (QStringView(html).mid(i).startsWith(code.Escaped, Qt::CaseInsensitive)) {
                out += ImageTag(code.File);
                i += code.Escaped.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace

QString ExpandChatPictureTags(const QString& html, const TFaceLists& faces, bool showPictures,
                              const TPictureLookup* lookup)
{
    return ExpandTags(html, faces, showPictures, lookup, TExpansion::Chat);
}

QString ExpandPictureTags(const QString& html, const TFaceLists& faces, bool showPictures,
                          const std::function<QString(const QString& code)>& findFile)
{
    // The history lookup carries only FindFile, so a picture nobody has never asks for a
    // placeholder.
    TPictureLookup lookup;
    lookup.FindFile = findFile;
    return ExpandTags(html, faces, showPictures, &lookup, TExpansion::History);
}

bool IsBrowserLink(const QString& url)
{
    // The text is trimmed first. It counts only if it parses as a URL with the http, https or
    // mailto scheme.
    const QUrl u(url.trimmed());
    if (!u.isValid())
        return false;
    const QString scheme = u.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

QString Attr(const QString& text) { return AttributeEscaped(text); }

QString FileUrl(const QString& path)
{
    // The path is encoded as a file URL and then attribute-escaped, ready to go inside double
    // quotes.
    return AttributeEscaped(QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()));
}

}  // namespace ChatHtml
