/*
 * Parses the member and queue texts of a room record, classifies control messages and checks typed
 * settings. All of them read numbers through one range-checked integer reader, so a bad field
 * drops its group or line instead of giving a clamped value.
 */
#include "chat/rooms/RoomRules.h"
#include "engine/model/PlausibleLogin.h"

namespace RoomRules {

namespace {

bool ParseInt(const QString& text, int lo, int hi, int* value)
{
    bool ok = false;
    // Reading the value as 64-bit before the range check makes a huge number fail instead of
    // wrapping into the int range.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    *value = int(v);
    return true;
}


}  // namespace

std::vector<TMemberLine> ParseMembers(const QString& memberText)
{
    std::vector<TMemberLine> out;
    if (memberText.isEmpty())
        return out;
    const QStringList lines = memberText.split(QLatin1Char('\n'));
    // Only whole groups of three are read: with four lines, the loop stops after the first group.
    for (qsizetype i = 0; i + 2 < lines.size(); i += 3) {
        TMemberLine m;
        m.Login = lines.at(i).trimmed();
        m.Name = lines.at(i + 1);
        if (m.Login.isEmpty() || !ParseInt(lines.at(i + 2), 0, 65535, &m.Port))
            continue;
        out.push_back(m);
    }
    return out;
}

int ValidSlot(int slot) { return slot >= 1 && slot <= SlotCount ? slot : 0; }

std::vector<TQueueLine> ParseQueue(const QString& queueText)
{
    std::vector<TQueueLine> out;
    for (const QString& line : queueText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char(','));
        TQueueLine q;
        if (parts.size() != 3)
            continue;
        q.Login = parts.at(0).trimmed();
        int slot = 0;
        if (q.Login.isEmpty() || !ParseInt(parts.at(1), 0, 24 * 3600 * 365, &q.Seconds) ||
            !ParseInt(parts.at(2), -1000000, 1000000, &slot))
            continue;
        q.Slot = ValidSlot(slot);
        // A line with a bad slot becomes a waiting one, so its seconds are cleared: "bob,90,7"
        // gives slot 0 and seconds 0.
        if (q.Slot == 0)
            q.Seconds = 0;
        out.push_back(q);
    }
    return out;
}

QString CountdownText(int s)
{
    // 3725 gives 01:02:05, and 90061 (25 hours) wraps to 01:01:01.
    const int hh = (s / 3600) % 24;
    const int mm = ((s - hh * 3600) / 60) % 60;
    const int ss = (s - hh * 3600 - mm * 60) % 60;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(hh) + QLatin1Char(':') + two(mm) + QLatin1Char(':') + two(ss);
}

QString RemoveLine(const QString& text, const QString& login)
{
    // Wrapping the text in newlines lets the first and last lines match the same pattern.
    // "a\nb\nc" without b becomes "a\nc".
    QString wrapped = QLatin1Char('\n') + text + QLatin1Char('\n');
    wrapped.replace(QLatin1Char('\n') + login + QLatin1Char('\n'), QStringLiteral("\n"));
    if (wrapped.startsWith(QLatin1Char('\n')))
        wrapped.remove(0, 1);
    if (wrapped.endsWith(QLatin1Char('\n')))
        wrapped.chop(1);
    return wrapped;
}

QStringList ControlParts(const QString& text) { return text.split(QLatin1Char(',')); }

TControl ClassifyReceived(const QString& text, const QString& sender, const QString& messageRoom,
                          const QString& windowRoom, const QStringList& managers)
{
    TControl c;
    const QStringList parts = ControlParts(text);
    // Messages for another room, or any message while the window has no room, stay plain text.
    if (windowRoom.isEmpty() || !SameLogin(messageRoom, windowRoom))
        return c;
    const bool owner = SameLogin(sender, windowRoom);
    // split always returns at least one part, so front() is defined. A "[RemoveUser]" with no
    // login stays None.
    if (parts.front() == RemoveRoom) {
        if (owner)
            c.Kind = EControl::RemoveRoom;
    } else if (parts.front() == RemoveUser && parts.size() >= 2) {
        if (owner || managers.contains(sender, Qt::CaseInsensitive)) {
            c.Kind = EControl::RemoveUser;
            c.Login = parts.at(1).trimmed();
        }
    }
    return c;
}

bool ParseSettingNumber(const QString& text, int* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    // Only the digits 0-9 pass, so "007" reads as 7 while "+5" or "1e3" fail.
    for (const QChar ch : t)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return ParseInt(t, 0, 65535, value);
}

}  // namespace RoomRules
