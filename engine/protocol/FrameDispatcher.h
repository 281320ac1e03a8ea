#pragma once
// Cuts a received byte stream into frames and hands each body to the handler
// of its command. Faults stay local where the frame format allows it:
//  - an unknown code skips only that frame (its length is in the header);
//  - a handler's exception (a short body included) is reported and the
//    frames behind it are still dispatched;
//  - a length field below 3 cannot be stepped over: the stream is out of step,
//    so the dispatcher stops, drops its bytes and reports a protocol error
//    whose reason the owner uses to end the connection.
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

class TFrameDispatcher {
public:
    using THandler = std::function<void(TPacketReader& body)>;

    // incoming: the direction of the frames this side receives (Down on a
    // client, Up on the server); codes not listed for it are unknown.
    explicit TFrameDispatcher(TCommandDirection incoming);

    void SetHandler(uint8_t code, THandler handler);
    bool HasHandler(uint8_t code) const { return bool(fHandlers[code]); }

    // Called for every complete frame before its handler (tracing).
    std::function<void(uint8_t code, const char* body, int size)> OnFrame;
    // A frame with a code unknown in this direction was skipped.
    std::function<void(uint8_t code, int length)> OnUnknownCommand;
    // A handler threw; message carries the prefix "处理TCP数据时出错：".
    std::function<void(uint8_t code, const QString& message)> OnHandlerError;
    // The stream broke the frame format; the dispatcher is now Failed().
    std::function<void(const QString& reason)> OnProtocolError;

    // Appends received bytes and dispatches every complete frame. Returns the
    // number of frames consumed in this call.
    int Feed(const char* data, int size);
    int Feed(const QByteArray& bytes) { return Feed(bytes.constData(), int(bytes.size())); }

    // Bytes held back: the start of an incomplete frame.
    int Buffered() const { return int(fBuffer.size()); }
    bool Failed() const { return fFailed; }
    QString FailReason() const { return fFailReason; }
    // Forgets buffered bytes and a failure (a new connection). Safe to call
    // from inside a handler: dispatching of the old stream stops.
    void Reset();

private:
    // Dispatches the complete frames at the start of data; used: bytes taken.
    int Dispatch(const char* data, size_t size, size_t& used);
    void Fail(const QString& reason);

    TCommandDirection fIncoming;
    std::array<THandler, 256> fHandlers;
    std::vector<char> fBuffer;
    bool fDispatching = false;
    bool fFailed = false;
    QString fFailReason;
    unsigned fGeneration = 0;
};
