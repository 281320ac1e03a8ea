// One tick of the tray's flashing while 500 conversations wait: the main
// window logged in to the stand-in, 500 entries in its unread queue, the tick
// run by hand (it alternates the blank frame and the newest sender's
// picture). Twice: with the same newest entry throughout, and with a new
// newest entry before every tick (its picture made anew). Reference, same
// run: QSystemTrayIcon::setIcon of a prepared icon, alternating as the tick
// does. Runs on QT_QPA_PLATFORM when set (xcb under Xvfb with a tray host
// draws both icons for real), else offscreen. Goal: a tick under 1 ms.
#include "bench/support/BenchSupport.h"
#include "bench/support/StandinSeed.h"
#include "chat/ChatWindows.h"
#include "engine/core/QuorvixClient.h"
#include "engine/core/QuorvixMessage.h"
#include "shell/main/MainForm.h"
#include "shell/main/MainFormChatHost.h"
#include "shell/main/NoChatWindows.h"
#include "shell/util/ShellUtils.h"
#include "tests/support/LoopbackClient.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kConversations = 500;
constexpr int kTicks = 2000;
const QString kOwner = QStringLiteral("30000");

QString Contact(int i) { return QString::number(30001 + i); }

TUnreadMessage Waiting(const QString& from)
{
    return TUnreadMessage{std::make_shared<TQuorvixMessage>(from, kOwner, QStringLiteral("\"宋体\", 9, [], [clBlack]"),
                                                            QStringLiteral("在吗？")),
                          nullptr, false};
}

}  // namespace

int main(int argc, char** argv)
{
    qxbench::StartWebEngine();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qx.*.debug=false\nqx.*.info=false"));
    QTemporaryDir temp;
    qxbench::UseOwnUserFolders(temp.path());
    const QString program = temp.path() + QStringLiteral("/GXQM/");
    qxbench::CopyTree(QStringLiteral(QX_SOURCE_DIR "/data/GXQM"), program.chopped(1));
    TQuorvixSkinForm::SetSkinsFolder(program + QStringLiteral("Skins"));
    PlaySoundHook() = [](const QString&) {};

    qxbench::TBenchStandin standin(temp.path() + QStringLiteral("/server"));
    if (!standin.Start(kOwner, kConversations, Contact))
        return 1;

    TNoChatWindows windows;
    TMainForm form(program, windows);
    qxloopback::PointAt(*form.QuorvixClient, standin.Server.Port());
    form.QuorvixClient->Login(kOwner, QStringLiteral("pw"), 1, QString(), false);
    TMainFormChatHost& host = form.ChatHost();
    if (!qxbench::Pump([&] { return form.IsLoggedIn() && host.SettingsLoaded(); }, 60000)) {
        std::fprintf(stderr, "the main window did not log in\n");
        return 1;
    }
    for (int i = 0; i < kConversations; ++i)
        host.Unread().Add(Contact(i), Waiting(Contact(i)));
    if (host.Unread().EntryCount() != kConversations) {
        std::fprintf(stderr, "%d entries wait, not %d\n", host.Unread().EntryCount(), kConversations);
        return 1;
    }
    host.TimerForFlashTrayIcon()->stop();  // the bench ticks by hand

    // Nanoseconds per tick, the tick alone timed.
    auto ours = [&](bool newNewest) {
        qint64 total = 0;
        QElapsedTimer t;
        for (int n = 0; n < kTicks; ++n) {
            if (newNewest) {  // the oldest conversation writes again and becomes the newest
                const QString key = host.Unread().Keys().front();
                host.Unread().Take(key);
                host.Unread().Add(key, Waiting(key));
            }
            t.start();
            host.TimerForFlashTrayIconTimer();
            total += t.nsecsElapsed();
            QCoreApplication::processEvents();
        }
        if (host.Unread().EntryCount() != kConversations || host.FlashPicture().isNull()) {
            std::fprintf(stderr, "the queue or the flash picture went wrong\n");
            std::exit(1);
        }
        return total / double(kTicks);
    };
    QSystemTrayIcon reference;
    QPixmap blank(16, 16), picture(16, 16);
    blank.fill(Qt::transparent);
    picture.fill(QColor(60, 120, 200));
    const QIcon frames[2] = {QIcon(blank), QIcon(picture)};
    reference.setIcon(frames[1]);
    reference.show();
    auto bare = [&] {
        qint64 total = 0;
        QElapsedTimer t;
        for (int n = 0; n < kTicks; ++n) {
            t.start();
            reference.setIcon(frames[n % 2]);
            total += t.nsecsElapsed();
            QCoreApplication::processEvents();
        }
        return total / double(kTicks);
    };

    bare();  // warm both up once
    ours(false);
    const double referenceNs = bare();
    const double sameNs = ours(false);
    const double changingNs = ours(true);
    std::printf("tray tick with %d conversations waiting (%s, %d ticks)\n", kConversations,
                qPrintable(QGuiApplication::platformName()), kTicks);
    std::printf("  reference (QSystemTrayIcon::setIcon of a prepared icon): %8.1f us\n", referenceNs / 1000);
    std::printf("  ours, same newest entry:                                 %8.1f us   ratio %6.2f (goal < 1 ms)\n",
                sameNs / 1000, sameNs / referenceNs);
    std::printf("  ours, a new newest entry before each tick:               %8.1f us   ratio %6.2f (goal < 1 ms)\n",
                changingNs / 1000, changingNs / referenceNs);
    form.QuorvixClient->Logout();
    qxbench::Pump([] { return false; }, 200);
    return 0;
}
