/*
 * Measures loudness of 8-bit PCM and converts 16-bit little-endian PCM to unsigned 8-bit by
 * keeping each sample's high byte.
 */
#include "engine/media/VoiceLevel.h"

#include <QtEndian>
#include <cmath>
#include <cstdlib>

int CalcVoiceLevel(const QByteArray& pcm8)
{
    const qsizetype n = pcm8.size();
    if (n == 0)
        return 0;
    qint64 sum = 0;
    for (char c : pcm8)
        sum += std::abs(int(uchar(c)) - 127);
    // The mean deviation from 127 is truncated to an integer first; all-zero bytes give 127, hence
    // 65535 × 3.
    return int(std::nearbyint(double(sum / n) / 127.0 * 65535.0 * 3.0));
}

QByteArray Pcm16To8(const QByteArray& pcm16)
{
    QByteArray out(pcm16.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char(uchar((qFromLittleEndian<qint16>(pcm16.constData() + i * 2) >> 8) + 128));
    return out;
}
