// Two installed messengers on one X display against the qxstandin program,
// each logged in by itself to a demo account: a file dragged from a file
// manager onto one chat window arrives whole at the other once its user
// clicks 接收.
#include "engine/crypto/Md5.h"
#include "platform/CopyDataChannel.h"
#include "suite/links/GXProcessMessages.h"
#include "support/TestSupport.h"
#include "InstalledSides.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class InstalledTransferTest : public InstalledSidesTest {};

TEST_F(InstalledTransferTest, FileDroppedOnAChatWindowArrivesWholeAtThePeer)
{
    // The stand-in with the demo accounts; 10001 and 10002 are friends.
    ASSERT_NO_FATAL_FAILURE(StartServers(QStringLiteral(QX_SOURCE_DIR "/data/standin/demo-seed.json")));
    TSide a, b;
    ASSERT_NO_FATAL_FAILURE(Install(a, QStringLiteral("a"), QStringLiteral("10001")));
    ASSERT_NO_FATAL_FAILURE(Install(b, QStringLiteral("b"), QStringLiteral("10002")));
    ASSERT_NO_FATAL_FAILURE(StartMessenger(b));
    ASSERT_NO_FATAL_FAILURE(StartMessenger(a));

    // A opens the chat with B as the browser asks it to.
    const QString toB = ChatWindow(a, b.Login, QStringLiteral("李四(10002)"));
    ASSERT_FALSE(toB.isEmpty());
    const QRect chat = Geometry(toB);
    ASSERT_TRUE(chat.isValid());

    // A file manager drags the file onto the conversation.
    const QString source = fTemp.path() + QStringLiteral("/payload.bin");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray data(1048577, Qt::Uninitialized);
        for (char& c : data)
            c = char(QRandomGenerator::global()->bounded(256));
        ASSERT_EQ(f.write(data), data.size());
    }
    QProcessEnvironment dragEnv = a.Env;
    QProcess* drag = Start(QStringLiteral(QX_DRAG_SOURCE), {source}, dragEnv);
    QByteArray dragOut;
    ASSERT_EQ(WaitLine(drag, dragOut, QRegularExpression(QStringLiteral("^(shown)$"), QRegularExpression::MultilineOption)),
              QStringLiteral("shown"));
    const QString sourceWindow = WaitWindow(QStringLiteral("qxdragsource"));
    ASSERT_FALSE(sourceWindow.isEmpty());
    const QPoint from = Geometry(sourceWindow).center();
    // The conversation fills the upper left of the window: move over it until
    // it takes the files. A window whose page is still loading takes none:
    // the drag is then let go and made again.
    const QPoint over = chat.topLeft() + QPoint(chat.width() * 2 / 5, chat.height() / 3);
    bool accepted = false;
    for (int attempt = 0; attempt < 6 && !accepted; ++attempt) {
        XDoTool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                 QStringLiteral("mousedown"), QStringLiteral("1")});
        int step = 0;
        accepted = qxtest::WaitFor(
            [&] {
                ++step;
                XDoTool({QStringLiteral("mousemove"), QString::number(over.x() + step % 20), QString::number(over.y())});
                dragOut += drag->readAllStandardOutput();
                return dragOut.contains("accepted");
            },
            5000);
        if (!accepted) {
            XDoTool({QStringLiteral("mouseup"), QStringLiteral("1")});
            ASSERT_TRUE(qxtest::WaitFor([&] {
                dragOut += drag->readAllStandardOutput();
                return dragOut.count("cancelled") > attempt;
            }));
        }
    }
    ASSERT_TRUE(accepted) << dragOut.constData();
    XDoTool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(qxtest::WaitFor([&] {
        dragOut += drag->readAllStandardOutput();
        return dragOut.mid(dragOut.lastIndexOf("accepted")).contains("dropped");
    })) << dragOut.constData();

    // B's window opens with the offer first in its conversation, and B
    // clicks its first link, 接收.
    const QString toA = WaitWindow(QStringLiteral("张三(10001)"));
    ASSERT_FALSE(toA.isEmpty());
    EXPECT_TRUE(ClickLink(toA));

    const QString received = b.Root + QStringLiteral("/GXQM/Users/10002/我接收到的文件/payload.bin");
    const QString sum = Md5HexOfFile(source);
    EXPECT_TRUE(qxtest::WaitFor([&] { return QFileInfo::exists(received) && Md5HexOfFile(received) == sum; }, 60000));
    EXPECT_FALSE(QFileInfo::exists(received + QStringLiteral(".qxpart")));
}

}  // namespace
