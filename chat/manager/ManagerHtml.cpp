/*
 * Builds the message manager's preview HTML and its list texts. MessagePreview escapes the text
 * (with links when allowed), expands picture tags from the face lists or the received-faces
 * folder, and wraps the result through MessageToHTMLDiv in a DIV styled from the sender's font.
 * ChatFaceLists copies the settings' faces into the display's lists, and DateText and TimeText
 * turn stored day counts into locale texts.
 */
#include "chat/manager/ManagerHtml.h"

#include "chat/display/ChatHtml.h"
#include "chat/transfer/Pictures.h"
#include "suite/config/FacesConfig.h"
#include "suite/text/FontText.h"
#include "engine/util/GeneralHelpers.h"
#include "platform/DayTime.h"

#include <QLocale>
#include <QRegularExpression>

namespace ManagerHtml {

QString MessageToHTMLDiv(const QString& html, const QString& fontText)
{
    TFontRec font;
    StringToFont(fontText, font, true);
    QString s = QStringLiteral("<DIV style=\"") + ChatHtml::FontStyleCss(font);
    s += QLatin1String("\">");
    s += html;
    s += QLatin1String(" </DIV>");
    return s;
}

QString PlainPictureTags(const QString& text)
{
    // Tags with fewer than 32 hex digits, or any non-hex digit, do not match and stay as written;
    // "[img:" in lower case matches too.
    static const QRegularExpression tag(QStringLiteral("\\[IMG:[0-9A-Fa-f]{32}\\]"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Text without any tag is returned untouched, and the regex is not run.
    if (!text.contains(QLatin1String("[IMG:"), Qt::CaseInsensitive))
        return text;
    QString out = text;
    return out.replace(tag, QStringLiteral("[图片]"));
}

QString MessagePreview(const QString& message, const QString& fontText, bool allowUrl, const TFaceLists& faces,
                       const QString& receivedFacesFolder)
{
    const auto received = [&receivedFacesFolder](const QString& code) {
        // With no folder given, a picture that is in no list finds no file and is not looked up on
        // disk.
        return receivedFacesFolder.isEmpty() ? QString() : FindFaceFileIn(receivedFacesFolder, code);
    };
    const QString html =
        ChatHtml::ExpandPictureTags(TextToHTMLWithLinks(message, allowUrl), faces, true, received);
    return MessageToHTMLDiv(html, fontText);
}

TFaceLists ChatFaceLists(const TFacesConfig* config)
{
    TFaceLists lists;
    if (!config)
        return lists;
    for (const TFaceEntry& e : config->FaceList)
        if (e.Face)
            lists.Faces.push_back(*e.Face);
    for (const TFaceEntry& e : config->PictureList)
        if (e.Face)
            lists.Pictures.push_back(*e.Face);
    lists.SystemCount = config->DefaultFaceCount;
    return lists;
}

QString DateText(double days)
{
    return QLocale().toString(DaysToDateTime(days).date(), QLocale::ShortFormat);
}

QString TimeText(double days)
{
    // The long format without a time-zone name.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // Every 't' is removed, so "HH:mm:ss t" becomes "HH:mm:ss " and the trimming drops the
    // trailing space.
    format.remove(QLatin1Char('t'));
    return QLocale().toString(DaysToDateTime(days).time(), format.trimmed());
}

}  // namespace ManagerHtml
