/*
 * Extends the teams kept by the account store. The core record and the member rows come from
 * TAccountStore, while four tables created here hold the temporary flag, the joining rule, each
 * member's card and pending join requests. They are keyed by team id and, for members, by the
 * case-folded login. Members are stored with both their key, used for lookups, and their account
 * spelling, used for display. Create comes before the per-team calls, and Disband clears every
 * table that carries the team id.
 */
#include "TeamStore.h"
#include "standin/store/LoginKey.h"

namespace {

// Logins in order without blanks and without repeats (any letter case).
QStringList Distinct(const QStringList& logins)
{
    // Trimming comes first and the first spelling seen wins, so " Bob", "bob" and "" give just
    // "Bob".
    QStringList out;
    QStringList seen;
    for (const QString& raw : logins) {
        const QString login = raw.trimmed();
        if (login.isEmpty() || seen.contains(LoginKey(login)))
            continue;
        seen << LoginKey(login);
        out << login;
    }
    return out;
}

}  // namespace

TTeamStore::TTeamStore(TAccountStore& accounts) : fAccounts(accounts)
{
    // Each statement is IF NOT EXISTS, so building the store again on the same database keeps its
    // rows.
    const char* schema[] = {
        "CREATE TABLE IF NOT EXISTS team_flags (team INTEGER PRIMARY KEY, temporary INTEGER)",
        "CREATE TABLE IF NOT EXISTS team_rules (team INTEGER PRIMARY KEY, need_manager INTEGER)",
        "CREATE TABLE IF NOT EXISTS team_cards (team INTEGER, member TEXT, card TEXT, PRIMARY KEY(team, member))",
        "CREATE TABLE IF NOT EXISTS team_requests (team INTEGER, member TEXT, message TEXT,"
        " PRIMARY KEY(team, member))",
    };
    for (const char* sql : schema)
        fAccounts.Exec(QString::fromLatin1(sql));
}

// A login without an account keeps the caller's spelling.
QString TTeamStore::Spelling(const QString& login) const
{
    const auto account = fAccounts.FindAccount(login);
    return account ? account->Login : login;
}

int32_t TTeamStore::Create(const QString& caption, uint8_t validate, bool temporary, const QString& callBoard,
                           const QString& intro, const QString& creator, const QStringList& members)
{
    // MAX over an empty table still returns one row holding NULL, hence the isNull test. Otherwise
    // the new id is one past the highest, but never below FirstTeamID.
    const QVariantList r = fAccounts.Rows(QStringLiteral("SELECT MAX(id) FROM teams"), {}, 1);
    const int32_t id = r.isEmpty() || r[0].isNull() ? FirstTeamID : std::max(FirstTeamID, r[0].toInt() + 1);
    TAccountStore::Team t;
    t.ID = id;
    t.Caption = caption;
    t.Creator = Spelling(creator);
    t.CallBoard = callBoard;
    t.Intro = intro;
    t.Validate = validate;
    // The creator starts as the only manager and, put ahead of the members, becomes the first
    // member; Distinct drops any repeat of the creator among the members.
    t.Managers = {t.Creator};
    for (const QString& m : Distinct(QStringList{creator} + members))
        t.Members << Spelling(m);
    fAccounts.AddTeam(t);
    // INSERT OR REPLACE keeps one flag row per team.
    fAccounts.Exec(QStringLiteral("INSERT OR REPLACE INTO team_flags VALUES (?,?)"), {id, int(temporary)});
    return id;
}

std::optional<TTeamStore::TeamInfo> TTeamStore::Find(int32_t id) const
{
    const auto team = fAccounts.FindTeam(id);
    if (!team)
        return std::nullopt;
    TeamInfo info;
    // Copies the base Team part into info; the extras below come from this store's tables.
    static_cast<TAccountStore::Team&>(info) = *team;
    const QVariantList flag = fAccounts.Rows(QStringLiteral("SELECT temporary FROM team_flags WHERE team = ?"), {id}, 1);
    // Only a stored 1 counts, and a missing row reads as false; the need_manager rule below works
    // the same way.
    info.Temporary = !flag.isEmpty() && flag[0].toInt() == 1;
    const QVariantList rule =
        fAccounts.Rows(QStringLiteral("SELECT need_manager FROM team_rules WHERE team = ?"), {id}, 1);
    info.MembersNeedManager = !rule.isEmpty() && rule[0].toInt() == 1;
    const QVariantList cards =
        fAccounts.Rows(QStringLiteral("SELECT member, card FROM team_cards WHERE team = ?"), {id}, 2);
    // Each member record is the spelling, plus "@" and the card when one is set: Bob with card
    // "Sales" gives "Bob@Sales". Cards are matched by case-folded key, and an empty card adds
    // nothing.
    for (const QString& m : info.Members) {
        QString record = m;
        for (qsizetype i = 0; i < cards.size(); i += 2)
            if (cards[i].toString() == LoginKey(m) && !cards[i + 1].toString().isEmpty())
                record += QLatin1Char('@') + cards[i + 1].toString();
        info.MemberRecords << record;
    }
    return info;
}

void TTeamStore::Disband(int32_t id)
{
    fAccounts.Exec(QStringLiteral("DELETE FROM teams WHERE id = ?"), {id});
    // team_members is in the list although the account store owns it, so no member rows outlive
    // the team.
    for (const char* table : {"team_flags", "team_rules", "team_members", "team_cards", "team_requests"})
        fAccounts.Exec(QStringLiteral("DELETE FROM %1 WHERE team = ?").arg(QLatin1String(table)), {id});
}

void TTeamStore::SetMembersNeedManager(int32_t id, bool value)
{
    fAccounts.Exec(QStringLiteral("INSERT OR REPLACE INTO team_rules VALUES (?,?)"), {id, int(value)});
}

void TTeamStore::UpdateInfo(int32_t id, const QString& caption, uint8_t validate, const QString& callBoard,
                            const QString& intro)
{
    // Members, managers and creator are left as they are.
    fAccounts.Exec(QStringLiteral("UPDATE teams SET caption = ?, validate = ?, callboard = ?, intro = ? WHERE id = ?"),
                   {caption, int(validate), callBoard, intro, id});
}

bool TTeamStore::IsMember(int32_t id, const QString& login) const
{
    // Membership is read from team_members by case-folded key, not from the Members list.
    return !fAccounts
                .Rows(QStringLiteral("SELECT 1 FROM team_members WHERE team = ? AND member = ?"), {id, LoginKey(login)}, 1)
                .isEmpty();
}

bool TTeamStore::IsManager(int32_t id, const QString& login) const
{
    const auto team = fAccounts.FindTeam(id);
    if (!team)
        return false;
    // Managers are stored by spelling, so both sides are case-folded before comparing.
    for (const QString& m : team->Managers)
        if (LoginKey(m) == LoginKey(login))
            return true;
    return false;
}

int TTeamStore::MemberCount(int32_t id) const
{
    const QVariantList r = fAccounts.Rows(QStringLiteral("SELECT COUNT(*) FROM team_members WHERE team = ?"), {id}, 1);
    return r.isEmpty() ? 0 : r[0].toInt();
}

bool TTeamStore::AddMember(int32_t id, const QString& login)
{
    // Refuses a repeat and a full team: once the team has MaxMembers members, the count check
    // fails and nothing is inserted.
    if (IsMember(id, login) || MemberCount(id) >= MaxMembers)
        return false;
    // The member column holds the key for lookups; the login column keeps the account's spelling.
    fAccounts.Exec(QStringLiteral("INSERT INTO team_members (team, member, login) VALUES (?,?,?)"),
                   {id, LoginKey(login), Spelling(login)});
    return true;
}

void TTeamStore::RemoveMember(int32_t id, const QString& login)
{
    fAccounts.Exec(QStringLiteral("DELETE FROM team_members WHERE team = ? AND member = ?"), {id, LoginKey(login)});
    // The card and any pending request go with the membership.
    fAccounts.Exec(QStringLiteral("DELETE FROM team_cards WHERE team = ? AND member = ?"), {id, LoginKey(login)});
    fAccounts.Exec(QStringLiteral("DELETE FROM team_requests WHERE team = ? AND member = ?"), {id, LoginKey(login)});
    if (const auto team = fAccounts.FindTeam(id)) {
        QStringList managers = team->Managers;
        // The manager list is rewritten without the login, ignoring case; if the team is missing
        // there is nothing to rewrite.
        managers.removeIf([&](const QString& m) { return LoginKey(m) == LoginKey(login); });
        SetManagers(id, managers);
    }
}

void TTeamStore::SetMembers(int32_t id, const QStringList& logins)
{
    // The new list replaces the old one whole: all member rows of the team are deleted and the
    // distinct logins inserted between BeginBatch and EndBatch.
    const QStringList members = Distinct(logins);
    QStringList keys;
    for (const QString& m : members)
        keys << LoginKey(m);
    fAccounts.BeginBatch();
    fAccounts.Exec(QStringLiteral("DELETE FROM team_members WHERE team = ?"), {id});
    for (const QString& m : members)
        fAccounts.Exec(QStringLiteral("INSERT INTO team_members (team, member, login) VALUES (?,?,?)"),
                       {id, LoginKey(m), Spelling(m)});
    fAccounts.EndBatch();
    // Cards of logins no longer in the list are dropped afterwards. Cards are stored by key, so
    // they are compared with the keys built above.
    const QVariantList cards = fAccounts.Rows(QStringLiteral("SELECT member FROM team_cards WHERE team = ?"), {id}, 1);
    for (const QVariant& c : cards)
        if (!keys.contains(c.toString()))
            fAccounts.Exec(QStringLiteral("DELETE FROM team_cards WHERE team = ? AND member = ?"), {id, c});
}

void TTeamStore::SetManagers(int32_t id, const QStringList& logins)
{
    QStringList managers;
    for (const QString& m : Distinct(logins))
        managers << Spelling(m);
    // Managers are stored as one text of spellings joined by newlines, deduplicated by Distinct
    // first.
    fAccounts.Exec(QStringLiteral("UPDATE teams SET managers = ? WHERE id = ?"), {managers.join(QLatin1Char('\n')), id});
}

void TTeamStore::SetCard(int32_t id, const QString& login, const QString& card)
{
    // The (team, member) primary key makes a new card replace the old one; an empty card is stored
    // but ignored by Find.
    fAccounts.Exec(QStringLiteral("INSERT OR REPLACE INTO team_cards VALUES (?,?,?)"), {id, LoginKey(login), card});
}

void TTeamStore::AddRequest(int32_t id, const QString& login, const QString& message)
{
    // Replacing keeps one request per login and team, holding the latest message.
    fAccounts.Exec(QStringLiteral("INSERT OR REPLACE INTO team_requests VALUES (?,?,?)"), {id, LoginKey(login), message});
}

bool TTeamStore::TakeRequest(int32_t id, const QString& login)
{
    // Reports whether a request was waiting and removes it, so a second call for the same login
    // gives false.
    const bool waiting = !fAccounts
                              .Rows(QStringLiteral("SELECT 1 FROM team_requests WHERE team = ? AND member = ?"),
                                    {id, LoginKey(login)}, 1)
                              .isEmpty();
    if (waiting)
        fAccounts.Exec(QStringLiteral("DELETE FROM team_requests WHERE team = ? AND member = ?"), {id, LoginKey(login)});
    return waiting;
}

std::vector<TAccountStore::Team> TTeamStore::Search(uint8_t type, const QString& keyword, bool partial) const
{
    // Temporary teams are left out; through COALESCE, a team with no flag row counts as permanent.
    const QVariantList r = fAccounts.Rows(
        QStringLiteral("SELECT t.id FROM teams t LEFT JOIN team_flags f ON f.team = t.id"
                       " WHERE COALESCE(f.temporary, 0) = 0 ORDER BY t.id"),
        {}, 1);
    const QString key = keyword.trimmed();
    std::vector<TAccountStore::Team> out;
    for (const QVariant& v : r) {
        const auto team = fAccounts.FindTeam(v.toInt());
        if (!team)
            continue;
        QString field;
        // type picks the field: 0 the id as decimal text, 1 caption, 2 intro, 3 creator. Any other
        // type returns at the first team with nothing found.
        switch (type) {
        case 0: field = QString::number(team->ID); break;
        case 1: field = team->Caption; break;
        case 2: field = team->Intro; break;
        case 3: field = team->Creator; break;
        default: return out;
        }
        // Matching ignores case: a partial "dev" hits caption "DevTeam", while an exact search
        // needs the whole field. A blank keyword finds nothing.
        const bool hit = partial ? field.contains(key, Qt::CaseInsensitive)
                                 : field.compare(key, Qt::CaseInsensitive) == 0;
        if (hit && !key.isEmpty())
            out.push_back(*team);
    }
    return out;
}
