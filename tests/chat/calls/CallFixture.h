#pragma once
// Messengers with chat windows (the talking fixture) plus the stand-in's call
// signalling, test cameras of their own tint and a microphone playing a tone.
#include "../talking/TalkingFixture.h"
#include "support/CallRig.h"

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
        ASSERT_TRUE(fRig.Start(*fServer, *fLogin, fTemp.path()));
        fCalls = fRig.Calls.get();
        fMixer = fRig.Mixer;
        fTone = fRig.Tone;
    }

    void TearDown() override
    {
        TalkingTest::TearDown();
        fRig.Stop();
    }

    // A messenger whose camera leans to the tint, with the still pictures in its program folder.
    TTestMessenger& Caller(const QString& login, const QColor& tint)
    {
        TTestMessenger& m = Messenger(login);
        fRig.GiveDevices(m.fClient, tint);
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

    static QColor Lean(const QImage& picture) { return qxtest::ColourLean(picture); }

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

    TCallRig fRig;
    TCallService* fCalls = nullptr;
    std::shared_ptr<TFakeMixerState> fMixer;
    QString fTone;
};
