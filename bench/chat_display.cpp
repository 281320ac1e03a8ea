// The chat display under a long conversation.
//  1. 10,000 messages of mixed lengths through the chat window's
//     AppendMessageHtml until the last is in the document and scrolled to,
//     beside the same skeleton and blocks loaded as one document from a file
//     in the same run. Goal: within 3x.
//  2. One more message appended to the display of 10,000, until it is in the
//     document and scrolled to. Goal: under 16 ms.
// Runs on the offscreen platform with Qt WebEngine.
#include "chat/display/ChatDisplay.h"
#include "chat/display/ChatHtml.h"
#include "chat/talking/TalkingForm.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/BenchTalkingHost.h"
#include "engine/util/GeneralHelpers.h"
#include "platform/DayTime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMessages = 10000;
const QString kFont = QStringLiteral("\"宋体\", 10, [Bold], [clRed]");

QString MessageText(int i)
{
    // Mixed lengths: short lines, sentences, and now and then a long paragraph.
    static const QString word = QStringLiteral("消息 text & <markup> ");
    const int words = (i % 10 == 0) ? 40 : (i % 3 == 0) ? 8 : 2;
    return QStringLiteral("#%1 ").arg(i) + word.repeated(words);
}

QVariant Evaluate(QWebEnginePage* page, const QString& script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    qxbench::Pump([&] { return done; }, 60000);
    return result;
}

// The last block is in the document and the view is at the bottom. Blocks
// are counted in the body and in the display's packed groups of old ones.
QString ReadyScript(int children)
{
    return QStringLiteral("(function(){var b=document.body;if(!b)return false;"
                          "var n=b.childElementCount,c=b.firstElementChild;"
                          "while(c&&c.classList.contains('%2')){n+=c.childElementCount-1;c=c.nextElementSibling;}"
                          "return n>=%1&&window.scrollY+window.innerHeight>=document.documentElement.scrollHeight-1;})()")
        .arg(children)
        .arg(ChatHtml::PastClass);
}

bool WaitReady(QWebEnginePage* page, int children)
{
    return qxbench::Pump([&] { return Evaluate(page, ReadyScript(children)).toBool(); }, 120000);
}

}  // namespace

int main(int argc, char** argv)
{
    qxbench::StartWebEngine();
    QApplication app(argc, argv);
    QTemporaryDir temp;
    TQuorvixSkinForm::SetSkinsFolder(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins"));
    const QString folder = QStringLiteral(QX_SOURCE_DIR "/data/GXQM/");
    const double now = NowDays();

    // Ours: appends through the window.
    qxbench::TBenchTalkingHost host(folder);
    auto* form = new TTalkingForm(&host);
    form->resize(560, 480);
    form->show();
    if (!qxbench::Pump([&] { return form->IsDisplayLoaded(); }, 60000)) {
        std::printf("chat_display: the display did not load\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kMessages; ++i)
        form->AppendMessageHtml(i % 2 ? QStringLiteral("张三") : QStringLiteral("李四"), kFont, false, false,
                                now - (kMessages - i) / 86400.0, MessageText(i), true);
    if (!WaitReady(form->Display()->page(), 2 * kMessages)) {
        std::printf("chat_display: the appended messages did not all arrive\n");
        return 1;
    }
    const double ours = t.nsecsElapsed() / 1e6;

    // Reference: the same skeleton and blocks as one document from a file.
    TFontRec font;
    StringToFont(kFont, font, true);
    QString blocks;
    for (int i = 0; i < kMessages; ++i) {
        const QString name = i % 2 ? QStringLiteral("张三") : QStringLiteral("李四");
        const QString header = ChatHtml::HeaderText(name, DaysToDateTime(now - (kMessages - i) / 86400.0),
                                                    QDate::currentDate(), false);
        blocks += ChatHtml::MessageHtml(ChatHtml::PeerHeaderColor, TextToHTMLWithLinks(header, true), font,
                                        TextToHTMLWithLinks(MessageText(i), true));
    }
    QString document = ChatHtml::Skeleton(QUrl::fromLocalFile(folder).toString());
    document.insert(document.indexOf(QStringLiteral("</body>")), blocks);
    document.replace(QStringLiteral("</body>"),
                     QStringLiteral("<script>window.scrollTo(0, document.documentElement.scrollHeight);</script></body>"));
    const QString file = temp.filePath(QStringLiteral("conversation.html"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(document.toUtf8()) < 0)
        return 1;
    out.close();
    QWebEngineView view;
    view.resize(form->Display()->size());
    view.show();
    t.restart();
    view.load(QUrl::fromLocalFile(file));
    if (!WaitReady(view.page(), 2 * kMessages)) {
        std::printf("chat_display: the reference document did not load\n");
        return 1;
    }
    const double reference = t.nsecsElapsed() / 1e6;

    // One more message into the display of 10,000: median of several.
    std::vector<double> one;
    for (int k = 0; k < 9; ++k) {
        const int before = 2 * (kMessages + k);
        t.restart();
        form->AppendMessageHtml(QStringLiteral("张三"), kFont, false, false, now, MessageText(k), true);
        if (!WaitReady(form->Display()->page(), before + 2))
            return 1;
        one.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(one.begin(), one.end());
    // Reference for one append: the same block inserted into the reference
    // document by a script that scrolls to the bottom, timed inside the page
    // (the page engine's own layout and scroll of 10,000 messages).
    std::vector<double> plain;
    const QString block = ChatHtml::MessageHtml(ChatHtml::PeerHeaderColor, QStringLiteral("x"), font,
                                                TextToHTMLWithLinks(MessageText(1), true));
    for (int k = 0; k < 9; ++k) {
        t.restart();
        Evaluate(view.page(), QStringLiteral("document.body.insertAdjacentHTML('beforeend', %1);"
                                             "window.scrollTo(0, document.documentElement.scrollHeight);1")
                                  .arg(QStringLiteral("'") + QString(block).replace(QLatin1Char('\''), QStringLiteral("\\'")) +
                                       QStringLiteral("'")));
        plain.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(plain.begin(), plain.end());

    std::printf("chat_display: %d messages appended and scrolled to: %.0f ms\n", kMessages, ours);
    std::printf("chat_display: the same as one document from a file:   %.0f ms\n", reference);
    std::printf("chat_display: ratio %.2f (goal: within 3x)\n", ours / reference);
    std::printf("chat_display: one append into %d messages: %.1f ms median (goal: under 16 ms)\n", kMessages,
                one[one.size() / 2]);
    std::printf("chat_display: one insert and scroll by script into the reference document: %.1f ms median\n",
                plain[plain.size() / 2]);
    std::printf("chat_display: ratio %.2f\n", one[one.size() / 2] / plain[plain.size() / 2]);
    delete form;
    return 0;
}
