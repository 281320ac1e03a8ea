#pragma once
// Messengers with chat windows (the talking fixture) plus the stand-in's call
// signalling, test cameras of their own tint and a microphone playing a tone.
#include "../talking/TalkingFixture.h"

#include "chat/calls/VideoImage.h"
#include "chat/talking/CallMission.h"
#include "chat/talking/CallPanel.h"
#include "engine/media/CallTransmitter.h"
#include "engine/media/TestMediaDevices.h"
#include "standin/handlers/CallService.h"
#include "ui/audio/FakeAudioMixer.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class CallTest : public TalkingTest {
protected:
    void SetUp() override
    {
        TalkingTest::SetUp();
        if (HasFatalFailure())
            return;
        fCalls = std::make_unique<TCallService>(*fServer, *fLogin);
        // A sound card's mixer: the level bars show levels only with one.
        fMixer = std::make_shared<TFakeMixerState>();
        TFakeMixerDevice device;
        TFakeMixerDestination speakers;
        speakers.ComponentType = AudioMixer::ctSpeakers;
        speakers.Own = {QStringLiteral("Master"), 40000, 40000, 0};
        TFakeMixerDestination waveIn;
        waveIn.ComponentType = AudioMixer::ctWaveIn;
        waveIn.HasSelector = true;
        waveIn.Connections = {{QStringLiteral("MIC"), 30000, 30000, 0}};
        device.Destinations = {speakers, waveIn};
        fMixer->Devices = {device, device};
        SetAudioMixerFactory([s = fMixer] { return std::make_unique<TFakeAudioMixer>(s); });
        TCallTransmitter::LinkWaitMs = 300;
        TalkingTiming().VideoReenable = 400;
        fTone = fTemp.path() + QStringLiteral("/tone.wav");
        QProcess sox;
        sox.start(QStringLiteral("sox"), {"-n", "-r", "8000", "-c", "1", "-b", "16", fTone, "synth", "30", "sine", "440",
                                          "vol", "0.8"});
        ASSERT_TRUE(sox.waitForFinished(30000) && sox.exitCode() == 0);
    }

    void TearDown() override
    {
        TalkingTest::TearDown();
        fCalls.reset();
        SetAudioMixerFactory(nullptr);
    }

    // A messenger whose camera leans to the tint, with the still pictures in its program folder.
    TTestMessenger& Caller(const QString& login, const QColor& tint)
    {
        TTestMessenger& m = Messenger(login);
        auto devices = std::make_shared<TTestMediaDevices>();
        devices->CameraTint = tint;
        devices->InputWav = fTone;
        m.fClient.MediaDevices = devices;
        QDir().mkpath(m.ProgramFolder() + QStringLiteral("Images"));
        QImage still(320, 240, QImage::Format_RGB32);
        still.fill(QColor(128, 128, 128));
        EXPECT_TRUE(still.save(m.ProgramFolder() + QStringLiteral("Images/worldCam.bmp")));
        still.fill(QColor(96, 96, 96));
        EXPECT_TRUE(still.save(m.ProgramFolder() + QStringLiteral("Images/myWorldCam.bmp")));
        return m;
    }

    static TTalkingForm* Window(TTestMessenger& m, const QString& peer)
    {
        TTalkingForm* f = OpenTalkingFormById(&m, peer, true);
        EXPECT_TRUE(f);
        return f;
    }

    // Which of red, green and blue leads in the picture's mean colour.
    static QColor Lean(const QImage& picture)
    {
        if (picture.isNull())
            return QColor();
        const QImage small = picture.convertToFormat(QImage::Format_RGB32).scaled(32, 24);
        double r = 0, g = 0, b = 0;
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x) {
                const QRgb p = small.pixel(x, y);
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
            }
        if (r > g + 2000 && r > b + 2000)
            return Qt::red;
        if (g > r + 2000 && g > b + 2000)
            return Qt::green;
        if (b > r + 2000 && b > g + 2000)
            return Qt::blue;
        return Qt::gray;
    }

    static bool Shows(TVideoImage* image, const QColor& lean)
    {
        return qxtest::WaitFor([&] { return Lean(image->Image()) == lean; }, 15000);
    }

    // A asks for video, B accepts with its button; both see each other.
    void VideoCall(TTalkingForm* a, TTalkingForm* b)
    {
        a->VideoButton()->click();
        ASSERT_TRUE(qxtest::WaitFor([&] { return b->VideoMission() != nullptr; }));
        ASSERT_TRUE(b->CallPanel()->btnAcceptAV->isVisible());
        QTest::mouseClick(b->CallPanel()->btnAcceptAV, Qt::LeftButton);
        ASSERT_TRUE(qxtest::WaitFor([&] {
            return a->VideoMission() && a->VideoMission()->Connected && b->VideoMission()->Connected &&
                   a->CallPanel()->OwnVideoShown() && b->CallPanel()->OwnVideoShown();
        }, 15000));
    }

    // The panel as the user sees it: which of hint, accept, refuse, close and the panel show.
    static QString PanelState(TTalkingForm* f)
    {
        TCallPanel* p = f->CallPanel();
        QStringList shown;
        if (!p->isVisible())
            return QStringLiteral("person");
        if (p->lblAVHint->isVisible())
            shown << p->lblAVHint->text();
        if (p->btnAcceptAV->isVisible())
            shown << QStringLiteral("accept");
        if (p->btnRejectAV->isVisible())
            shown << QStringLiteral("refuse");
        if (p->btnCloseAV->isVisible())
            shown << QStringLiteral("close");
        return shown.join(QLatin1Char(' '));
    }

    std::unique_ptr<TCallService> fCalls;
    std::shared_ptr<TFakeMixerState> fMixer;
    QString fTone;
};
