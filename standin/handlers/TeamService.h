#pragma once
// The stand-in server's side of teams: create, information, disband, quit,
// edit, member and manager lists, search with paging, join requests under
// each validation policy and their answers, name cards, the caption push of
// temporary teams, and team messages to every online member, the sender
// included (its copy is the acknowledgement). A team holds at most 200
// members. Replaces the login service's plain answer to the information
// request with one that carries name cards and the temporary flag.
#include "standin/store/TeamStore.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class TLoginService;
class TPacketReader;
class TPacketWriter;
class TStandinServer;
class TStandinSession;

class TTeamService {
public:
    static constexpr int SearchPageSize = 10;

    TTeamService(TStandinServer& server, TAccountStore& accounts, TLoginService& login);

    TTeamStore& Store() { return fStore; }
    // 0x88 to login when online: the caption a temporary team is shown with.
    void PushCanCreateTeams(const QString& login, const QString& caption);

private:
    void Install();
    void Create(TStandinSession& s, TPacketReader& body);
    void Disband(TStandinSession& s, TPacketReader& body);
    void Quit(TStandinSession& s, TPacketReader& body);
    void Edit(TStandinSession& s, TPacketReader& body);
    void SetMembers(TStandinSession& s, TPacketReader& body);
    void SetManagers(TStandinSession& s, TPacketReader& body);
    void Search(TStandinSession& s, TPacketReader& body);
    void Join(TStandinSession& s, TPacketReader& body);
    void Answer(TStandinSession& s, TPacketReader& body);
    void SetCard(TStandinSession& s, TPacketReader& body);
    void Message(TStandinSession& s, TPacketReader& body);

    void SendInfo(TStandinSession& s, int32_t id);
    TPacketWriter MemberList(int32_t id);
    void SendJoinAnswer(const QString& applicant, int32_t id, const QString& answerer, bool accepted,
                        const QString& reason);
    // Sends to every online member of the team (the list read now).
    void SendToMembers(int32_t id, const TPacketWriter& frame);
    void SendTo(const QStringList& logins, const TPacketWriter& frame);
    bool Online(const TStandinSession& s) const;

    TStandinServer& fServer;
    TAccountStore& fAccounts;
    TLoginService& fLogin;
    TTeamStore fStore;
};
