#pragma once
// The stand-in server's rooms, kept in memory: a user's own login is the code
// of that user's own room, which entering creates (locked when the owner gives
// a password). Entering (0xB0 with EnterResult, 0xB3 to the entrant, 0xB1 to
// the others), leaving (0xB2), room chat to all or to one with the sender's
// echo, the microphone queue (0xB5, 0xB6 with a free speaker slot 1..6, the
// relay address and the granted member's voice port, 0xB9), its keep-alive,
// the control texts "[RemoveRoom]" and "[RemoveUser],login" (read by their
// first part before ","), settings and invitations (0xB8 code 3 for an
// unknown login). 0xB3 goes only in answer to entering: a window rebuilds
// itself on it, which would silence the speakers. A user is in one room at
// a time.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TAccountStore;
class TLoginService;
class TPacketReader;
class TPacketWriter;
class TStandinServer;
class TStandinSession;
class TVoiceHubs;

class TRoomService {
public:
    // The 0xB0 result byte.
    enum EnterResult : uint8_t { EnterOK = 0, EnterWrongPassword = 1, EnterNoRoom = 2, EnterFull = 3, EnterClosed = 4 };
    // The 0xB8 codes.
    enum ErrorCode : uint8_t { ErrorNotQueued = 1, ErrorWaitRelay = 2, ErrorNoSuchLogin = 3 };

    TRoomService(TStandinServer& server, TAccountStore& accounts, TLoginService& login);
    ~TRoomService();

    // Where granted speakers send their voice: the relay's address and the
    // range of its ports, all below 32768. Each granted port has a voice hub
    // listening on it before it is handed out.
    QString RelayAddress = QStringLiteral("127.0.0.1");
    uint16_t FirstVoicePort = 20000;
    uint16_t LastVoicePort = 32767;
    // A queue entry without a keep-alive for this long is dropped; a speaker's
    // turn lasts the room's minutes of MinuteMs each.
    int QueueTimeoutMs = 30000;
    int MinuteMs = 60000;
    // Members who may speak at once (each in a slot of its own, at most 6).
    int MaxSpeakers = 3;
    void SetSweepInterval(int ms);

    // Test views.
    bool HasRoom(const QString& code) const;
    QStringList Members(const QString& code) const;
    // The first speaker, and every speaker in the order granted.
    QString Speaker(const QString& code) const;
    QStringList Speakers(const QString& code) const;
    TVoiceHubs& VoiceHubs() { return *fVoiceHubs; }
    // Requests seen: keep-alives (0xD4), microphones given back (0xD8) and
    // the logins that asked to leave (0xD1).
    int KeepAlives = 0;
    int GiveBacks = 0;
    QStringList LeaveRequests;

    // Test hooks. Rewrites the member and queue texts of every 0xB3 sent.
    std::function<void(QString& members, QString& queue)> InfoHook;
    // Grants the member of the room the microphone in that slot (1..6), with
    // a voice port of its own; false when the member or the slot is taken.
    bool GrantSlot(const QString& code, const QString& login, int slot);
    // Sends a 0xB6 as given to every member of the room, and a 0xB8.
    void SendRawGrant(const QString& code, const QString& login, int minutes, int slot, uint16_t port);
    void SendErrorCode(const QString& login, uint8_t code) { SendError(login, code); }

private:
    struct Member {
        QString Login;
        QString Name;
        uint16_t VoicePort = 0;
    };
    struct QueueEntry {
        QString Login;
        int Slot = 0;          // 0 while waiting
        qint64 LastCheck = 0;  // waiting: the last keep-alive
        qint64 Since = 0;      // speaking: when granted
    };
    struct Room {
        QString Code;
        QString Owner;
        QString Name, Note, Info, Affice, Password;
        char PublicTalk = '1', PrivateTalk = '1', OpenState = '1';
        int MaxMembers = 100;
        int TaxisMinutes = 5;
        QStringList Managers;
        std::vector<Member> Members;
        std::vector<QueueEntry> Queue;  // speakers and waiters, in arrival order
    };

    void Install();
    void Enter(TStandinSession& s, TPacketReader& body);
    void Leave(TStandinSession& s, TPacketReader& body);
    void Chat(TStandinSession& s, TPacketReader& body);
    void JoinQueue(TStandinSession& s);
    void CheckQueue(TStandinSession& s);
    void DropQueue(TStandinSession& s);
    void Settings(TStandinSession& s, TPacketReader& body);
    void Invite(TStandinSession& s, TPacketReader& body);
    void Reject(TStandinSession& s, TPacketReader& body);

    Room* Find(const QString& code);
    Room* RoomOf(const QString& login);
    Member* MemberOf(Room& room, const QString& login);
    bool IsManager(const Room& room, const QString& login) const;
    void RemoveMember(Room& room, const QString& login, bool tellOthers);
    void CloseRoom(const QString& code);
    // Drops login from the queue or ends its turn; the next in line may get the microphone.
    bool DropFromQueue(Room& room, const QString& login);
    void GrantNext(Room& room);
    bool Grant(Room& room, QueueEntry& entry, int slot);
    static int SpeakerCount(const Room& room);
    uint16_t OpenVoicePort();
    void CloseVoicePort(uint16_t port);
    void SendInfo(Room& room, const QString& login);
    void SendToAll(const Room& room, const TPacketWriter& frame);
    void SendTo(const QString& login, const TPacketWriter& frame);
    void SendError(const QString& login, uint8_t code);
    void Watch(TStandinSession& s);
    void Sweep();
    bool Online(const TStandinSession& s) const;

    TStandinServer& fServer;
    TAccountStore& fAccounts;
    TLoginService& fLogin;
    std::map<QString, Room> fRooms;    // by case-folded code; references stay valid
    QHash<QString, QString> fRoomOf;   // case-folded login -> case-folded code
    QTimer fSweep;
    std::unique_ptr<TVoiceHubs> fVoiceHubs;
};
