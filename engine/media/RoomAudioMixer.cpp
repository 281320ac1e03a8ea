/*
 * Keeps one bounded byte queue per position. Play appends to a queue. Pump takes an equal block
 * from every queue, mixes the blocks and writes the result until the device is LeadMs ahead.
 */
#include "engine/media/RoomAudioMixer.h"

#include <algorithm>

TRoomAudioMixer::TRoomAudioMixer(std::unique_ptr<IAudioSink> sink, const TPcmFormat& format)
    : fSink(std::move(sink)), fFormat(format)
{
    // A sink that cannot open is dropped, so Sink() returns null and Pump writes nothing.
    if (fSink && !fSink->Open(fFormat))
        fSink.reset();
}

TRoomAudioMixer::~TRoomAudioMixer()
{
    if (fSink)
        fSink->Close();
}

void TRoomAudioMixer::Play(int position, const QByteArray& pcm8)
{
    if (position < 0 || position >= Positions || pcm8.isEmpty())
        return;
    QByteArray& q = fQueues[size_t(position)];
    q.append(pcm8);
    // Example: at 11025 bytes per second and 1000 ms the bound is 11025 bytes, and anything beyond
    // it is cut from the front.
    const qsizetype bound = qsizetype(fFormat.BytesPerSecond()) * MaxQueueMs / 1000;
    if (q.size() > bound)
        q.remove(0, q.size() - bound);
}

int TRoomAudioMixer::Queued(int position) const
{
    return position < 0 || position >= Positions ? 0 : int(fQueues[size_t(position)].size());
}

QByteArray TRoomAudioMixer::Mix(const std::array<QByteArray, Positions>& blocks)
{
    qsizetype length = 0;
    for (const QByteArray& b : blocks)
        length = std::max(length, b.size());
    std::vector<int> sum(size_t(length), 0);
    for (const QByteArray& b : blocks)
        for (qsizetype i = 0; i < b.size(); ++i)
            sum[size_t(i)] += int(uchar(b[i])) - 128;
    QByteArray out(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        out[i] = char(uchar(std::clamp(sum[size_t(i)] + 128, 0, 255)));
    return out;
}

int TRoomAudioMixer::Pump()
{
    if (!fSink)
        return 0;
    // Example: 11025 bytes per second times 20 ms gives 220 bytes. The minimum of 1 keeps each
    // pass making progress.
    const qsizetype block = std::max<qsizetype>(1, qsizetype(fFormat.BytesPerSecond()) * BlockMs / 1000);
    int written = 0;
    while (fSink->QueuedMs() < LeadMs) {
        std::array<QByteArray, Positions> blocks;
        bool any = false;
        for (size_t p = 0; p < fQueues.size(); ++p) {
            blocks[p] = fQueues[p].left(block);
            fQueues[p].remove(0, blocks[p].size());
            any |= !blocks[p].isEmpty();
        }
        if (!any)
            break;
        const QByteArray mixed = Mix(blocks);
        fSink->Write(mixed);
        written += int(mixed.size());
    }
    return written;
}
