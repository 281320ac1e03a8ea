/*
 * Works out how the user's own presence is shown: the tray picture, the mark on the head picture,
 * the state text on the name line and which state action is checked. It also shortens the name and
 * signature lines by calling ShortenStep again and again, measuring each try with a width function
 * the caller passes in. The functions share no state, and each result depends only on its
 * arguments.
 */
#include "shell/presence/PresenceRules.h"

#include "engine/model/ContactNames.h"
#include "engine/model/QuorvixLoginState.h"
#include "platform/AnsiText.h"

int TrayImageIndex(std::uint8_t state, const QString& statusText)
{
    // Picture 4 is used only when the state is away and the status text is exactly BusyText; any
    // other away text falls through to the state's own index.
    if (state == stLeave && statusText == BusyText)
        return 4;
    // States above stHidden have no picture of their own, so they show the offline one.
    return state <= stHidden ? int(state) : int(stOffline);
}

TPresenceMark PresenceMark(std::uint8_t state, const QString& statusText)
{
    if (state == stHidden)
        return TPresenceMark::Hidden;
    if (state == stLeave && statusText == LeaveText)
        return TPresenceMark::Leave;
    if (state == stLeave && statusText == BusyText)
        return TPresenceMark::Busy;
    return TPresenceMark::None;
}

QString PresenceStateText(std::uint8_t state, const QString& statusText)
{
    return state == stLeave ? statusText : StateName(state);
}

QString CheckedStateAction(bool hasOwnRecord, std::uint8_t state, const QString& statusText,
                           const QList<QPair<QString, QString>>& awayCaptions)
{
    if (!hasOwnRecord)
        return QStringLiteral("actOffline");
    if (state == stOnline)
        return QStringLiteral("actOnline");
    if (state == stHidden)
        return QStringLiteral("actHidden");
    if (state != stLeave)
        return QString();
    // An empty status text matches the first away caption, since every byte array starts with an
    // empty one.
    const QByteArray text = ToAnsi(statusText);
    for (const auto& [name, caption] : awayCaptions)
        if (ToAnsi(caption).startsWith(text))
            return name;
    return QStringLiteral("actOtherState");
}

QString ShortenStep(const QString& text)
{
    // Example: "Hello..." loses its "..." and then the "o", giving "Hell..."; "Hello" also gives
    // "Hell...". So a text already ending in "..." loses exactly one real character per step.
    QString s = text;
    if (s.endsWith(QLatin1String("...")))
        s.chop(3);
    s.chop(1);
    return s + QStringLiteral("...");
}

TShortenedLine ShortenNameLine(const QString& name, const QString& stateText, int maxWidth, const TTextWidth& width)
{
    TShortenedLine r{name + QStringLiteral(" [") + stateText + QLatin1Char(']'), name, stateText, false};
    // Each pass shortens only one part. Example: the name "abcdef" becomes "abcde...", then
    // "abcd...", and so on down to "..." (3 characters). Only after that is the state text
    // shortened. The loop therefore always ends, at the latest at "... [...]".
    while (width(r.Line) > maxWidth) {
        if (r.Name.size() >= 4)
            r.Name = ShortenStep(r.Name);
        else if (r.StateText.size() >= 4)
            r.StateText = ShortenStep(r.StateText);
        else
            break;
        r.Line = r.Name + QStringLiteral(" [") + r.StateText + QLatin1Char(']');
        r.Shortened = true;
    }
    return r;
}

QString ShortenToWidth(const QString& text, int maxWidth, const TTextWidth& width, bool* shortened)
{
    QString s = text;
    bool any = false;
    // The same floor applies here, so the loop stops at "..." at the latest, even if that still
    // does not fit.
    while (width(s) > maxWidth && s.size() >= 4) {
        s = ShortenStep(s);
        any = true;
    }
    // shortened may be null when the caller does not need to know.
    if (shortened)
        *shortened = any;
    return s;
}
