/*
 * Builds a room message, with the recipient taken before the sender, unlike the one-to-one
 * message; MessageID and SendTime stay zero.
 */
#include "QuorvixRoomMessage.h"

TQuorvixRoomMessage::TQuorvixRoomMessage(const QString& ARoomCodeNumber, const QString& AToLoginName,
                                         const QString& AFromLoginName, const QString& AFont, const QString& AText)
    : RoomCodeNumber(ARoomCodeNumber), ToLoginName(AToLoginName), FromLoginName(AFromLoginName), Font(AFont),
      Text(AText)
{
}
