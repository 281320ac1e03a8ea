#include "FrameDispatcher.h"

#include "engine/protocol/PacketWriter.h"

#include <cstring>
#include <exception>

TFrameDispatcher::TFrameDispatcher(TCommandDirection incoming) : fIncoming(incoming) {}

void TFrameDispatcher::SetHandler(uint8_t code, THandler handler) { fHandlers[code] = std::move(handler); }

void TFrameDispatcher::Reset()
{
    fBuffer.clear();
    fStart = 0;
    fFailed = false;
    fFailReason.clear();
    ++fGeneration;
}

void TFrameDispatcher::Fail(const QString& reason)
{
    fFailed = true;
    fFailReason = reason;
    fBuffer.clear();
    fStart = 0;
    if (OnProtocolError)
        OnProtocolError(reason);
}

int TFrameDispatcher::Feed(const char* data, int size)
{
    if (fFailed || size <= 0)
        return 0;
    // Drop what earlier calls consumed before growing, so the buffer stays
    // about one frame plus one read in size.
    if (fStart > 0) {
        fBuffer.erase(fBuffer.begin(), fBuffer.begin() + std::ptrdiff_t(fStart));
        fStart = 0;
    }
    fBuffer.insert(fBuffer.end(), data, data + size);
    return Dispatch();
}

int TFrameDispatcher::Dispatch()
{
    const unsigned generation = fGeneration;
    int frames = 0;
    while (!fFailed && fBuffer.size() - fStart >= size_t(TPacketWriter::HeaderLength)) {
        const char* p = fBuffer.data() + fStart;
        const uint8_t code = uint8_t(p[0]);
        const int length = int16_t(uint16_t(uint8_t(p[1])) | uint16_t(uint8_t(p[2])) << 8);
        if (length < TPacketWriter::HeaderLength) {
            Fail(QStringLiteral("处理TCP数据时出错：命令 0x%1 的帧长度 %2 无效（至少为 3），连接已失步")
                     .arg(code, 2, 16, QLatin1Char('0'))
                     .arg(length));
            break;
        }
        if (size_t(length) > fBuffer.size() - fStart)
            break;  // incomplete: wait for more bytes
        // The body gets its own exactly sized copy: a handler cannot see the
        // next frame, and a handler that resets or feeds the stream cannot
        // pull the bytes from under itself.
        const int bodySize = length - TPacketWriter::HeaderLength;
        const std::vector<char> body(p + TPacketWriter::HeaderLength, p + length);
        fStart += size_t(length);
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
    if (fStart == fBuffer.size()) {
        fBuffer.clear();
        fStart = 0;
    }
    return frames;
}
