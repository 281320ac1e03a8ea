#include "InstalledSides.h"

#include "suite/links/GXProcessMessages.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace {

const QString kAnswerChannel = QStringLiteral("QX.InstalledSidesTest");

}  // namespace

void InstalledSidesTest::SetUp()
{
    const QString missing = qxtest::MissingProgram({QStringLiteral("Xvfb"), QStringLiteral("xdotool")});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is needed";
    ASSERT_TRUE(fTemp.isValid());
    fOldRuntime = qgetenv("XDG_RUNTIME_DIR");
}

void InstalledSidesTest::TearDown()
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

void InstalledSidesTest::StartServers(const QString& seedFile)
{
    fX = std::make_unique<qxtest::TXvfb>(QSize(1280, 1024));
    ASSERT_TRUE(fX->Running()) << "Xvfb did not start";
    fDisplay = fX->Display();
    QProcess* standin = Start(QStringLiteral(QX_STANDIN_PROGRAM),
                              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--web-port"), QStringLiteral("0"),
                               QStringLiteral("--data"), fTemp.path() + QStringLiteral("/standin-data"), QStringLiteral("--seed"),
                               seedFile},
                              QProcessEnvironment::systemEnvironment());
    QByteArray standinOut;
    fPort = WaitLine(standin, standinOut, QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"))).toUShort();
    fWebPort =
        WaitLine(standin, standinOut, QRegularExpression(QStringLiteral("web service on 127\\.0\\.0\\.1:(\\d+)"))).toUShort();
    ASSERT_TRUE(fPort && fWebPort) << standinOut.constData();
}

QProcess* InstalledSidesTest::Start(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start(program, args);
    EXPECT_TRUE(p->waitForStarted(10000)) << program.toStdString();
    fProcesses.push_back(std::move(p));
    return fProcesses.back().get();
}

QString InstalledSidesTest::WaitLine(QProcess* p, QByteArray& seen, const QRegularExpression& line, int timeoutMs)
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

void InstalledSidesTest::Install(TSide& side, const QString& name, const QString& login)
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
                    .arg(fPort)
                    .toLatin1());
    hosts.close();
    QFile config(side.Root + QStringLiteral("/HostConfig"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(config.readAll());
    config.close();
    text.replace(QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:\\d+")),
                 QStringLiteral("http://127.0.0.1:%1").arg(fWebPort));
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

void InstalledSidesTest::StartMessenger(TSide& side)
{
    side.Messenger = Start(side.Root + QStringLiteral("/GXQM/QXIM"), {}, side.Env);
    ASSERT_TRUE(WaitLoggedIn(side)) << side.Login.toStdString() << " did not log in";
}

void InstalledSidesTest::Reach(const TSide& side)
{
    TCopyDataChannel::CloseSenders();
    fAnswers.Close();
    qputenv("XDG_RUNTIME_DIR", side.Env.value(QStringLiteral("XDG_RUNTIME_DIR")).toLocal8Bit());
    ASSERT_TRUE(fAnswers.Listen(kAnswerChannel, true));
}

bool InstalledSidesTest::Tell(const TSide& side, int code, const QString& text)
{
    Reach(side);
    return TCopyDataChannel::Send(MessengerWindowClass, code, text);
}

bool InstalledSidesTest::WaitLoggedIn(const TSide& side)
{
    Reach(side);
    // The login name is known, and answered, from the start of the login:
    // that only says this side's messenger is the one listening. The login
    // is through when the messenger gives the browser its session; until
    // then the commands the tests send (chat, add friend) are answered with
    // a box that holds the messenger's windows.
    QString answer, session;
    TCopyDataChannel browser;
    if (!browser.Listen(BrowserWindowClass, true))
        return false;
    auto connections = {
        QObject::connect(&fAnswers, &TCopyDataChannel::CopyDataReceived,
                         [&](int code, const QString& text) {
                             if (code == WM_QUERYIMLOGIN)
                                 answer = text;
                         }),
        QObject::connect(&browser, &TCopyDataChannel::CopyDataReceived, [&](int code, const QString& text) {
            if (code == CopyDataUserId)
                session = text;
        })};
    QElapsedTimer asked;
    const bool ok = qxtest::WaitFor(
        [&] {
            if (!asked.isValid() || asked.elapsed() > 500) {
                if (!answer.endsWith(QLatin1Char('\n') + side.Login))
                    TCopyDataChannel::Send(MessengerWindowClass, WM_QUERYIMLOGIN, kAnswerChannel);
                else
                    TCopyDataChannel::Send(MessengerWindowClass, CopyDataQuerySession, QString());
                asked.start();
            }
            return session == side.Login;
        },
        90000);
    for (const auto& c : connections)
        QObject::disconnect(c);
    browser.Close();
    return ok;
}

QString InstalledSidesTest::ChatWindow(const TSide& side, const QString& login, const QString& title)
{
    // Right after the login the friend list may still be on its way: the
    // messenger then asks in a box whether to add the login, and the box
    // holds its windows. The user says no and asks again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QStringList before = ShownWindows(side);
        Tell(side, CopyDataChatWith, login);
        QString window, box;
        qxtest::WaitFor(
            [&] {
                for (const QString& id : ShownWindows(side)) {
                    const QString name = XDoTool({QStringLiteral("getwindowname"), id});
                    if (name == title)
                        window = id;
                    else if (name == QStringLiteral("提示") && !before.contains(id))
                        box = id;
                }
                return !window.isEmpty() || !box.isEmpty();
            },
            5000);
        if (!window.isEmpty())
            return window;
        if (!box.isEmpty()) {
            Keys(box, {QStringLiteral("Escape")});
            qxtest::WaitFor([&] { return !ShownWindows(side).contains(box); }, 5000);
        }
    }
    return QString();
}

QString InstalledSidesTest::XDoTool(const QStringList& args)
{
    QByteArray out;
    return fX->Run(QStringLiteral("xdotool"), args, &out) ? QString::fromUtf8(out).trimmed() : QString();
}

QString InstalledSidesTest::WaitWindow(const QString& title, int timeoutMs)
{
    QString id;
    const QStringList search{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                             QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')};
    qxtest::WaitFor([&] { return !(id = XDoTool(search).section(QLatin1Char('\n'), 0, 0)).isEmpty(); }, timeoutMs);
    return id;
}

QString InstalledSidesTest::WaitWindow(const QString& title, int timeoutMs, const TSide& side)
{
    return WaitWindow(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')),
                      timeoutMs, side);
}

QString InstalledSidesTest::WaitWindow(const QRegularExpression& title, int timeoutMs, const TSide& side)
{
    return WaitWindow(title, timeoutMs, side.Messenger);
}

QString InstalledSidesTest::WaitWindow(const QRegularExpression& title, int timeoutMs, const QProcess* program)
{
    // xdotool does not take a process and a name together: the process's windows are named one by one.
    QString found;
    qxtest::WaitFor(
        [&] {
            for (const QString& id : ShownWindows(program))
                if (title.match(XDoTool({QStringLiteral("getwindowname"), id})).hasMatch()) {
                    found = id;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

bool InstalledSidesTest::HasWindow(const QString& title) { return !WaitWindow(title, 0).isEmpty(); }

QRect InstalledSidesTest::Geometry(const QString& window)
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

void InstalledSidesTest::Click(const QString& window, QPoint at)
{
    // The sides' windows open at the same places: the one clicked comes to the top first.
    XDoTool({QStringLiteral("windowraise"), window});
    XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void InstalledSidesTest::Keys(const QString& window, const QStringList& keys)
{
    XDoTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    XDoTool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + keys);
}

void InstalledSidesTest::TypeText(const QString& window, const QString& text)
{
    XDoTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
}

QImage InstalledSidesTest::Shot(const QString& window)
{
    QByteArray png;
    QImage shot;
    if (fX->Run(QStringLiteral("import"), {QStringLiteral("-window"), window, QStringLiteral("png:-")}, &png))
        shot.loadFromData(png, "PNG");
    return shot;
}

namespace {

// The underlines of the first row of links: where each link starts.
struct TLinkRow {
    int Y = -1;
    QList<int> Starts;
    bool operator==(const TLinkRow& o) const { return Y == o.Y && Starts == o.Starts; }
};

// Links are the page's only pure blue (their text is smoothed, their
// underline is not), so the topmost row of blue pixels is the underline of
// the first links; a gap of other pixels separates one link from the next.
TLinkRow FirstLinkRow(const QImage& shot)
{
    TLinkRow row;
    for (int y = 0; y < shot.height() && row.Y < 0; ++y) {
        QList<int> starts;
        int count = 0;
        bool inLink = false;
        for (int x = 0; x < shot.width(); ++x) {
            const bool blue = shot.pixel(x, y) == qRgb(0, 0, 255);
            if (blue && !inLink)
                starts << x;
            count += blue;
            inLink = blue;
        }
        if (count >= 3)
            row = {y, starts};
    }
    return row;
}

}  // namespace

bool InstalledSidesTest::ClickLink(const QString& window, int index)
{
    // The window shows before its page has drawn, and the page may still be
    // laying out or scrolling (a loaded machine draws late): a row counts
    // once two screenshots in a row agree on it.
    auto settledRow = [&](TLinkRow& row) {
        TLinkRow previous;
        return qxtest::WaitFor(
            [&] {
                row = FirstLinkRow(Shot(window));
                const bool settled = row.Starts.size() > index && row == previous;
                previous = row;
                return settled;
            },
            60000);
    };
    // Clicked until the links change (a click that came before the page took
    // input is lost); a link that takes its offer away leaves no row.
    for (int attempt = 0; attempt < 5; ++attempt) {
        TLinkRow link;
        if (!settledRow(link))
            return false;
        XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QString::number(link.Starts.at(index) + 6), QString::number(link.Y - 5), QStringLiteral("click"),
                 QStringLiteral("1")});
        if (qxtest::WaitFor(
                [&] {
                    const QImage shot = Shot(window);
                    return !shot.isNull() && !(FirstLinkRow(shot) == link);
                },
                5000))
            return true;
    }
    return false;
}

QImage InstalledSidesTest::SettledShot(const QString& window)
{
    // The sides' windows open at the same places, and a window brought up
    // draws a moment later: the picture counts once two in a row agree.
    XDoTool({QStringLiteral("windowraise"), window});
    QImage shot, previous;
    qxtest::WaitFor(
        [&] {
            previous = shot;
            shot = Shot(window);
            return !shot.isNull() && shot == previous;
        },
        30000);
    return shot;
}

bool InstalledSidesTest::ClickUntilChanged(const QString& window, QPoint at, const QRect& region)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QImage before = SettledShot(window).copy(region);
        if (before.isNull())
            return false;
        Click(window, at);
        if (qxtest::WaitFor(
                [&] {
                    const QImage now = Shot(window).copy(region);
                    return !now.isNull() && now != before;
                },
                10000))
            return true;
    }
    return false;
}

QStringList InstalledSidesTest::ShownWindows(const TSide& side) { return ShownWindows(side.Messenger); }

QStringList InstalledSidesTest::ShownWindows(const QProcess* program)
{
    return XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(program ? program->processId() : 0)})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool InstalledSidesTest::ChooseFromMenu(const QString& window, QPoint at, const QString& accelerator,
                                        const TSide& side)
{
    // A menu is a window of its own that the program maps some time after the
    // click; a key typed before that reaches the window under it instead, and
    // a second click on the button would close a menu that came late. So the
    // key waits for the menu: a new window below the button, taller than a
    // tool tip.
    const QStringList before = ShownWindows(side);
    const QRect frame = Geometry(window);
    const QPoint button = frame.topLeft() + at;
    auto menu = [&] {
        for (const QString& id : ShownWindows(side)) {
            if (before.contains(id))
                continue;
            const QRect r = Geometry(id);
            if (r.height() >= 40 && r.top() > button.y() && r.top() < button.y() + 60 && r.left() <= button.x() + 10)
                return id;
        }
        return QString();
    };
    QString shown;
    for (int attempt = 0; attempt < 5 && shown.isEmpty(); ++attempt) {
        if ((shown = menu()).isEmpty()) {
            Click(window, at);
            qxtest::WaitFor([&] { return !(shown = menu()).isEmpty(); }, 5000);
        }
    }
    if (shown.isEmpty())
        return false;
    // The open menu takes the keyboard whichever window has the focus.
    XDoTool({QStringLiteral("key"), accelerator});
    return qxtest::WaitFor([&] { return !ShownWindows(side).contains(shown); }, 5000);
}
