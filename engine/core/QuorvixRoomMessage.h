#pragma once
// A message in a room, to everybody or to one member (ToLoginName).
#include <QString>
#include <cstdint>

class TQuorvixRoomMessage {
public:
    TQuorvixRoomMessage(const QString& ARoomCodeNumber, const QString& AToLoginName, const QString& AFromLoginName,
                        const QString& AFont, const QString& AText);

    QString RoomCodeNumber;
    QString ToLoginName;
    QString FromLoginName;
    QString Font;
    QString Text;
    uint32_t MessageID = 0;
    double SendTime = 0;
};
