/*
 * Keeps team membership as newline-joined text and edits it by string search. Each test wraps both
 * the text and the login in newlines, so only whole lines match, without regard to case: "ann" is
 * not found inside "joanna". MemberRecords holds the server's lines, and RebuildMembers derives
 * Members from it by cutting each line at '@'.
 */
#include "engine/model/QuorvixTeam.h"

#include <QStringList>

namespace {
const QString NL = QStringLiteral("\n");

bool InLines(const QString& lines, const QString& login)
{
    return (NL + lines + NL).contains(NL + login + NL, Qt::CaseInsensitive);
}
}  // namespace

bool TQuorvixTeam::IsMember(const QString& login) const { return InLines(Members, login); }

bool TQuorvixTeam::IsManager(const QString& login) const { return InLines(Managers, login); }

int TQuorvixTeam::MemberCount() const
{
    int count = 0;
    for (const QString& line : Members.split(NL))
        if (!line.trimmed().isEmpty())
            ++count;
    return count;
}

void TQuorvixTeam::RemoveMember(const QString& login)
{
    QString text = NL + Members + NL;
    // Each whole-line occurrence collapses to a single break, so duplicate lines go too. The
    // padding breaks are then trimmed.
    text.replace(NL + login + NL, NL, Qt::CaseInsensitive);
    if (text.endsWith(NL))
        text.chop(1);
    if (text.startsWith(NL))
        text.remove(0, 1);
    Members = text;
}

void TQuorvixTeam::RebuildMembers()
{
    MemberRecords = Members;
    QStringList logins;
    for (const QString& line : MemberRecords.split(NL)) {
        if (line.trimmed().isEmpty())
            continue;
        const int at = line.indexOf(QLatin1Char('@'));
        // A record "bob@Sales" yields "bob", and a line without '@' is taken as the login itself.
        logins << (at < 0 ? line : line.left(at));
    }
    Members = logins.join(NL);
}

void TQuorvixTeam::AddMemberRecord(const QString& record)
{
    if (MemberRecords.endsWith(NL))
        MemberRecords.chop(1);
    MemberRecords += NL + record;
}

void TQuorvixTeam::RemoveMemberRecord(const QString& loginName)
{
    QString text = MemberRecords;
    if (!text.startsWith(NL))
        text.prepend(NL);
    if (!text.endsWith(NL))
        text.append(NL);

    int pos = text.indexOf(NL + loginName + NL, 0, Qt::CaseInsensitive);
    // For an exact "login" line, this removes the break before it plus the login and leaves the
    // following break in place.
    int length = 1 + loginName.length();  // the line and the break before it
    if (pos < 0) {
        pos = text.indexOf(NL + loginName + QLatin1Char('@'), 0, Qt::CaseInsensitive);
        if (pos < 0)
            return;  // no record of that login: nothing changes
        // The padding guarantees a later break, so the span runs from the break before "login@" up
        // to, but not including, the next break: "\nbob@card" gives 9.
        length = text.indexOf(NL, pos + 1) - pos;
    }
    text.remove(pos, length);
    if (text.endsWith(NL))
        text.chop(1);
    if (text.startsWith(NL))
        text.remove(0, 1);
    MemberRecords = text;
}

QString TQuorvixTeam::GetMemberRemark(const QString& loginName) const
{
    const QString text = NL + MemberRecords + NL;
    const QString needle = NL + loginName + QLatin1Char('@');
    const int pos = text.indexOf(needle, 0, Qt::CaseInsensitive);
    if (pos < 0)
        return QString();
    const int start = pos + needle.length();
    // The remark is the text after the first "login@" up to the end of that line. The added
    // trailing break means the end is always found.
    return text.mid(start, text.indexOf(NL, start) - start);
}
