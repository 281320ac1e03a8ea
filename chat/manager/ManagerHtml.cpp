#include "chat/manager/ManagerHtml.h"

#include "chat/display/ChatHtml.h"
#include "suite/text/FontText.h"
#include "engine/util/GeneralHelpers.h"
#include "platform/DayTime.h"
#include "chat/manager/FaceRows.h"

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
    static const QRegularExpression tag(QStringLiteral("\\[IMG:[0-9A-Fa-f]{32}\\]"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (!text.contains(QLatin1String("[IMG:"), Qt::CaseInsensitive))
        return text;
    QString out = text;
    return out.replace(tag, QStringLiteral("[图片]"));
}

QString MessagePreview(const QString& message, const QString& fontText, bool allowUrl, const TFaceLists& faces)
{
    const QString html = ChatHtml::ExpandChatPictureTags(TextToHTMLWithLinks(message, allowUrl), faces, true);
    return MessageToHTMLDiv(html, fontText);
}

TFaceLists ChatFaceLists(const TFacesConfig* config)
{
    const TFaceRows rows = FaceRowsOf(config);
    TFaceLists lists;
    for (const TFaceRow& r : rows.Faces)
        lists.Faces.push_back({r.FileName, r.ShortCut, r.Name, r.MD5Code});
    for (const TFaceRow& r : rows.Pictures)
        lists.Pictures.push_back({r.FileName, r.ShortCut, r.Name, r.MD5Code});
    lists.SystemCount = rows.SystemCount;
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
    format.remove(QLatin1Char('t'));
    return QLocale().toString(DaysToDateTime(days).time(), format.trimmed());
}

}  // namespace ManagerHtml
