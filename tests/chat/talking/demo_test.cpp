// The README's demo: the stand-in program with the demo seed answers every
// chat message to its echo account, so one messenger sees a round trip.
#include "TalkingFixture.h"

#include "engine/model/QuorvixLoginState.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QProcess>
#include <QTest>

TEST_F(TalkingTest, DemoEchoAccountAnswersAChatMessage)
{
    QProcess standin;
    standin.start(QStringLiteral(QX_STANDIN_PROGRAM),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), fTemp.path() + QStringLiteral("/demo"),
                   QStringLiteral("--seed"), QStringLiteral(QX_SOURCE_DIR "/data/standin/demo-seed.json")});
    ASSERT_TRUE(standin.waitForStarted(10000));
    static const QByteArray announcement("qxstandin listening on 127.0.0.1:");
    QByteArray out;
    ASSERT_TRUE(qxtest::WaitFor([&] {
        out += standin.readAllStandardOutput();
        const qsizetype at = out.indexOf(announcement);
        return at >= 0 && out.indexOf('\n', at) > at;
    }));
    const qsizetype at = out.indexOf(announcement) + announcement.size();
    const quint16 port = quint16(out.mid(at, out.indexOf('\n', at) - at).toUInt());

    TTestMessenger& m = Messenger(QStringLiteral("10001"), port, QStringLiteral("demo"));
    // The echo account answers at once, so the friend list shows it online.
    ASSERT_TRUE(qxtest::WaitFor([&] { return m.fClient.FindUser(QStringLiteral("10009")) != nullptr; }));
    EXPECT_EQ(m.fClient.FindUser(QStringLiteral("10009"))->State, stOnline);
    TTalkingForm* toEcho = OpenTalkingFormById(&m, QStringLiteral("10009"), true);
    ASSERT_NE(toEcho, nullptr);
    ASSERT_TRUE(WaitLoaded(toEcho));
    QTest::keyClicks(toEcho->RichEdInputer(), QStringLiteral("ping 1"));
    QTest::keyClick(toEcho->RichEdInputer(), Qt::Key_Return);
    // Our copy and the answer, the answer under the echo account's name.
    ASSERT_TRUE(qxtest::WaitFor([&] { return BodyText(toEcho).count(QStringLiteral("ping 1")) == 2; }));
    EXPECT_TRUE(BodyText(toEcho).contains(QStringLiteral("回声 ")));
    // Acknowledged: nothing waits to be sent again.
    EXPECT_TRUE(qxtest::WaitFor([&] { return m.fClient.PendingMessages.Count() == 0; }));
    m.fClient.Logout();
    standin.terminate();
    standin.waitForFinished(5000);
}
