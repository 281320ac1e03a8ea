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
#include "ui/web/SceneGraphChoice.h"

#include <QApplication>
#include <QWebEnginePage>
#include <cstdio>

namespace {

constexpr int kReference = 1000;
constexpr int kMessages = 10000;
constexpr int kBatch = 50;  // about what arrives while the display takes one script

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
    const pid_t xvfb = qxbench::StartXvfb();
    qputenv("QT_QPA_PLATFORM", xvfb ? "xcb" : "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    int status = 0;
    {
        QApplication app(argc, argv);
        // As the messenger draws its web views.
        const bool softwareScenes = UseSoftwareScenesWithoutGpu();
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
                reference = qxbench::ResidentMiB();
        }
        ours = qxbench::ResidentMiB();
        std::printf("chat_memory: platform %s, %s scenes\n", xvfb ? "xcb on Xvfb" : "offscreen (no Xvfb)",
                    softwareScenes ? "software" : "OpenGL");
        std::printf("chat_memory: resident after %d messages: %.1f MiB (reference)\n", kReference, reference);
        std::printf("chat_memory: resident after %d messages: %.1f MiB\n", kMessages, ours);
        std::printf("chat_memory: ratio %.2f (goal: at most 1.2)\n", reference > 0 ? ours / reference : 0.0);
        form->close();
        status = reference > 0 ? 0 : 1;
    }
    if (xvfb) {
        qxbench::StopProcess(xvfb);
    }
    return status;
}
