#pragma once
// Plays the main window's part for rooms for one engine: it holds the room
// unit, binds the engine's room events to it as the main window binds its
// chat windows, and answers the window's questions (the user and face
// pickers answer with what the test set).
#include "chat/rooms/MeetingRooms.h"
#include "chat/rooms/MeetingRoomsForm.h"
#include "chat/rooms/RoomEvents.h"
#include "engine/core/QuorvixClient.h"
#include "engine/core/QuorvixRoomMessage.h"
#include "engine/model/QuorvixUser.h"

class TRoomMessenger : public IRoomHost {
public:
    TRoomMessenger(TQuorvixClient& client, const QString& programFolder)
        : fClient(client), fProgramFolder(programFolder), fRooms(this)
    {
        BindRoomEvents(client, fRooms);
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
    TMeetingRooms fRooms;
};
