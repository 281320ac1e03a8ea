#pragma once
// The stand-in server's side of the contacts and account services: presence
// and profile changes fanned out to the users who list the contact, user and
// extended information, remarks, search with paging, friend requests with
// the three validation types, removal, blacklist, groups, follow lists, web
// tabs, registration, password change, and the operator content (system
// messages, advertisement settings, procedure results) pushed when a session
// starts. Everything it learns goes to the SQLite stores.
#include "standin/store/ContactStore.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class TAccountStore;
class TLoginService;
class TPacketReader;
class TPacketWriter;
class TStandinHttpServer;
class TStandinServer;
class TStandinSession;

class TContactService {
public:
    static constexpr int SearchPageSize = 10;
    static const QString RefusedByAll;      // the reason sent for validation type "2"
    static const QString NameTaken;         // registration of a login that exists
    static const QString WrongCode;         // registration with a wrong code
    static const QString Registered;        // registration done
    static const QString BadLogin;          // registration of a login no account may have

    // http: where head images are served from (may be null: no head images);
    // the login service's head-image address is pointed at it.
    TContactService(TStandinServer& server, TLoginService& login, TAccountStore& accounts, TContactStore& store,
                    TStandinHttpServer* http = nullptr);

    // A new head image for login, as an upload would bring it: the file goes
    // to the web folder and the users who list login are told (0x16). type:
    // 0 JPG, 1 GIF, 2 BMP.
    QString SetHeadImage(const QString& login, const QByteArray& picture, uint8_t type = 0);
    // Stores a system message for target (empty: everyone) and sends it to
    // whoever it is for that is online now.
    void PushSystemMessage(const QString& target, const TContactStore::SystemMessage& message);
    // Stores the advertisement settings and sends them to every online user.
    void PushAdvertisement(const TContactStore::Advertisement& ad);
    // Sends a database procedure result to an online user; false when offline.
    bool SendProcedureResult(const QString& login, const QString& name, const QString& argIn, const QString& argOut);
    // Fixed registration code of the next registrations (tests); empty: random.
    QString RegistrationCode;

    // Folder of the head images below the web folder.
    static QString HeadImagePath(const QString& login, const QString& hash);

private:
    void Install();
    bool IsOnline(const TStandinSession& session) const;
    // Sends frame to the online users who list login, and to login itself when asked.
    void SendToWatchers(const QString& login, const TPacketWriter& frame, bool includeSelf);
    void SendToUser(const QString& login, const TPacketWriter& frame);
    TPacketWriter UserInformation(const QString& viewer, const TContactStore::Profile& p) const;
    TPacketWriter FriendAdded(const QString& owner, const QString& login, const QString& group) const;
    void AddFriendAndTell(const QString& owner, const QString& login, const QString& group);
    void HandleAddFriend(TStandinSession& session, TPacketReader& body);
    void HandleAnswer(TStandinSession& session, TPacketReader& body);
    void HandleSearch(TStandinSession& session, TPacketReader& body);
    void SendSessionStart(TStandinSession& session);
    static TPacketWriter SystemMessageFrame(const TContactStore::SystemMessage& m);
    static TPacketWriter AdvertisementFrame(const TContactStore::Advertisement& a);
    static TPacketWriter Answer(const QString& login, bool accepted, const QString& message);

    TStandinServer& fServer;
    TLoginService& fLogin;
    TAccountStore& fAccounts;
    TContactStore& fStore;
    TStandinHttpServer* fHttp;
};
