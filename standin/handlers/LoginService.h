#pragma once
// The stand-in server's side of the login road: checks the login against the
// account store, answers the requests that follow it (UDP port, teams,
// departments, groups, friends, follow lists, blacklist, web tabs), tells
// online friends when a user comes and goes, and drops an earlier session of
// the same account. For fault tests it can go silent, drop one user or drop
// everyone as a restart would.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <cstdint>
#include <vector>

class TAccountStore;
class TPacketWriter;
class TStandinServer;
class TStandinSession;

class TLoginService {
public:
    // Largest frame of a list sent in parts; the client's receive buffer
    // takes any frame, but the lists stay below this as the server always did.
    static constexpr int MaxListFrame = 16384;
    static const QString DroppedReason;  // sent with 0x0A to the earlier session

    TLoginService(TStandinServer& server, TAccountStore& store);

    QString HeadImageServerURL = QStringLiteral("http://127.0.0.1/head");
    QString FaceServerURL = QStringLiteral("http://127.0.0.1/face");
    uint16_t UdpPort = 0;

    // Fault controls.
    void SetSilent(bool silent);
    bool Silent() const;
    // Closes the connection of a logged-in user; false when not online.
    bool DropUser(const QString& login);
    // Closes every connection, as a restarted server would.
    void DropAll();

    // The live session of a login, or null.
    TStandinSession* OnlineSession(const QString& login) const;
    int OnlineCount() const { return int(fOnline.size()); }
    // An account the server answers for itself (the demo's echo): it has no
    // session, yet others see it online, since it replies at once.
    void SetAnsweredAccount(const QString& login) { fAnswered = login; }
    // The state others see of login (0 offline) and, away, its text.
    uint8_t StateOf(const QString& login, QString* leaveMessage = nullptr) const;
    // Tells the online users who have login among their friends its state (0x08).
    void SendPresence(const QString& login, uint8_t state, const QString& leaveMessage);
    // Lets the contact service fill a friend record's profile lines (head
    // image, remarks, capabilities) for the list of owner.
    std::function<void(const QString& owner, QStringList& record)> DecorateFriendRecord;
    // Frames of the last friend list sent (tests check the split).
    int LastFriendListFrames = 0;
    // Adds a listener called once a logged-in client has loaded its contacts
    // (its blacklist was answered, after the friend list); services deliver
    // what waited for the user from then on. Listeners cannot be replaced.
    void WhenContactsLoaded(std::function<void(TStandinSession& session)> listener);

private:
    void Install();
    void HandleLogin(TStandinSession& session, uint8_t result, const QString& message);
    void GoneOffline(TStandinSession* session);
    void SendTeamList(TStandinSession& session);
    void SendTeamInfo(TStandinSession& session, int32_t id);
    void SendDepartments(TStandinSession& session);
    void SendGroups(TStandinSession& session);
    void SendFriends(TStandinSession& session);
    // Sends records (each a list of lines) as a list in parts: the three
    // 2-byte heads, then the lines of the records of that part.
    int SendInParts(TStandinSession& session, uint8_t code, const QList<QStringList>& records);
    bool IsOnline(const TStandinSession& session) const;

    TStandinServer& fServer;
    TAccountStore& fStore;
    QHash<QString, QPointer<TStandinSession>> fOnline;  // by case-folded login
    QString fAnswered;
    std::vector<std::function<void(TStandinSession&)>> fContactsLoaded;
};
