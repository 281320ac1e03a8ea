// Two installed messengers on one X display against the qxstandin program,
// each logged in by itself to a demo account: a file dragged from a file
// manager onto one chat window arrives whole at the other once its user
// clicks 接收.
#include "engine/crypto/Md5.h"
#include "platform/CopyDataChannel.h"
#include "shell/links/GXProcessMessages.h"
#include "support/TestSupport.h"
#include "support/XServer.h"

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

const QString kAnswerChannel = QStringLiteral("QX.InstalledTransferTest");

class InstalledTransferTest : public ::testing::Test {
protected:
    struct TSide {
        QString Root;     // installation tree
        QString Home;     // HOME and the XDG folders below it
        QString Login;
        QProcessEnvironment Env;
    };

    void SetUp() override
    {
        const QString missing = qxtest::MissingProgram({QStringLiteral("Xvfb"), QStringLiteral("xdotool")});
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is needed";
        ASSERT_TRUE(fTemp.isValid());
        fOldRuntime = qgetenv("XDG_RUNTIME_DIR");
    }

    void TearDown() override
    {
        for (auto it = fProcesses.rbegin(); it != fProcesses.rend(); ++it)
            if ((*it)->state() != QProcess::NotRunning) {
                (*it)->kill();
                (*it)->waitForFinished(5000);
            }
        fProcesses.clear();
        fX.reset();
        fAnswers.Close();
        TCopyDataChannel::CloseSenders();
        qputenv("XDG_RUNTIME_DIR", fOldRuntime);
    }

    QProcess* Start(const QString& program, const QStringList& args, const QProcessEnvironment& env)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start(program, args);
        EXPECT_TRUE(p->waitForStarted(10000)) << program.toStdString();
        fProcesses.push_back(std::move(p));
        return fProcesses.back().get();
    }

    // Reads the process's standard output until a line matches; its first capture.
    static QString WaitLine(QProcess* p, QByteArray& seen, const QRegularExpression& line, int timeoutMs = 30000)
    {
        QString found;
        qxtest::WaitFor(
            [&] {
                seen += p->readAllStandardOutput();
                const auto m = line.match(QString::fromUtf8(seen));
                if (m.hasMatch())
                    found = m.captured(1);
                return m.hasMatch() || p->state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }

    QString XDoTool(const QStringList& args)
    {
        QByteArray out;
        return fX->Run(QStringLiteral("xdotool"), args, &out) ? QString::fromUtf8(out).trimmed() : QString();
    }

    // The first shown window with exactly this title.
    QString WaitWindow(const QString& title, int timeoutMs = 60000)
    {
        QString id;
        const QStringList search{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')};
        qxtest::WaitFor([&] { return !(id = XDoTool(search).section(QLatin1Char('\n'), 0, 0)).isEmpty(); }, timeoutMs);
        return id;
    }

    QRect Geometry(const QString& window)
    {
        const QString shell = XDoTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        auto value = [&](const QString& key) {
            return QRegularExpression(QLatin1Char('^') + key + QStringLiteral("=(\\d+)$"), QRegularExpression::MultilineOption)
                .match(shell)
                .captured(1)
                .toInt();
        };
        return QRect(value(QStringLiteral("X")), value(QStringLiteral("Y")), value(QStringLiteral("WIDTH")),
                     value(QStringLiteral("HEIGHT")));
    }

    void Install(TSide& side, const QString& name, const QString& login, quint16 port, quint16 webPort)
    {
        side.Root = fTemp.path() + QLatin1Char('/') + name;
        side.Home = fTemp.path() + QStringLiteral("/home-") + name;
        side.Login = login;
        QByteArray log;
        ASSERT_TRUE(qxtest::InstallTree(side.Root, &log)) << log.constData();
        // The messenger finds the servers through the tree's files.
        QFile hosts(side.Root + QStringLiteral("/GXQM/LoginHost.xml"));
        ASSERT_TRUE(hosts.open(QIODevice::WriteOnly));
        hosts.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<LoginHost>\n"
                                   "  <LoginServer Address=\"127.0.0.1\" Port=\"%1\"/>\n</LoginHost>\n")
                        .arg(port)
                        .toLatin1());
        hosts.close();
        QFile config(side.Root + QStringLiteral("/HostConfig"));
        ASSERT_TRUE(config.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(config.readAll());
        config.close();
        text.replace(QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:\\d+")),
                     QStringLiteral("http://127.0.0.1:%1").arg(webPort));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(text.toUtf8());
        config.close();
        ASSERT_EQ(QProcess::execute(side.Root + QStringLiteral("/tools/qxdemologin"),
                                    {side.Root + QStringLiteral("/GXQM"), login, QStringLiteral("demo")}),
                  0);
        side.Env = QProcessEnvironment::systemEnvironment();
        for (const char* var : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const QString dir = side.Home + QLatin1Char('/') + QString::fromLatin1(var).toLower();
            ASSERT_TRUE(QDir().mkpath(dir));
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            side.Env.insert(QString::fromLatin1(var), dir);
        }
        side.Env.insert(QStringLiteral("DISPLAY"), fDisplay);
        side.Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        side.Env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
    }

    // Talks to one side's messenger over its copy-data channel.
    void Reach(const TSide& side)
    {
        TCopyDataChannel::CloseSenders();
        fAnswers.Close();
        qputenv("XDG_RUNTIME_DIR", side.Env.value(QStringLiteral("XDG_RUNTIME_DIR")).toLocal8Bit());
        ASSERT_TRUE(fAnswers.Listen(kAnswerChannel, true));
    }

    // The messenger answers who is logged in only once someone is.
    bool WaitLoggedIn(const TSide& side)
    {
        Reach(side);
        QString answer;
        auto connection = QObject::connect(&fAnswers, &TCopyDataChannel::CopyDataReceived, [&](int code, const QString& text) {
            if (code == WM_QUERYIMLOGIN)
                answer = text;
        });
        QElapsedTimer asked;
        const bool ok = qxtest::WaitFor(
            [&] {
                if (!asked.isValid() || asked.elapsed() > 500) {
                    TCopyDataChannel::Send(MessengerWindowClass, WM_QUERYIMLOGIN, kAnswerChannel);
                    asked.start();
                }
                return answer.endsWith(QLatin1Char('\n') + side.Login);
            },
            90000);
        QObject::disconnect(connection);
        return ok;
    }

    QTemporaryDir fTemp;
    std::unique_ptr<qxtest::TXvfb> fX;
    QString fDisplay;
    QByteArray fOldRuntime;
    TCopyDataChannel fAnswers;
    std::vector<std::unique_ptr<QProcess>> fProcesses;
};

TEST_F(InstalledTransferTest, FileDroppedOnAChatWindowArrivesWholeAtThePeer)
{
    fX = std::make_unique<qxtest::TXvfb>(QSize(1280, 1024));
    ASSERT_TRUE(fX->Running()) << "Xvfb did not start";
    fDisplay = fX->Display();

    // The stand-in with the demo accounts; 10001 and 10002 are friends.
    QProcess* standin = Start(QStringLiteral(QX_STANDIN_PROGRAM),
                              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--web-port"), QStringLiteral("0"),
                               QStringLiteral("--data"), fTemp.path() + QStringLiteral("/standin-data"), QStringLiteral("--seed"),
                               QStringLiteral(QX_SOURCE_DIR "/data/standin/demo-seed.json")},
                              QProcessEnvironment::systemEnvironment());
    QByteArray standinOut;
    const quint16 port =
        WaitLine(standin, standinOut, QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"))).toUShort();
    const quint16 webPort =
        WaitLine(standin, standinOut, QRegularExpression(QStringLiteral("web service on 127\\.0\\.0\\.1:(\\d+)"))).toUShort();
    ASSERT_TRUE(port && webPort) << standinOut.constData();

    TSide a, b;
    ASSERT_NO_FATAL_FAILURE(Install(a, QStringLiteral("a"), QStringLiteral("10001"), port, webPort));
    ASSERT_NO_FATAL_FAILURE(Install(b, QStringLiteral("b"), QStringLiteral("10002"), port, webPort));
    for (const TSide* side : {&a, &b})
        Start(side->Root + QStringLiteral("/GXQM/QXIM"), {}, side->Env);
    ASSERT_TRUE(WaitLoggedIn(b));
    ASSERT_TRUE(WaitLoggedIn(a));

    // A opens the chat with B as the browser asks it to. Right after the
    // login the friend list may still be on its way (the messenger then asks
    // whether to add B): ask until the window opens.
    Reach(a);
    QString toB;
    for (int attempt = 0; attempt < 10 && toB.isEmpty(); ++attempt) {
        ASSERT_TRUE(TCopyDataChannel::Send(MessengerWindowClass, CopyDataChatWith, b.Login));
        toB = WaitWindow(QStringLiteral("李四(10002)"), 5000);
    }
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
    // clicks its first link, 接收. Links are the page's only pure blue (their
    // text is smoothed, their underline is not), so the topmost row of blue
    // pixels is the underline of that link. The
    // window shows before its page has drawn the offer: wait until it has.
    const QString toA = WaitWindow(QStringLiteral("张三(10001)"));
    ASSERT_FALSE(toA.isEmpty());
    struct TLinkRow {
        int Y = -1, Left = 0, Count = 0;
    };
    auto firstLinkRow = [&] {
        TLinkRow row;
        QByteArray png;
        QImage shot;
        if (!fX->Run(QStringLiteral("import"), {QStringLiteral("-window"), toA, QStringLiteral("png:-")}, &png) ||
            !shot.loadFromData(png, "PNG"))
            return row;
        for (int y = 0; y < shot.height() && row.Y < 0; ++y) {
            int count = 0, left = -1;
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) == qRgb(0, 0, 255)) {
                    ++count;
                    if (left < 0)
                        left = x;
                }
            if (count >= 3)
                row = {y, left, count};
        }
        return row;
    };
    // The page may still be laying out or scrolling (a loaded machine draws
    // late): a row counts once two screenshots in a row agree on it.
    auto sameRow = [](const TLinkRow& a, const TLinkRow& b) {
        return a.Y >= 0 && a.Y == b.Y && a.Left == b.Left && a.Count == b.Count;
    };
    auto settledRow = [&](TLinkRow& row) {
        TLinkRow previous;
        return qxtest::WaitFor(
            [&] {
                row = firstLinkRow();
                const bool settled = sameRow(row, previous);
                previous = row;
                return settled;
            },
            60000);
    };
    TLinkRow offer;
    ASSERT_TRUE(settledRow(offer));
    // Clicked until the offer's links are gone (a click that came before the
    // page took input is lost; once accepted, the row changes).
    bool clicked = false;
    for (int attempt = 0; attempt < 5 && !clicked; ++attempt) {
        if (attempt > 0) {
            ASSERT_TRUE(settledRow(offer));
        }
        XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), toA, QString::number(offer.Left + 6),
                 QString::number(offer.Y - 5), QStringLiteral("click"), QStringLiteral("1")});
        clicked = qxtest::WaitFor(
            [&] {
                const TLinkRow now = firstLinkRow();
                return now.Y >= 0 && (now.Y != offer.Y || now.Left != offer.Left || now.Count != offer.Count);
            },
            5000);
    }
    EXPECT_TRUE(clicked);

    const QString received = b.Root + QStringLiteral("/GXQM/Users/10002/我接收到的文件/payload.bin");
    const QString sum = Md5HexOfFile(source);
    EXPECT_TRUE(qxtest::WaitFor([&] { return QFileInfo::exists(received) && Md5HexOfFile(received) == sum; }, 60000));
    EXPECT_FALSE(QFileInfo::exists(received + QStringLiteral(".qxpart")));
}

}  // namespace
