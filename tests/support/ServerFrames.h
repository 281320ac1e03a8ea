#pragma once
// Frames as the server writes them, for tests and fuzz seeds that put
// damaged bytes into one field.
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketWriter.h"

#include <QByteArray>
#include <QString>

namespace qxtest {

// A chat message relayed from `from` (the text as raw code page 936 bytes).
inline TPacketWriter ChatMessageFrame(const QString& from, const QByteArray& text, uint32_t id, double time)
{
    TPacketWriter w(QxCmd::ChatMessage);
    w.WriteShortText(from, "sender").WriteShortText(from, "claim").WriteCardinal(id).WriteTime(time);
    w.WriteShortText(QString(), "font").WriteLongBytes(text, "text");
    return w;
}

// The user information of a login (the display name as raw bytes).
inline TPacketWriter UserInformationFrame(const QString& login, const QByteArray& name)
{
    TPacketWriter w(QxCmd::UserInformation);
    w.WriteShortText(login, "login").WriteShortBytes(name, "name").WriteShortText(QString(), "watchword");
    w.WriteShortText(QString(), "remark").WriteShortText(QString(), "hash").WriteByte(0).WriteFlag(false).WriteFlag(false);
    return w;
}

}  // namespace qxtest
