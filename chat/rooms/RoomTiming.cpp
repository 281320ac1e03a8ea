/*
 * Hands out the one room timing, made on the first call.
 */
#include "chat/rooms/RoomTiming.h"

TRoomTiming& RoomTiming()
{
    static TRoomTiming timing;
    return timing;
}
