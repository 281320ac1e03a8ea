#include "FrameDispatcher.h"

#include "engine/protocol/PacketWriter.h"

#include <cstring>
#include <exception>

TFrameDispatcher::TFrameDispatcher(TCommandDirection incoming) : fIncoming(incoming) {}

void TFrameDispatcher::SetHandler(uint8_t code, THandler handler) { fHandlers[code] = std::move(handler); }

void TFrameDispatcher::Reset()
{
    fBuffer.clear();
    fFailed = false;
    fFailReason.clear();
    ++fGeneration;
}

void TFrameDispatcher::Fail(const QString& reason)
{
    fFailed = true;
    fFailReason = reason;
    fBuffer.clear();
    if (OnProtocolError)
        OnProtocolError(reason);
}

int TFrameDispatcher::Feed(const char* data, int size)
{
    if (fFailed || size <= 0)
        return 0;
    if (fDispatching) {
        // Fed from inside a handler: the bytes queue behind the ones being
        // dispatched and the running Feed takes them in order.
        fBuffer.insert(fBuffer.end(), data, data + size);
        return 0;
    }
    fDispatching = true;
    struct Guard {
        bool& Flag;
        ~Guard() { Flag = false; }
    } guard{fDispatching};

    int frames = 0;
    unsigned generation = fGeneration;
    size_t used = 0;
    if (fBuffer.empty()) {
        // Nothing held back: cut the frames straight from the new bytes and
        // keep only an incomplete tail.
        frames += Dispatch(data, size_t(size), used);
        if (!fFailed && generation == fGeneration)
            fBuffer.insert(fBuffer.begin(), data + used, data + size);
    } else {
        fBuffer.insert(fBuffer.end(), data, data + size);
    }
    // Whatever is held back (a finished frame, bytes fed from a handler).
    while (!fFailed && fBuffer.size() >= size_t(TPacketWriter::HeaderLength)) {
        generation = fGeneration;
        std::vector<char> pending;
        pending.swap(fBuffer);
        const int done = Dispatch(pending.data(), pending.size(), used);
        frames += done;
        if (fFailed)
            break;
        if (generation == fGeneration)
            fBuffer.insert(fBuffer.begin(), pending.begin() + std::ptrdiff_t(used), pending.end());
        if (done == 0 && generation == fGeneration)
            break;  // an incomplete frame waits for more bytes
    }
    return frames;
}

int TFrameDispatcher::Dispatch(const char* data, size_t size, size_t& used)
{
    const unsigned generation = fGeneration;
    int frames = 0;
    used = 0;
    while (!fFailed && size - used >= size_t(TPacketWriter::HeaderLength)) {
        const char* p = data + used;
        const uint8_t code = uint8_t(p[0]);
        const int length = int16_t(uint16_t(uint8_t(p[1])) | uint16_t(uint8_t(p[2])) << 8);
        if (length < TPacketWriter::HeaderLength) {
            Fail(QStringLiteral("处理TCP数据时出错：命令 0x%1 的帧长度 %2 无效（至少为 3），连接已失步")
                     .arg(code, 2, 16, QLatin1Char('0'))
                     .arg(length));
            break;
        }
        if (size_t(length) > size - used)
            break;  // incomplete: wait for more bytes
        // The body gets its own exactly sized copy, so a handler cannot see
        // the next frame.
        const int bodySize = length - TPacketWriter::HeaderLength;
        const std::vector<char> body(p + TPacketWriter::HeaderLength, p + length);
        used += size_t(length);
        ++frames;
        if (OnFrame)
            OnFrame(code, body.data(), bodySize);
        if (!IsKnownCommand(code, fIncoming)) {
            if (OnUnknownCommand)
                OnUnknownCommand(code, length);
        } else if (const THandler handler = fHandlers[code]) {  // a copy: it may replace itself
            TPacketReader reader(body.data(), bodySize, code);
            try {
                handler(reader);
            } catch (const std::exception& e) {
                if (OnHandlerError)
                    OnHandlerError(code, QStringLiteral("处理TCP数据时出错：") + QString::fromUtf8(e.what()));
            } catch (...) {
                if (OnHandlerError)
                    OnHandlerError(code, QStringLiteral("处理TCP数据时出错：未知错误"));
            }
        }
        if (generation != fGeneration)
            break;  // reset from inside a handler: the old stream is gone
    }
    return frames;
}
