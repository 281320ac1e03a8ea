#pragma once
// Alice and Bob logged in to an in-process stand-in server with the chat
// relay and call signalling, each engine with test media devices of its own;
// helpers to make, read and compare sound with sox and ffmpeg.
#include "engine/chat/ChatFixture.h"
#include "engine/media/CallTransmitter.h"
#include "engine/media/TestMediaDevices.h"
#include "standin/handlers/CallService.h"

#include <QProcess>
#include <QtEndian>
#include <cmath>

class MediaTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        fCalls = std::make_unique<TCallService>(*fServer, *fLogin);
        TCallTransmitter::LinkWaitMs = 300;
    }

    void TearDown() override
    {
        ChatTest::TearDown();
        fCalls.reset();
    }

    static std::shared_ptr<TTestMediaDevices> GiveDevices(TQuorvixClient& c, const QString& inputWav = QString())
    {
        auto d = std::make_shared<TTestMediaDevices>();
        d->InputWav = inputWav;
        c.MediaDevices = d;
        return d;
    }

    // Runs a program to its end; true when it exited with 0.
    static bool Run(const QString& program, const QStringList& args, QByteArray* output = nullptr)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(30000))
            return false;
        if (output)
            *output = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    static std::vector<double> Samples16(const QByteArray& pcm)
    {
        std::vector<double> s(static_cast<size_t>(pcm.size() / 2));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = qFromLittleEndian<qint16>(pcm.constData() + i * 2);
        return s;
    }

    static std::vector<double> Samples8(const QByteArray& pcm)
    {
        std::vector<double> s(static_cast<size_t>(pcm.size()));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = int(uchar(pcm[qsizetype(i)])) - 128;
        return s;
    }

    // Highest normalised correlation of a window of 'b' against 'a' at any lag.
    static double BestCorrelation(const std::vector<double>& a, const std::vector<double>& b, size_t bStart,
                                  size_t window)
    {
        if (b.size() < bStart + window || a.size() < window)
            return 0;
        double bb = 0;
        for (size_t i = 0; i < window; ++i)
            bb += b[bStart + i] * b[bStart + i];
        double best = 0;
        for (size_t lag = 0; lag + window <= a.size(); ++lag) {
            double ab = 0, aa = 0;
            for (size_t i = 0; i < window; ++i) {
                ab += a[lag + i] * b[bStart + i];
                aa += a[lag + i] * a[lag + i];
            }
            if (aa > 0 && bb > 0)
                best = std::max(best, ab / std::sqrt(aa * bb));
        }
        return best;
    }

    // Energy of one frequency in 8-bit or 16-bit samples (Goertzel), per sample.
    static double ToneEnergy(const std::vector<double>& s, double freq, double rate)
    {
        const double k = 2 * std::cos(2 * M_PI * freq / rate);
        double s1 = 0, s2 = 0;
        for (double x : s) {
            const double s0 = x + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
        return s.empty() ? 0 : power / double(s.size()) / double(s.size());
    }

    // A WAV of GSM 6.10 blocks as audio compression format 49 writes them.
    static QByteArray GsmWav(const QByteArray& blocks)
    {
        QByteArray fmt(20, '\0');
        qToLittleEndian<quint16>(49, fmt.data());
        qToLittleEndian<quint16>(1, fmt.data() + 2);
        qToLittleEndian<quint32>(8000, fmt.data() + 4);
        qToLittleEndian<quint32>(1625, fmt.data() + 8);
        qToLittleEndian<quint16>(65, fmt.data() + 12);
        qToLittleEndian<quint16>(0, fmt.data() + 14);
        qToLittleEndian<quint16>(2, fmt.data() + 16);
        qToLittleEndian<quint16>(320, fmt.data() + 18);
        QByteArray fact(4, '\0');
        qToLittleEndian<quint32>(quint32(blocks.size() / 65 * 320), fact.data());
        auto chunk = [](const char* id, const QByteArray& body) {
            QByteArray c(id, 4);
            QByteArray len(4, '\0');
            qToLittleEndian<quint32>(quint32(body.size()), len.data());
            return c + len + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
        };
        const QByteArray body = QByteArray("WAVE") + chunk("fmt ", fmt) + chunk("fact", fact) + chunk("data", blocks);
        return chunk("RIFF", body);
    }

    std::unique_ptr<TCallService> fCalls;
};
