#pragma once
// One room information packet: a fresh record handed to the room window,
// which keeps it as its current room. The engine keeps no list of rooms.
#include <QString>
#include <QStringList>
#include <cstdint>

class TRoom {
public:
    QString RoomCode;     // a user's own login is the code of that user's own room
    QString Name;
    QString Note;
    QString Affice;       // announcement
    QString Info;
    QString Rights;       // "1,2,3,4,5" is full rights
    QString MemberList;   // three lines per member: login, display name, voice port
    QString ManagerList;  // one login per line
    QString TaxisList;    // microphone queue: "login,number,type" per line
    // Filled by the settings dialog before ModifyRoomSetting, never by the engine.
    QString PublicTalk;
    QString PrivateTalk;
    QString OpenState;
    std::int32_t MaxMemberCount = 0;
    std::int32_t TaxisMinutes = 0;
    QString Password;

    bool HasFullRights() const { return Rights == QStringLiteral("1,2,3,4,5"); }

    // Voice-port bookkeeping of MemberList (login, display name, port per member).
    QStringList MemberLogins() const;
    // The member's voice port on the room's relay; 0 when the member has none
    // or is not in the room.
    int VoicePortOf(const QString& login) const;
};
