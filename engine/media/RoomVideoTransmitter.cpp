/*
 * Keeps a process-wide registry of video transmitters by login and a guarded pointer to the room
 * window. Create takes any old transmitter out of the registry, stops its sender thread, and
 * returns a fresh object that is never registered.
 */
#include "engine/media/RoomVideoTransmitter.h"

#include "engine/model/KeyedList.h"
#include "platform/MainThread.h"

#include <QObject>
#include <QPointer>

namespace {

TKeyedList<TRoomVideoTransmitter>& Registry()
{
    static TKeyedList<TRoomVideoTransmitter> registry;
    return registry;
}

QPointer<QObject>& RoomsForm()
{
    // QPointer reads null once the window is destroyed, so MeetingRoomsForm never returns a
    // dangling object.
    static QPointer<QObject> form;
    return form;
}

constexpr int kStopRounds = 101;
constexpr int kStopRoundMs = 250;

}  // namespace

void TRoomVideoTransmitter::SetMeetingRoomsForm(QObject* AForm) { RoomsForm() = AForm; }

QObject* TRoomVideoTransmitter::MeetingRoomsForm() { return RoomsForm().data(); }

std::unique_ptr<TRoomVideoTransmitter> TRoomVideoTransmitter::Create(const QString& ALoginName)
{
    // The removed transmitter is freed when old goes out of scope, after its thread was stopped.
    if (const auto old = Registry().Remove(ALoginName))
        StopSendThread(old.get());
    return std::make_unique<TRoomVideoTransmitter>();
}

void TRoomVideoTransmitter::StopSendThread(TRoomVideoTransmitter* ATransmitter)
{
    if (!ATransmitter || !ATransmitter->SendThread)
        return;
    QThread* thread = ATransmitter->SendThread.get();
    // Interruption covers a thread that polls for it, and quit covers one running an event loop.
    thread->requestInterruption();
    thread->quit();
    for (int round = 0; round < kStopRounds && !thread->isFinished(); ++round)
        WaitUntil([thread] { return thread->isFinished(); }, kStopRoundMs);
}

int TRoomVideoTransmitter::RegisteredCount() { return Registry().Count(); }
