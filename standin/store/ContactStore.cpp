/*
 * Keeps per-login contact data in the same SQLite database as a TAccountStore: profile extras,
 * remarks, pending friend requests, follows, web tabs, system messages and one advertisement row.
 * It also edits the account store's own accounts, friends, groups_ and blacklist tables. The
 * constructor creates its tables, so a store must be built on the account store before any other
 * call. Lookups bind case-folded logins, so "Alice" and "alice" reach the same rows, while columns
 * such as login or follower_login keep the spelling given, for display. Every statement goes
 * through the account store's Rows and Exec, which throw std::runtime_error on failure.
 */
#include "ContactStore.h"

#include "AccountStore.h"

namespace {

// Case folding makes every keyed lookup case-insensitive; each key column in these tables is
// written and compared through this.
QString Key(const QString& login) { return login.toCaseFolded(); }

// Index of the validation type and of the sex among the 0x2B lines.
constexpr int kExSex = 1;
// SetExProfile reads only these two lines; a list shorter than 16 lines leaves the validation type
// at "1".
constexpr int kExValidate = 15;

}  // namespace

// IF NOT EXISTS lets a file database be reopened with its rows intact. The profiles defaults (type
// 255, validate '1', sex 2) are what a row created by EnsureProfile alone reports. UNIQUE(target,
// requester) makes a repeated request replace the earlier one, and seq, as INTEGER PRIMARY KEY,
// gives insertion order. The CHECK on ads allows at most one row.
TContactStore::TContactStore(TAccountStore& accounts) : fAccounts(accounts)
{
    const char* schema[] = {
        "CREATE TABLE IF NOT EXISTS profiles (key TEXT PRIMARY KEY, hash TEXT DEFAULT '', type INTEGER DEFAULT 255,"
        " camera INTEGER DEFAULT 0, mic INTEGER DEFAULT 0, validate TEXT DEFAULT '1', sex INTEGER DEFAULT 2,"
        " secret INTEGER DEFAULT 0, version INTEGER DEFAULT 0, ex TEXT DEFAULT '')",
        "CREATE TABLE IF NOT EXISTS remarks (owner TEXT, login TEXT, text TEXT, PRIMARY KEY(owner, login))",
        "CREATE TABLE IF NOT EXISTS requests (target TEXT, requester TEXT, login TEXT, grp TEXT, message TEXT,"
        " seq INTEGER PRIMARY KEY, UNIQUE(target, requester))",
        "CREATE TABLE IF NOT EXISTS follows (follower TEXT, followed TEXT, follower_login TEXT, followed_login TEXT,"
        " seq INTEGER PRIMARY KEY, UNIQUE(follower, followed))",
        "CREATE TABLE IF NOT EXISTS webtabs (seq INTEGER PRIMARY KEY, caption TEXT, icon TEXT, method TEXT,"
        " fields TEXT, url TEXT)",
        "CREATE TABLE IF NOT EXISTS sysmsgs (seq INTEGER PRIMARY KEY, target TEXT, id INTEGER, showurl INTEGER,"
        " atonce INTEGER, mode INTEGER, x INTEGER, y INTEGER, w INTEGER, h INTEGER, delay INTEGER, autoclose INTEGER,"
        " maxshow INTEGER, title TEXT, content TEXT, url TEXT, delivered INTEGER DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS ads (one INTEGER PRIMARY KEY CHECK (one = 1), mainvis INTEGER, mainurl TEXT,"
        " mainh INTEGER, chatvis INTEGER, chaturl TEXT, chath INTEGER, searchvis INTEGER, searchurl TEXT,"
        " searchhint TEXT)",
    };
    for (const char* sql : schema)
        fAccounts.Exec(QString::fromLatin1(sql));
}

// INSERT OR IGNORE creates a row of defaults once. Each setter calls this first, because its
// UPDATE would change nothing on a missing row.
void TContactStore::EnsureProfile(const QString& login) const
{
    fAccounts.Exec(QStringLiteral("INSERT OR IGNORE INTO profiles (key) VALUES (?)"), {Key(login)});
}

// Returns nullopt only when the account is missing. An account with no profiles row gets Profile's
// own field defaults, with name and watchword taken from the account.
std::optional<TContactStore::Profile> TContactStore::FindProfile(const QString& login) const
{
    const auto account = fAccounts.FindAccount(login);
    if (!account)
        return std::nullopt;
    Profile p;
    p.Login = account->Login;
    p.DisplayName = account->DisplayName;
    p.Watchword = account->Watchword;
    p.MemberType = fAccounts.MemberType(login);
    // Rows returns the columns flattened; key is the primary key, so there is at most one row, and
    // r[0..8] are its nine columns.
    const QVariantList r = fAccounts.Rows(
        QStringLiteral("SELECT hash, type, camera, mic, validate, sex, secret, version, ex FROM profiles WHERE key = ?"),
        {Key(login)}, 9);
    if (!r.isEmpty()) {
        p.HeadImageHash = r[0].toString();
        p.HeadImageType = uint8_t(r[1].toUInt());
        p.HasCamera = r[2].toBool();
        p.HasMicrophone = r[3].toBool();
        p.ValidateType = r[4].toString();
        p.Sex = uint8_t(r[5].toUInt());
        p.Secret = uint8_t(r[6].toUInt());
        p.Version = r[7].toUInt();
        // ex holds the lines joined by '\n'; an empty column gives no lines rather than one empty
        // line.
        if (!r[8].toString().isEmpty())
            p.ExLines = r[8].toString().split(QLatin1Char('\n'));
    }
    return p;
}

void TContactStore::SetNameAndWatchword(const QString& login, const QString& name, const QString& watchword)
{
    // Writes the accounts table directly; an unknown login updates nothing, silently.
    fAccounts.Exec(QStringLiteral("UPDATE accounts SET name = ?, watchword = ? WHERE key = ?"), {name, watchword, Key(login)});
}

void TContactStore::SetHeadImage(const QString& login, const QString& hash, uint8_t type)
{
    EnsureProfile(login);
    fAccounts.Exec(QStringLiteral("UPDATE profiles SET hash = ?, type = ? WHERE key = ?"), {hash, int(type), Key(login)});
}

void TContactStore::SetCapabilities(const QString& login, bool camera, bool microphone)
{
    EnsureProfile(login);
    fAccounts.Exec(QStringLiteral("UPDATE profiles SET camera = ?, mic = ? WHERE key = ?"),
                   {int(camera), int(microphone), Key(login)});
}

void TContactStore::SetExProfile(const QString& login, uint32_t version, uint8_t secret, const QStringList& lines)
{
    EnsureProfile(login);
    bool ok = false;
    const uint sex = lines.value(kExSex).toUInt(&ok);
    fAccounts.Exec(QStringLiteral("UPDATE profiles SET version = ?, secret = ?, ex = ?, sex = ?, validate = ? WHERE key = ?"),
                   {version, int(secret), lines.join(QLatin1Char('\n')), ok && sex <= 2 ? int(sex) : 2,
                    lines.value(kExValidate, QStringLiteral("1")), Key(login)});
}

void TContactStore::SetValidateType(const QString& login, const QString& type)
{
    EnsureProfile(login);
    fAccounts.Exec(QStringLiteral("UPDATE profiles SET validate = ? WHERE key = ?"), {type, Key(login)});
}

QString TContactStore::Remark(const QString& owner, const QString& login) const
{
    const QVariantList r =
        fAccounts.Rows(QStringLiteral("SELECT text FROM remarks WHERE owner = ? AND login = ?"), {Key(owner), Key(login)}, 1);
    // An empty string means no remark has been set.
    return r.isEmpty() ? QString() : r[0].toString();
}

void TContactStore::SetRemark(const QString& owner, const QString& login, const QString& text)
{
    // OR REPLACE keeps one remark per owner and login; an empty text is stored as is.
    fAccounts.Exec(QStringLiteral("INSERT OR REPLACE INTO remarks VALUES (?,?,?)"), {Key(owner), Key(login), text});
}

// Separates "not a friend" (nullopt) from a friend in a group whose id is empty.
std::optional<QString> TContactStore::FriendGroup(const QString& owner, const QString& login) const
{
    const QVariantList r = fAccounts.Rows(QStringLiteral("SELECT grp FROM friends WHERE owner = ? AND friend = ?"),
                                          {Key(owner), Key(login)}, 1);
    if (r.isEmpty())
        return std::nullopt;
    return r[0].toString();
}

void TContactStore::AddFriend(const QString& owner, const QString& login, const QString& groupID)
{
    fAccounts.AddFriend(owner, login, groupID);
}

// Returns false without touching the table when the pair is not friends.
bool TContactStore::RemoveFriend(const QString& owner, const QString& login)
{
    if (!FriendGroup(owner, login))
        return false;
    fAccounts.Exec(QStringLiteral("DELETE FROM friends WHERE owner = ? AND friend = ?"), {Key(owner), Key(login)});
    return true;
}

bool TContactStore::MoveFriend(const QString& owner, const QString& login, const QString& groupID)
{
    if (!FriendGroup(owner, login))
        return false;
    fAccounts.Exec(QStringLiteral("UPDATE friends SET grp = ? WHERE owner = ? AND friend = ?"), {groupID, Key(owner), Key(login)});
    return true;
}

// The new id is one above the highest numeric id, at least 1. For ids "1" and "4" it gives "5",
// and with no groups it gives "1". Non-numeric ids count as 0, and deleting the top id lets it be
// issued again.
QString TContactStore::AddGroup(const QString& owner, const QString& name)
{
    int next = 1;
    for (const auto& g : fAccounts.Groups(owner))
        next = std::max(next, g.ID.toInt() + 1);
    const QString id = QString::number(next);
    fAccounts.AddGroup(owner, id, name);
    return id;
}

bool TContactStore::RenameGroup(const QString& owner, const QString& id, const QString& name)
{
    // Group ids are compared as given, not case-folded; only the owner is.
    const QVariantList r =
        fAccounts.Rows(QStringLiteral("SELECT 1 FROM groups_ WHERE owner = ? AND id = ?"), {Key(owner), id}, 1);
    if (r.isEmpty())
        return false;
    fAccounts.Exec(QStringLiteral("UPDATE groups_ SET name = ? WHERE owner = ? AND id = ?"), {name, Key(owner), id});
    return true;
}

bool TContactStore::DeleteGroup(const QString& owner, const QString& id)
{
    const QVariantList r =
        fAccounts.Rows(QStringLiteral("SELECT 1 FROM groups_ WHERE owner = ? AND id = ?"), {Key(owner), id}, 1);
    if (r.isEmpty())
        return false;
    // Friends whose group is this id keep it; this deletes only the group row.
    fAccounts.Exec(QStringLiteral("DELETE FROM groups_ WHERE owner = ? AND id = ?"), {Key(owner), id});
    return true;
}

bool TContactStore::IsBlocked(const QString& owner, const QString& login) const
{
    // Compares in C++ against the owner's list, case-insensitively.
    for (const QString& b : fAccounts.Blacklist(owner))
        if (b.compare(login, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TContactStore::Block(const QString& owner, const QString& login)
{
    // Checking first keeps one blacklist entry per login, whatever its case.
    if (!IsBlocked(owner, login))
        fAccounts.AddToBlacklist(owner, login);
}

bool TContactStore::Unblock(const QString& owner, const QString& login)
{
    bool found = false;
    for (const QString& b : fAccounts.Blacklist(owner))
        if (b.compare(login, Qt::CaseInsensitive) == 0) {
            // Deletes by the spelling the list returned, so each case variant that matches is
            // removed and counted.
            fAccounts.Exec(QStringLiteral("DELETE FROM blacklist WHERE owner = ? AND login = ?"), {Key(owner), b});
            found = true;
        }
    return found;
}

void TContactStore::AddRequest(const QString& target, const Request& r)
{
    // target and requester are folded for uniqueness, and login keeps the requester's spelling for
    // what Requests and TakeRequest return.
    fAccounts.Exec(QStringLiteral("INSERT OR REPLACE INTO requests (target, requester, login, grp, message) VALUES (?,?,?,?,?)"),
                   {Key(target), Key(r.Requester), r.Requester, r.GroupID, r.Message});
}

// Reads and then deletes, so a request is handed out once; a second call returns nullopt.
std::optional<TContactStore::Request> TContactStore::TakeRequest(const QString& target, const QString& requester)
{
    const QVariantList r = fAccounts.Rows(
        QStringLiteral("SELECT login, grp, message FROM requests WHERE target = ? AND requester = ?"),
        {Key(target), Key(requester)}, 3);
    if (r.isEmpty())
        return std::nullopt;
    fAccounts.Exec(QStringLiteral("DELETE FROM requests WHERE target = ? AND requester = ?"), {Key(target), Key(requester)});
    return Request{r[0].toString(), r[1].toString(), r[2].toString()};
}

std::vector<TContactStore::Request> TContactStore::Requests(const QString& target) const
{
    const QVariantList r = fAccounts.Rows(
        QStringLiteral("SELECT login, grp, message FROM requests WHERE target = ? ORDER BY seq"), {Key(target)}, 3);
    std::vector<Request> out;
    // Three columns per row; the i + 2 bound steps over whole rows only.
    for (qsizetype i = 0; i + 2 < r.size(); i += 3)
        out.push_back({r[i].toString(), r[i + 1].toString(), r[i + 2].toString()});
    return out;
}

// Loads every account and filters in C++, in folded-login order. Accounts with no profiles row
// count as sex 2 through COALESCE, so a sex filter of 0 or 1 drops them, and sex 2 means any.
std::vector<TContactStore::Hit> TContactStore::Search(uint8_t type, const QString& key, bool partial, uint8_t sex) const
{
    const QVariantList r = fAccounts.Rows(
        QStringLiteral("SELECT a.login, a.name, a.watchword, COALESCE(p.sex, 2) FROM accounts a"
                       " LEFT JOIN profiles p ON p.key = a.key ORDER BY a.key"),
        {}, 4);
    std::vector<Hit> out;
    const QString wanted = key.trimmed();
    for (qsizetype i = 0; i + 3 < r.size(); i += 4) {
        Hit h{r[i].toString(), r[i + 1].toString(), r[i + 2].toString(), uint8_t(r[i + 3].toUInt())};
        if (sex != 2 && h.Sex != sex)
            continue;
        // Type 1 matches the login and type 2 the display name; any other type keeps every account
        // that passed the sex filter. With partial set, the key " ali " trims to "ali" and matches
        // "Alice".
        if (type == 1 || type == 2) {
            const QString& field = type == 1 ? h.Login : h.DisplayName;
            const bool match = partial ? field.contains(wanted, Qt::CaseInsensitive)
                                       : field.compare(wanted, Qt::CaseInsensitive) == 0;
            if (!match)
                continue;
        }
        out.push_back(h);
    }
    return out;
}

void TContactStore::Follow(const QString& follower, const QString& login)
{
    // OR IGNORE keeps the first follow and its seq, so repeating a follow does not reorder
    // Followers.
    fAccounts.Exec(QStringLiteral("INSERT OR IGNORE INTO follows (follower, followed, follower_login, followed_login)"
                                  " VALUES (?,?,?,?)"),
                   {Key(follower), Key(login), follower, login});
}

bool TContactStore::Unfollow(const QString& follower, const QString& login)
{
    // Checked before the delete so the caller learns whether anything was removed.
    const QVariantList r = fAccounts.Rows(QStringLiteral("SELECT 1 FROM follows WHERE follower = ? AND followed = ?"),
                                          {Key(follower), Key(login)}, 1);
    fAccounts.Exec(QStringLiteral("DELETE FROM follows WHERE follower = ? AND followed = ?"), {Key(follower), Key(login)});
    return !r.isEmpty();
}

QStringList TContactStore::Followers(const QString& login) const
{
    QStringList out;
    // Returns the follower spellings stored at follow time, oldest first.
    for (const QVariant& v : fAccounts.Rows(
             QStringLiteral("SELECT follower_login FROM follows WHERE followed = ? ORDER BY seq"), {Key(login)}, 1))
        out << v.toString();
    return out;
}

QStringList TContactStore::Followed(const QString& follower) const
{
    QStringList out;
    // Returns the followed spellings stored at follow time, oldest first.
    for (const QVariant& v : fAccounts.Rows(
             QStringLiteral("SELECT followed_login FROM follows WHERE follower = ? ORDER BY seq"), {Key(follower)}, 1))
        out << v.toString();
    return out;
}

void TContactStore::AddWebTab(const WebTab& t)
{
    // The server seeds its tabs at every start into the store it keeps: a tab
    // it already offers is not offered twice.
    fAccounts.Exec(QStringLiteral("INSERT INTO webtabs (caption, icon, method, fields, url) SELECT ?,?,?,?,? "
                                  "WHERE NOT EXISTS (SELECT 1 FROM webtabs WHERE caption IS ? AND icon IS ? AND "
                                  "method IS ? AND fields IS ? AND url IS ?)"),
                   {t.Caption, t.IconFileName, t.Method, t.PostFields, t.URL, t.Caption, t.IconFileName, t.Method,
                    t.PostFields, t.URL});
}

std::vector<TContactStore::WebTab> TContactStore::WebTabs() const
{
    const QVariantList r =
        fAccounts.Rows(QStringLiteral("SELECT caption, icon, method, fields, url FROM webtabs ORDER BY seq"), {}, 5);
    std::vector<WebTab> out;
    for (qsizetype i = 0; i + 4 < r.size(); i += 5)
        out.push_back({r[i].toString(), r[i + 1].toString(), r[i + 2].toString(), r[i + 3].toString(), r[i + 4].toString()});
    return out;
}

void TContactStore::AddSystemMessage(const QString& target, const SystemMessage& m)
{
    // An empty target is bound as the literal empty string, which TakeSystemMessages reads as a
    // message for every login.
    fAccounts.Exec(QStringLiteral("INSERT INTO sysmsgs (target, id, showurl, atonce, mode, x, y, w, h, delay, autoclose,"
                                  " maxshow, title, content, url) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {target.isEmpty() ? QStringLiteral("") : Key(target), m.MessageID, int(m.ShowUrl), int(m.ShowAtOnce), int(m.DisplayMode), int(m.Left),
                    int(m.Top), int(m.Width), int(m.Height), int(m.Delay), int(m.AutoClose), int(m.MaxShowCount),
                    m.Title, m.Content, m.Url});
}

// Messages for everyone are never marked, so they come back on every call; targeted ones come back
// once. Stored integers are narrowed to the struct's 8- and 16-bit fields.
std::vector<TContactStore::SystemMessage> TContactStore::TakeSystemMessages(const QString& login)
{
    const QVariantList r = fAccounts.Rows(
        QStringLiteral("SELECT id, showurl, atonce, mode, x, y, w, h, delay, autoclose, maxshow, title, content, url"
                       " FROM sysmsgs WHERE target = '' OR (target = ? AND delivered = 0) ORDER BY seq"),
        {Key(login)}, 14);
    std::vector<SystemMessage> out;
    for (qsizetype i = 0; i + 13 < r.size(); i += 14) {
        SystemMessage m;
        m.MessageID = r[i].toInt();
        m.ShowUrl = uint8_t(r[i + 1].toUInt());
        m.ShowAtOnce = r[i + 2].toBool();
        m.DisplayMode = uint8_t(r[i + 3].toUInt());
        m.Left = int16_t(r[i + 4].toInt());
        m.Top = int16_t(r[i + 5].toInt());
        m.Width = int16_t(r[i + 6].toInt());
        m.Height = int16_t(r[i + 7].toInt());
        m.Delay = int16_t(r[i + 8].toInt());
        m.AutoClose = int16_t(r[i + 9].toInt());
        m.MaxShowCount = uint8_t(r[i + 10].toUInt());
        m.Title = r[i + 11].toString();
        m.Content = r[i + 12].toString();
        m.Url = r[i + 13].toString();
        out.push_back(m);
    }
    // Marked only after reading, and only rows with this login as target.
    fAccounts.Exec(QStringLiteral("UPDATE sysmsgs SET delivered = 1 WHERE target = ?"), {Key(login)});
    return out;
}

void TContactStore::RebaseAddresses(const QString& from, const QString& to)
{
    // An empty base would match every address, and an equal one changes nothing, so both return
    // here.
    if (from.isEmpty() || from == to)
        return;
    // Only a leading base is replaced: a later occurrence is part of the text.
    const auto rebase = [&](const QString& table, const QString& column) {
        fAccounts.Exec(QStringLiteral("UPDATE %1 SET %2 = ? || substr(%2, ?) WHERE substr(%2, 1, ?) = ?")
                           .arg(table, column),
                       {to, int(from.size()) + 1, int(from.size()), from});
    };
    rebase(QStringLiteral("sysmsgs"), QStringLiteral("url"));
    rebase(QStringLiteral("webtabs"), QStringLiteral("url"));
    for (const char* column : {"mainurl", "chaturl", "searchurl"})
        rebase(QStringLiteral("ads"), QLatin1String(column));
}

void TContactStore::SetAdvertisement(const Advertisement& a)
{
    // The fixed key 1 makes this replace the single advertisement row.
    fAccounts.Exec(QStringLiteral("INSERT OR REPLACE INTO ads VALUES (1,?,?,?,?,?,?,?,?,?)"),
                   {int(a.MainVisible), a.MainUrl, int(a.MainHeight), int(a.ChatVisible), a.ChatUrl,
                    int(a.ChatHeight), int(a.SearchVisible), a.SearchUrl, a.SearchHint});
}

std::optional<TContactStore::Advertisement> TContactStore::FindAdvertisement() const
{
    const QVariantList r = fAccounts.Rows(
        QStringLiteral("SELECT mainvis, mainurl, mainh, chatvis, chaturl, chath, searchvis, searchurl, searchhint FROM ads"),
        {}, 9);
    // nullopt until SetAdvertisement has run once.
    if (r.isEmpty())
        return std::nullopt;
    return Advertisement{r[0].toBool(), r[1].toString(), int16_t(r[2].toInt()), r[3].toBool(), r[4].toString(),
                         int16_t(r[5].toInt()), r[6].toBool(), r[7].toString(), r[8].toString()};
}

bool TContactStore::ChangePassword(const QString& login, const QString& oldDigest, const QString& newPassword)
{
    const auto account = fAccounts.FindAccount(login);
    // Stored digests are lower-case hex, so the comparison ignores case. An unknown login or a
    // wrong old digest returns false and changes nothing.
    if (!account || account->PasswordDigest.compare(oldDigest, Qt::CaseInsensitive) != 0)
        return false;
    fAccounts.Exec(QStringLiteral("UPDATE accounts SET digest = ? WHERE key = ?"),
                   {TAccountStore::PasswordDigest(newPassword), Key(login)});
    return true;
}
