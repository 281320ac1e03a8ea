#pragma once
// Loudness of a buffer of 8-bit unsigned PCM as the level meters take it:
// round((sum of |s - 127|) div n / 127 * 65535 * 3), ties to even; 0 for no
// samples, 198153 at most.
#include <QByteArray>

int CalcVoiceLevel(const QByteArray& pcm8);
// 16-bit signed samples to 8-bit unsigned, as a format conversion gives them.
QByteArray Pcm16To8(const QByteArray& pcm16);
