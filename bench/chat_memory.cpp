// The messenger's memory with a chat window open while messages keep arriving:
// 10,000 messages into one open chat window, through the window's own entry
// for an arriving message, on an X server of its own (Xvfb, when installed;
// the offscreen platform otherwise). Prints the resident memory after 1,000
// messages (the reference) and after 10,000, and their ratio.
// Goal: at most 1.2x.
#include "bench/support/BenchSupport.h"
#include "bench/support/BenchTalkingHost.h"
#include "chat/display/ChatDisplay.h"
#include "chat/display/ChatHtml.h"
#include "chat/talking/TalkingForm.h"
#include "engine/core/QuorvixMessage.h"
#include "platform/DayTime.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QApplication>
#include <QFile>
#include <QWebEnginePage>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kReference = 1000;
constexpr int kMessages = 10000;
constexpr int kBatch = 50;  // about what arrives while the display takes one script

// Resident memory of this process in MiB.
double ResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// An X server on a display it picks itself; its pid, or 0 when Xvfb is missing.
pid_t StartXvfb()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[32] = {};
    const ssize_t n = pid > 0 ? ::read(fds[0], buffer, sizeof buffer - 1) : -1;
    ::close(fds[0]);
    if (n <= 0) {
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
        return 0;
    }
    std::string display(buffer, size_t(n));
    display = ":" + display.substr(0, display.find('\n'));
    ::setenv("DISPLAY", display.c_str(), 1);
    return pid;
}

QString MessageText(int i)
{
    static const QString word = QStringLiteral("消息 text & <markup> ");
    const int words = (i % 10 == 0) ? 40 : (i % 3 == 0) ? 8 : 2;
    return QStringLiteral("#%1 ").arg(i) + word.repeated(words);
}

// The display holds this many blocks (the packed groups of old ones counted).
int BlocksShown(QWebEnginePage* page)
{
    int count = -1;
    page->runJavaScript(QStringLiteral("(function(){var b=document.body;if(!b)return 0;"
                                       "var n=b.childElementCount,c=b.firstElementChild;"
                                       "while(c&&c.classList.contains('%1')){n+=c.childElementCount-1;"
                                       "c=c.nextElementSibling;}return n;})()")
                            .arg(ChatHtml::PastClass),
                        [&](const QVariant& v) { count = v.toInt(); });
    qxbench::Pump([&] { return count >= 0; }, 60000);
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    const pid_t xvfb = StartXvfb();
    qputenv("QT_QPA_PLATFORM", xvfb ? "xcb" : "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    int status = 0;
    {
        QApplication app(argc, argv);
        TQuorvixSkinForm::SetSkinsFolder(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins"));
        qxbench::TBenchTalkingHost host(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/"));
        auto* form = new TTalkingForm(&host);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->resize(560, 480);
        form->show();
        if (!qxbench::Pump([&] { return form->IsDisplayLoaded(); }, 60000)) {
            std::printf("chat_memory: the display did not load\n");
            return 1;
        }
        const int before = BlocksShown(form->Display()->page());
        double reference = 0;
        double ours = 0;
        const double start = NowDays();
        for (int sent = 0; sent < kMessages;) {
            for (int k = 0; k < kBatch; ++k, ++sent) {
                TQuorvixMessage m(sent % 2 ? QStringLiteral("10002") : QStringLiteral("10001"), QString(),
                                  QStringLiteral("\"宋体\", 10, [Bold], [clRed]"), MessageText(sent));
                m.SendTime = start + sent / 86400.0;
                form->AddMessage(m, false);
            }
            // Each message is a header and a body block; wait until all are shown.
            if (!qxbench::Pump([&] { return BlocksShown(form->Display()->page()) >= before + 2 * sent; }, 120000)) {
                std::printf("chat_memory: the display fell behind at %d messages\n", sent);
                return 1;
            }
            if (sent == kReference)
                reference = ResidentMiB();
        }
        ours = ResidentMiB();
        std::printf("chat_memory: platform %s\n", xvfb ? "xcb on Xvfb" : "offscreen (no Xvfb)");
        std::printf("chat_memory: resident after %d messages: %.1f MiB (reference)\n", kReference, reference);
        std::printf("chat_memory: resident after %d messages: %.1f MiB\n", kMessages, ours);
        std::printf("chat_memory: ratio %.2f (goal: at most 1.2)\n", reference > 0 ? ours / reference : 0.0);
        form->close();
        status = reference > 0 ? 0 : 1;
    }
    if (xvfb) {
        ::kill(xvfb, SIGTERM);
        ::waitpid(xvfb, nullptr, 0);
    }
    return status;
}
