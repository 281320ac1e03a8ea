// Three messengers' room windows end to end against the stand-in: the
// invitation, room chat, the locked room, the microphone queue with its
// keep-alive, voice and countdown, removing a member and dissolving the room.
#include "RoomFixture.h"
#include "support/WindowCheck.h"

#include "chat/dialogs/MyInputBox.h"
#include "chat/rooms/RoomInviteForm.h"
#include "chat/rooms/RoomSettingForm.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QtEndian>
#include <cmath>

namespace {

// Four seconds of a tone, 16-bit mono at 11025 Hz.
bool WriteToneWav(const QString& path, double freq)
{
    const int rate = 11025, samples = rate * 4;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(std::lround(8000 * std::sin(2 * M_PI * freq * i / rate))), pcm.data() + i * 2);
    auto u32 = [](quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; };
    auto u16 = [](quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; };
    QByteArray fmt = u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
    QByteArray wav = QByteArray("RIFF") + u32(quint32(36 + pcm.size())) + "WAVE" + "fmt " + u32(16) + fmt + "data" +
                     u32(quint32(pcm.size())) + pcm;
    return qxtest::WriteFileBytes(path, wav);
}

// Sound that is not silence (8-bit, 128 is the rest level).
int LoudSamples(const QByteArray& pcm)
{
    int loud = 0;
    for (const char c : pcm)
        if (std::abs(int(uchar(c)) - 128) > 8)
            ++loud;
    return loud;
}

int Played(const TTestMediaDevices& d)
{
    int loud = 0;
    for (const auto& r : d.Records())
        loud += LoudSamples(r->Played());
    return loud;
}


}  // namespace

TEST_F(RoomTest, ThreeMessengersRunTheRoom)
{
    TRoomMessenger& A = Messenger(QStringLiteral("alice"));
    TRoomMessenger& B = Messenger(QStringLiteral("bob"));
    TRoomMessenger& C = Messenger(QStringLiteral("carol"));
    const QString wav = fTemp.path() + QStringLiteral("/tone.wav");
    ASSERT_TRUE(WriteToneWav(wav, 700));
    fDevices[1]->InputWav = wav;
    fRooms->MaxSpeakers = 1;
    // The speakers' countdown moves only when the test steps it, so no turn
    // ends while the test still listens to it.
    RoomTiming().CountdownTick = 3600 * 1000;
    B.fFontText = QStringLiteral("\"黑体\", 12, [Bold], [clRed]");

    // A opens its room and invites B and C; B accepts, C declines.
    ASSERT_TRUE(OpenOwnRoom(A));
    EXPECT_EQ(A.Window()->windowTitle(), QStringLiteral("多人语音(alice)"));
    EXPECT_TRUE(A.Window()->btnInvite()->isEnabled());
    A.Chosen = {QStringLiteral("bob"), QStringLiteral("carol")};
    Click(A.Window()->btnInvite());
    ASSERT_TRUE(qxtest::WaitFor([&] { return B.Rooms().RoomInviteWindow() && C.Rooms().RoomInviteWindow(); }));
    TRoomInviteForm* inviteB = B.Rooms().RoomInviteWindow();
    EXPECT_EQ(inviteB->lblHint->text(), QStringLiteral("您的好友邀请您加入讨论组 alice"));
    EXPECT_TRUE(inviteB->isVisible());
    EXPECT_TRUE(inviteB->windowFlags() & Qt::WindowStaysOnTopHint);
    Click(inviteB->btAccept);
    Click(C.Rooms().RoomInviteWindow()->btReject);
    ASSERT_TRUE(qxtest::WaitFor([&] { return B.Window() && B.Window()->Room(); }));
    EXPECT_FALSE(B.Window()->btnInvite()->isEnabled());
    EXPECT_TRUE(Shows(A.Window(), QStringLiteral("C 拒绝了管理员您的邀请")));
    EXPECT_TRUE(Shows(A.Window(), QStringLiteral("B 进入讨论组")));
    const QStringList both{QStringLiteral("alice"), QStringLiteral("bob")};
    EXPECT_EQ(A.Window()->MemberLogins(), both);
    EXPECT_EQ(B.Window()->MemberLogins(), both);
    EXPECT_EQ(C.Window(), nullptr);
    for (QWidget* room : {static_cast<QWidget*>(A.Window()), static_cast<QWidget*>(B.Window())}) {
        const QStringList unseen = qxtest::UnseenControls(room);
        EXPECT_TRUE(unseen.isEmpty()) << unseen.join(QLatin1Char('\n')).toStdString();
    }

    // Room chat both ways, in the sender's font. The send rule's clock stands
    // still, so a second message from one window is always too fast.
    RoomTiming().Clock = [] { return uint32_t(50000); };
    A.Window()->RichEdInputer()->insertPlainText(QStringLiteral("大家好"));
    Click(A.Window()->btSend());
    EXPECT_TRUE(Shows(B.Window(), QStringLiteral("大家好")));
    EXPECT_TRUE(Shows(A.Window(), QStringLiteral("大家好")));
    B.Window()->RichEdInputer()->insertPlainText(QStringLiteral("收到"));
    QTest::keyClick(B.Window()->RichEdInputer(), Qt::Key_Return);
    ASSERT_TRUE(Shows(A.Window(), QStringLiteral("收到")));
    const QString html = BodyHtml(A.Window());
    EXPECT_TRUE(html.contains(QStringLiteral("黑体"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight: bold")) || html.contains(QStringLiteral("font-weight:bold")));
    EXPECT_TRUE(html.contains(QStringLiteral("padding-left: 9px")) || html.contains(QStringLiteral("padding-left:9px")));
    // Too fast: a notice, nothing sent, the input keeps its text.
    B.Window()->RichEdInputer()->insertPlainText(QStringLiteral("再来"));
    Click(B.Window()->btSend());
    EXPECT_TRUE(Shows(B.Window(), QStringLiteral("抱歉，您发送消息的速度太快了！")));
    EXPECT_EQ(B.Window()->RichEdInputer()->toPlainText(), QStringLiteral("再来"));

    // A locks the room; C, invited again, enters with the password.
    ASSERT_TRUE(A.Window()->btnSettings()->isVisible());
    Click(A.Window()->btnSettings());
    TRoomSettingForm* settings = A.Window()->SettingWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->cbNoPublicTalk->isChecked());
    settings->cbOpenState->setCurrentIndex(2);
    EXPECT_TRUE(settings->txtPassword->isVisibleTo(settings));
    settings->txtPassword->setText(QStringLiteral("pw9"));
    Click(settings->btOK);
    A.Chosen = {QStringLiteral("carol")};
    Click(A.Window()->btnInvite());
    ASSERT_TRUE(qxtest::WaitFor([&] { return C.Rooms().RoomInviteWindow()->isVisible(); }));
    TRoomInviteForm* inviteC = C.Rooms().RoomInviteWindow();
    EXPECT_TRUE(inviteC->HasPassword());
    Click(inviteC->btAccept);
    ASSERT_NE(inviteC->PasswordBox(), nullptr);
    inviteC->PasswordBox()->EditInput->setText(QStringLiteral("pw9"));
    Click(inviteC->PasswordBox()->btOK);
    ASSERT_TRUE(qxtest::WaitFor([&] { return C.Window() && C.Window()->Room(); }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return A.Window()->MemberLogins().size() == 3 && B.Window()->MemberLogins().size() == 3; }));

    // A takes the microphone; B waits for it, keeping its request alive.
    A.Window()->ShowMemberPage(false);
    Click(A.Window()->btnTaxis());
    ASSERT_TRUE(qxtest::WaitFor([&] { return A.Window()->HasOwnAudioTransmitter(); }));
    EXPECT_FALSE(A.Window()->KeepAliveRunning());
    EXPECT_TRUE(qxtest::WaitFor([&] { return B.Window()->SlotName(1) == QStringLiteral("A"); }));
    Click(B.Window()->btnTaxis());
    EXPECT_TRUE(B.Window()->TaxisRequested());
    EXPECT_TRUE(B.Window()->KeepAliveRunning());
    ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->KeepAlives >= 3; }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return A.Window()->Queue().Count() == 2; }));
    EXPECT_EQ(A.Window()->LVTaxis()->topLevelItem(1)->text(1), QStringLiteral("排队中"));
    // A gives the microphone back: B is granted slot 1 and speaks to A and C.
    Click(A.Window()->btnTaxis());
    ASSERT_TRUE(qxtest::WaitFor([&] { return B.Window()->HasOwnAudioTransmitter(); }));
    EXPECT_FALSE(A.Window()->HasOwnAudioTransmitter());
    EXPECT_FALSE(B.Window()->KeepAliveRunning());
    const int keepAlives = fRooms->KeepAlives;
    EXPECT_TRUE(qxtest::WaitFor([&] { return C.Window()->SlotName(1) == QStringLiteral("B"); }));
    EXPECT_TRUE(qxtest::WaitFor([&] { return Played(*fDevices[0]) > 2000 && Played(*fDevices[2]) > 2000; }, 15000))
        << Played(*fDevices[0]) << " " << Played(*fDevices[2]);
    EXPECT_TRUE(qxtest::WaitFor([&] { return B.Window()->SlotLevel(1) > 0; }));
    // The level shows: the bar's first pixels are no longer the meter's white.
    const QImage meter = B.Window()->SlotMeter(1)->grab().toImage();
    EXPECT_NE(meter.pixelColor(3, meter.height() / 2), QColor(Qt::white));
    EXPECT_EQ(Played(*fDevices[1]), 0);  // B never hears itself

    // At zero B's window gives the microphone back once: every window counts
    // down a second a step.
    for (int second = 0; second < 10 * 60 && B.Window()->TaxisRequested(); ++second)
        for (TRoomMessenger* m : {&A, &B, &C})
            m->Window()->CountdownTick();
    EXPECT_TRUE(Shows(B.Window(), QStringLiteral("您的排麦时间已经到时!")));
    EXPECT_FALSE(B.Window()->TaxisRequested());
    ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->Speakers(QStringLiteral("alice")).isEmpty(); }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return C.Window()->SlotName(1).isEmpty() && C.Window()->OpenedVoiceLinks().isEmpty(); }));
    EXPECT_EQ(fRooms->GiveBacks, 2);  // A's and B's
    EXPECT_EQ(fRooms->KeepAlives, keepAlives);
    EXPECT_FALSE(B.Window()->HasOwnAudioTransmitter());

    // A removes C: C's window closes.
    A.Window()->RemoveMember(QStringLiteral("carol"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return C.Window() == nullptr; }));
    EXPECT_TRUE(Boxes.contains(QStringLiteral("提示|您已经被管理员请出讨论组！")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return A.Window()->MemberLogins() == both && B.Window()->MemberLogins() == both; }));

    // A closes its window: the room is dissolved and B's window closes without a leave request.
    Click(A.Window()->btnExit());
    ASSERT_TRUE(qxtest::WaitFor([&] { return A.Window() == nullptr && B.Window() == nullptr; }));
    EXPECT_TRUE(Boxes.contains(QStringLiteral("提示|管理员已经把讨论组解散了！")));
    EXPECT_FALSE(fRooms->LeaveRequests.contains(QStringLiteral("bob")));
    EXPECT_FALSE(fRooms->HasRoom(QStringLiteral("alice")));
    for (const auto& client : fClients)
        EXPECT_EQ(TRoomAudioTransmitter::Count(client.get()), 0);
}
