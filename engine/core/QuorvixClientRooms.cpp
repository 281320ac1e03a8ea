// TQuorvixClient: rooms — entering and leaving, room chat through the server,
// the microphone queue, settings and invitations. The engine keeps no room
// list: every room information packet becomes a fresh TRoom for the window.
#include "QuorvixClient.h"

#include "engine/model/PlausibleLogin.h"
#include "engine/model/Room.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/DayTime.h"
#include "platform/TickCount.h"

namespace {

// A settings flag travels as the code of its text's first character; an empty
// text is byte 0.
uint8_t FlagByte(const QString& text) { return text.isEmpty() ? 0 : uint8_t(text.at(0).unicode()); }

TPacketWriter TwoTexts(uint8_t code, const QString& first, const char* firstName, const QString& second,
                       const char* secondName)
{
    TPacketWriter w(code, 32);
    w.WriteShortText(first, firstName);
    w.WriteShortText(second, secondName);
    return w;
}

}  // namespace

void TQuorvixClient::InstallRoomHandlers()
{
    auto on = [this](uint8_t code, void (TQuorvixClient::*process)(TPacketReader&)) { SetProcessHandler(code, process); };
    on(QxCmd::EnterRoomResult, &TQuorvixClient::ProcessComeInRoomResult);
    on(QxCmd::MemberEnteredRoom, &TQuorvixClient::ProcessMyComeInRoom);
    on(QxCmd::MemberLeftRoom, &TQuorvixClient::ProcessMyComeOutRoom);
    on(QxCmd::RoomInformation, &TQuorvixClient::ProcessRoomInfo);
    on(QxCmd::RoomMessage, &TQuorvixClient::ProcessRoomMessage);
    on(QxCmd::MicrophoneQueueTurn, &TQuorvixClient::ProcessCanRoomTaxis);
    on(QxCmd::RoomTransferPermission, &TQuorvixClient::ProcessCanRoomTransfer);
    on(QxCmd::RoomErrorCode, &TQuorvixClient::ProcessRoomErrorCode);
    on(QxCmd::MicrophoneQueueDrop, &TQuorvixClient::ProcessDropTaxis);
    on(QxCmd::RoomInvitation, &TQuorvixClient::ProcessRoomInvite);
    on(QxCmd::RoomInvitationRefused, &TQuorvixClient::ProcessRoomReject);
}

// ---- Requests (no login test: the room window drives them) ----

void TQuorvixClient::ComeInRoom(const QString& ARoomCode, const QString& APassword)
{
    SendFrame(TwoTexts(QxCmd::EnterRoom, ARoomCode, "RoomCode", APassword, "Password"));
}

void TQuorvixClient::ComeOutRoom(const QString& ARoomCode)
{
    TPacketWriter w(QxCmd::LeaveRoom, 16);
    w.WriteShortText(ARoomCode, "RoomCode");
    w.WriteByte(0, "unused");
    SendFrame(w);
}

void TQuorvixClient::SendRoomMessage(const QString& ARoomCode, const QString& AFont, const QString& AText,
                                     const QString& AToLoginName)
{
    auto message = std::make_shared<TQuorvixRoomMessage>(ARoomCode, AToLoginName, LoginName(), AFont, AText);
    message->MessageID = NewMessageID(PendingRoomMessages);
    message->SendTime = NowDays();
    // Built before the record is kept: a text that cannot fit is refused
    // without a pending record that would only fail later.
    TPacketWriter w(QxCmd::SendRoomMessage, 64);
    w.WriteShortText(message->RoomCodeNumber, "RoomCode");
    w.WriteShortText(message->ToLoginName, "ToLoginName");
    w.WriteCardinal(message->MessageID, "MessageID");
    w.WriteTime(message->SendTime, "SendTime");
    w.WriteShortText(message->Font, "Font");
    w.WriteLongText(message->Text, "Text");
    const QString key = QString::number(message->MessageID);
    PendingRoomMessages.Add(key, message);
    DoSendedRoomMessage(message);
    SendFrame(w);
    // Without a connection there is no session to echo it: it fails now.
    if (!Connected() && PendingRoomMessages.Remove(key))
        DoSendRoomMessageFailed(message);
}

void TQuorvixClient::RequestRoomTaxis() { SendFrame(TPacketWriter(QxCmd::JoinMicrophoneQueue)); }

void TQuorvixClient::SendRoomCheck() { SendFrame(TPacketWriter(QxCmd::MicrophoneQueueCheck)); }

void TQuorvixClient::DropRoomTaxis() { SendFrame(TPacketWriter(QxCmd::GiveMicrophoneBack)); }

void TQuorvixClient::ModifyRoomSetting(const QString& ARoomCode, const QString& AAffice, const QString& APublicTalk,
                                       const QString& APrivateTalk, const QString& AOpenState, const QString& ANote,
                                       const QString& AName, int32_t AMaxMemberCount, int32_t ATaxisMinutes,
                                       const QString& APassword)
{
    TPacketWriter w(QxCmd::RoomSettings, 64);
    w.WriteShortText(ARoomCode, "RoomCode");
    w.WriteShortText(AAffice, "Affice");
    w.WriteByte(FlagByte(APublicTalk), "PublicTalk");
    w.WriteByte(FlagByte(APrivateTalk), "PrivateTalk");
    w.WriteByte(FlagByte(AOpenState), "OpenState");
    w.WriteShortText(ANote, "Note");
    w.WriteShortText(AName, "Name");
    w.WriteWord(uint16_t(AMaxMemberCount), "MaxMemberCount");
    w.WriteWord(uint16_t(ATaxisMinutes), "TaxisMinutes");
    w.WriteShortText(APassword, "Password");
    SendFrame(w);
}

void TQuorvixClient::RoomInvite(const QString& ARoomCode, const QString& ALoginName)
{
    SendFrame(TwoTexts(QxCmd::RoomInvitation, ARoomCode, "RoomCode", ALoginName, "LoginName"));
}

void TQuorvixClient::RoomReject(const QString& ARoomCode, const QString& ALoginName)
{
    SendFrame(TwoTexts(QxCmd::RoomInvitationRefused, ARoomCode, "RoomCode", ALoginName, "LoginName"));
}

// ---- Pending room messages and the end of a connection ----

void TQuorvixClient::FailPendingRoomMessages()
{
    // The rooms end with the connection: what waited for its echo fails now,
    // not in a later session that never sent it.
    while (!PendingRoomMessages.IsEmpty()) {
        const auto message = PendingRoomMessages.Delete(PendingRoomMessages.Count() - 1);
        try {
            DoSendRoomMessageFailed(message);
        } catch (...) {
            // The clean-up of the connection goes on whatever the handler did.
        }
    }
}

// ---- Server commands ----

void TQuorvixClient::ProcessComeInRoomResult(TPacketReader& body) { DoComeInRoomResult(body.ReadByte()); }

void TQuorvixClient::ProcessMyComeInRoom(TPacketReader& body)
{
    const QString login = body.ReadShortText();
    DoMyComeInRoom(login, body.ReadByte());
}

void TQuorvixClient::ProcessMyComeOutRoom(TPacketReader& body)
{
    const QString login = body.ReadShortText();
    DoMyComeOutRoom(login, body.ReadByte());
}

void TQuorvixClient::ProcessRoomInfo(TPacketReader& body)
{
    auto room = std::make_shared<TRoom>();
    room->Name = body.ReadShortText();
    room->RoomCode = body.ReadShortText();
    room->Note = body.ReadShortText();
    room->Info = body.ReadShortText();
    room->Rights = body.ReadShortText();
    room->MemberList = body.ReadLongText();
    room->ManagerList = body.ReadLongText();
    room->TaxisList = body.ReadLongText();
    room->Affice = body.ReadShortText();
    DoGetRoomInfo(room);
}

void TQuorvixClient::ProcessRoomMessage(TPacketReader& body)
{
    const QString code = body.ReadShortText();
    const QString sender = body.ReadShortText();
    const QString receiver = body.ReadShortText();
    const uint32_t messageID = body.ReadCardinal();
    const double time = body.ReadTime();
    const QString font = body.ReadShortText();
    const QString text = body.ReadLongText();
    if (sender.compare(LoginName(), Qt::CaseInsensitive) == 0) {
        // The server's echo of our own message is its acknowledgement.
        PendingRoomMessages.Remove(QString::number(messageID));
        return;
    }
    if (!AcceptRecord(sender, {font, text}, "聊天室消息"))
        return;
    auto message = std::make_shared<TQuorvixRoomMessage>(code, receiver, sender, font, text);
    message->MessageID = TickCount();
    message->SendTime = time;
    DoReceivedRoomMessage(message);
}

void TQuorvixClient::ProcessCanRoomTaxis(TPacketReader& body) { DoCanRoomTaxis(body.ReadShortText()); }

void TQuorvixClient::ProcessCanRoomTransfer(TPacketReader& body)
{
    const QString login = body.ReadShortText();
    const int16_t minutes = body.ReadByte();
    const int16_t number = body.ReadByte();
    const QString address = body.ReadShortText();
    // Ports above 32767 are ports too: read unsigned.
    const int port = body.ReadWord();
    DoCanRoomTransfer(login, minutes, number, address, port);
}

void TQuorvixClient::ProcessRoomErrorCode(TPacketReader& body) { DoRoomErrorCode(body.ReadByte()); }

void TQuorvixClient::ProcessDropTaxis(TPacketReader& body) { DoDropTaxis(body.ReadShortText()); }

void TQuorvixClient::ProcessRoomInvite(TPacketReader& body)
{
    const QString code = body.ReadShortText();
    const QString login = body.ReadShortText();
    DoRoomInvite(code, login, body.ReadByte() == 1);
}

void TQuorvixClient::ProcessRoomReject(TPacketReader& body)
{
    const QString code = body.ReadShortText();
    const QString login = body.ReadShortText();
    DoRoomReject(code, login, body.ReadByte() == 1);
}
