/*
 * Builds the teams page's texts and works out its create limit and popup entries from team records
 * alone, with no widgets involved. Temporary teams get fixed wording in place of their caption.
 */
#include "TeamRules.h"

#include "engine/model/QuorvixTeam.h"

#include <QStringList>

namespace TeamRules {

QString MemberCountText(const TQuorvixTeam& team)
{
    int count = 0;
    // E.g. "a\n\nb\n" splits into four lines, two of them non-blank, giving "2个成员".
    for (const QString& line : team.Members.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            ++count;
    return QString::number(count) + QStringLiteral("个成员");
}

QString TeamDisplayName(const TQuorvixTeam& team)
{
    return team.Temporary ? QStringLiteral("多人对话") : team.Caption;
}

QString TeamWatchword(const TQuorvixTeam& team)
{
    return team.Temporary ? QString() : team.Intro;
}

QString JoinedText(const TQuorvixTeam& team, const QString& creatorName)
{
    if (team.Temporary)
        return creatorName + QStringLiteral(" 将您添加进了 监时多人会话");
    return creatorName + QStringLiteral(" 将您添加进了群: ") + team.Caption;
}

QString DisbandedText(const TQuorvixTeam& team, const QString& name)
{
    if (team.Temporary)
        return name + QStringLiteral(" 解散了 多人对话");
    return name + QStringLiteral(" 解散了群: ") + team.Caption;
}

QString QuittedText(const TQuorvixTeam& team)
{
    if (team.Temporary)
        return QStringLiteral("您 退出了 多人对话");
    return QStringLiteral("您 退出了群: ") + team.Caption;
}

QString JoinRequestNotice(const QString& login, const TQuorvixTeam& team)
{
    // The two-argument arg fills %1 and %2 together; the second call then fills %3 with the team
    // id.
    return QStringLiteral("%1 请求加入群 %2<%3>。").arg(login, team.Caption).arg(team.TeamID);
}

QString JoinAcceptedNotice(const QString& login, int teamId)
{
    return login + QStringLiteral(" 接受了您加入群 ") + QString::number(teamId) + QStringLiteral(" 的请求");
}

QString JoinRefusedNotice(const QString& login, int teamId)
{
    return login + QStringLiteral(" 拒绝您加入群 ") + QString::number(teamId);
}

QString JoinRefusedAlert(const QString& login, int teamId, const QString& reason)
{
    return JoinRefusedNotice(login, teamId) + QStringLiteral("\r\n理由：")
           + (reason.isEmpty() ? QStringLiteral("无") : reason);
}

QString ApplyNameCard(const QString& records, const QString& login, const QString& card)
{
    // Wrapping the records in newlines lets the first and last records match the same "\nlogin\n"
    // and "\nlogin@" patterns; the added newlines are removed at the end. Matching is
    // case-sensitive, and only the first match changes.
    QString d = QLatin1Char('\n') + records + QLatin1Char('\n');
    const QString bare = QLatin1Char('\n') + login + QLatin1Char('\n');
    const QString carded = QLatin1Char('\n') + login + QLatin1Char('@');
    int p = d.indexOf(bare);
    if (p >= 0) {
        d = d.left(p + 1) + login + QLatin1Char('@') + card + QLatin1Char('\n') + d.mid(p + bare.size());
    } else if ((p = d.indexOf(carded)) >= 0) {
        const int lineEnd = d.indexOf(QLatin1Char('\n'), p + carded.size());
        d = d.left(p + 1) + login + QLatin1Char('@') + card + d.mid(lineEnd);
    } else {
        return records;
    }
    if (d.startsWith(QLatin1Char('\n')))
        d.remove(0, 1);
    if (d.endsWith(QLatin1Char('\n')))
        d.chop(1);
    return d;
}

int OwnedTeamCount(const std::vector<std::shared_ptr<TQuorvixTeam>>& teams, const QString& login)
{
    int count = 0;
    for (const auto& team : teams)
        if (team && !team->Temporary && team->Creator.compare(login, Qt::CaseInsensitive) == 0)
            ++count;
    return count;
}

int AllowedTeamCount(const QString& memberType)
{
    bool ok = false;
    const int type = memberType.trimmed().toInt(&ok);
    // E.g. "2" allows 3; "", "x" and "-1" each allow 1.
    return (ok && type >= 0 ? type : 0) + 1;
}

QString CreateLimitText(int count)
{
    return QStringLiteral("对不起，您目前只有创建") + QString::number(count) + QStringLiteral("个群的权限！");
}

TTeamPopup PopupFor(int selected, const TQuorvixTeam* team, const QString& ownLogin)
{
    TTeamPopup p;
    // Quit or disband applies to a multi-selection. The single-team entries and captions are
    // filled only for exactly one selected team.
    p.QuitOrDisbandSelected = selected > 1;
    if (selected != 1 || !team)
        return p;
    p.Single = true;
    // The creator may disband but not quit; any other member may quit but not disband.
    const bool creator = team->Creator.compare(ownLogin, Qt::CaseInsensitive) == 0;
    p.Disband = creator;
    p.Quit = !creator;
    p.InformationCaption = creator ? QStringLiteral("修改群详细资料(&D)...") : QStringLiteral("查看群详细资料(&D)...");
    p.BlockCaption = team->BlockMessages ? QStringLiteral("取消屏蔽群消息") : QStringLiteral("屏蔽群消息");
    return p;
}

}  // namespace TeamRules
