/*
 * Reads MemberList as consecutive three-line groups of login, display name and voice port. It
 * drops one trailing empty line and any incomplete last group.
 */
#include "engine/model/Room.h"

namespace {

constexpr int kLinesPerMember = 3;

// The member lines, cut into whole members: a trailing partial member is not one.
QStringList MemberLines(const QString& memberList)
{
    QStringList lines = memberList.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // 7 lines keep 6, which is two members; this is also what keeps lines[i + 2] in range below.
    lines.resize(lines.size() - lines.size() % kLinesPerMember);
    return lines;
}

}  // namespace

QStringList TRoom::MemberLogins() const
{
    const QStringList lines = MemberLines(MemberList);
    QStringList logins;
    for (qsizetype i = 0; i < lines.size(); i += kLinesPerMember)
        logins << lines[i];
    return logins;
}

int TRoom::VoicePortOf(const QString& login) const
{
    const QStringList lines = MemberLines(MemberList);
    for (qsizetype i = 0; i < lines.size(); i += kLinesPerMember) {
        if (lines[i].compare(login, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const uint port = lines[i + 2].trimmed().toUInt(&ok);
        // Text that does not parse, or a value over 65535, counts as no port, just like an absent
        // member.
        return ok && port <= 65535 ? int(port) : 0;
    }
    return 0;
}
