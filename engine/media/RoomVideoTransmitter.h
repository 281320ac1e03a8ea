#pragma once
// What the room window calls for room video. Rooms carry no video: nothing
// registers a transmitter, so these calls only release and stop what would
// be there. The registry maps a member's login (any letter case) to its
// transmitter.
#include <QString>
#include <QThread>
#include <memory>

class QObject;

class TRoomVideoTransmitter {
public:
    // The room window hands itself over when it is created; nothing is called on it.
    static void SetMeetingRoomsForm(QObject* AForm);
    static QObject* MeetingRoomsForm();

    // Releases the video of a member: frees the transmitter registered for the
    // login. The object returned is not registered and carries no video.
    static std::unique_ptr<TRoomVideoTransmitter> Create(const QString& ALoginName);

    // Asks the transmitter's sender thread to end and waits for it, processing
    // events, up to 101 rounds of 250 ms. Returns at once for null or without a thread.
    static void StopSendThread(TRoomVideoTransmitter* ATransmitter);

    static int RegisteredCount();

    // The sender thread, when one runs (never, while rooms send no video).
    std::unique_ptr<QThread> SendThread;
};
