#pragma once
// Plays the main window's part for rooms for one engine: it holds the room
// unit, hands it every room event and answers the window's questions (the
// user and face pickers answer with what the test set).
#include "chat/rooms/MeetingRooms.h"
#include "chat/rooms/MeetingRoomsForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/core/QuorvixRoomMessage.h"
#include "engine/model/QuorvixUser.h"

class TRoomMessenger : public IRoomHost {
public:
    TRoomMessenger(TQuorvixClient& client, const QString& programFolder)
        : fClient(client), fProgramFolder(programFolder), fRooms(this)
    {
        client.OnGetRoomInfo = [this](QObject*, const std::shared_ptr<TRoom>& r) {
            ++RoomRecords;
            fRooms.GetRoomInfo(r);
        };
        client.OnMyComeInRoom = [this](QObject*, const QString& l, int16_t m) { fRooms.MyComeInRoom(l, m != 0); };
        client.OnMyComeOutRoom = [this](QObject*, const QString& l, int16_t m) { fRooms.MyComeOutRoom(l, m != 0); };
        client.OnReceivedRoomMessage = [this](QObject*, const auto& m) { fRooms.ReceivedRoomMessage(*m); };
        client.OnSendedRoomMessage = [this](QObject*, const auto& m) { fRooms.SendedRoomMessage(*m); };
        client.OnSendRoomMessageFailed = [this](QObject*, const auto& m) { fRooms.SendRoomMessageFailed(*m); };
        client.OnRoomReject = [this](QObject*, const QString&, const QString& l, bool) { fRooms.RoomReject(l); };
        client.OnCanRoomTaxis = [this](QObject*, const QString& l) { fRooms.CanRoomTaxis(l); };
        client.OnCanRoomTransfer = [this](QObject*, const QString& l, int16_t t, int16_t n, const QString& a, int p) {
            fRooms.CanRoomTransfer(l, t, n, a, p);
        };
        client.OnDropTaxis = [this](QObject*, const QString& l) { fRooms.DropTaxis(l); };
        client.OnRoomErrorCode = [this](QObject*, int16_t e) { fRooms.RoomErrorCode(e); };
        client.OnRoomInvite = [this](QObject*, const QString& code, const QString& l, bool p) { fRooms.RoomInvite(code, l, p); };
        client.OnUserInformationReady = [this](QObject*, const std::shared_ptr<TQuorvixUser>& u) {
            if (u)
                fRooms.UserInformationReady(*u);
        };
        fFontText = QStringLiteral("\"宋体\", 9, [], [clBlack]");
    }

    TMeetingRoomsForm* Window() const { return fRooms.MeetingRoomsWindow(); }
    TMeetingRooms& Rooms() { return fRooms; }

    TQuorvixClient* Client() override { return &fClient; }
    QString ProgramFolder() override { return fProgramFolder; }
    QString SkinName() override { return QStringLiteral("qxMainForm"); }
    TColor UIColor() override { return 0xC08040; }
    TFaceLists& Faces() override { return fFaces; }
    QString MessageFont() override { return fFontText; }
    void SetMessageFont(const QString& fontText) override { fFontText = fontText; }
    QString FriendShowName(const QString& login) override
    {
        const auto u = fClient.FindUser(login);
        return u ? u->GetShowName() : QString();
    }
    void ChooseUsers(QWidget*, const std::function<void(const QStringList&)>& done) override { done(Chosen); }
    void ChooseFace(QWidget*, const std::function<void(int)>& done) override { done(ChosenFace); }
    void OpenTalkingForm(const QString& login) override { Talks << login; }
    QDate Today() override { return QDate::currentDate(); }

    TQuorvixClient& fClient;
    QString fProgramFolder;
    QString fFontText;
    TFaceLists fFaces;
    QStringList Chosen;
    int ChosenFace = -1;
    QStringList Talks;
    int RoomRecords = 0;
    TMeetingRooms fRooms;
};
