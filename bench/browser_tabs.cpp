// Thirty tabs of the browser on a local page, switched through until the last
// one has loaded, beside thirty bare web views of one profile loading the same
// page in the same run.
#include "bench/support/BrowserBench.h"
#include "browser/main/MainFrm.h"
#include "browser/tabs/GXWebPage.h"
#include "browser/tabs/TabContainer.h"
#include "browser/tabs/ToolButton.h"
#include "browser/tabs/WebBrowserPage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

constexpr int kTabs = 30;

// Pumps events in 5 ms slices until done() holds or ms pass (120 s by default), then asks done()
// once more, so a timeout returns false; the callers here ignore the result, so a run that times
// out still reports its elapsed time.
bool WaitUntil(const std::function<bool()>& done, int ms = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

QString PageUrl(int port, int run, int i)
{
    return QStringLiteral("http://127.0.0.1:%1/page?r=%2&i=%3").arg(port).arg(run).arg(i);
}

// Opens kTabs bare views, all on BrowserProfile(), in one stacked widget, each made current as it
// is added; times from the first view to kTabs loadFinished signals, which count failed loads as
// well.
double Bare(int port, int run)
{
    QStackedWidget stack;
    stack.resize(1024, 700);
    stack.show();
    QElapsedTimer t;
    t.start();
    int loaded = 0;
    std::vector<QWebEngineView*> views;
    for (int i = 0; i < kTabs; ++i) {
        auto* view = new QWebEngineView(&stack);
        view->setPage(new QWebEnginePage(BrowserProfile(), view));
        QObject::connect(view, &QWebEngineView::loadFinished, [&loaded](bool) { ++loaded; });
        stack.addWidget(view);
        stack.setCurrentWidget(view);
        view->load(QUrl(PageUrl(port, run, i)));
        views.push_back(view);
    }
    WaitUntil([&] { return loaded >= kTabs; });
    // The time is taken before the views are deleted, so their teardown is not counted.
    const double ms = t.nsecsElapsed() / 1e6;
    for (auto* v : views)
        delete v;
    return ms;
}

// Same measure through the browser: the history writer is swapped for a no-op, kTabs tabs are
// opened, then every tab is selected in strip order, and the clock stops when kTabs page loads
// have finished.
double Ours(int port, int run, const QString& folder)
{
    TGXFrmMain main(folder);
    main.HistoryBuffer.Writer = [](const std::vector<THistoryRec>&) {};
    main.showMaximized();
    QElapsedTimer t;
    t.start();
    int loaded = 0;
    for (int i = 0; i < kTabs; ++i) {
        TGXWebBrowserPage* page = main.OpenUrlInTab(PageUrl(port, run, i), true, false);
        QObject::connect(page->WebPage(), &QWebEnginePage::loadFinished, [&loaded](bool) { ++loaded; });
    }
    // Switch through every tab, as a user does.
    for (TGXToolButton* b : main.TabStrip()->Tabs())
        main.SelectPage(b->Page(), b);
    WaitUntil([&] { return loaded >= kTabs; });
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    qxbench::TBrowserBenchApp app(argc, argv);

    httplib::Server server;
    // Each page has a title carrying the i parameter and 200 paragraphs.
    server.Get("/page", [](const httplib::Request& req, httplib::Response& res) {
        std::string body = "<html><head><title>Tab " + req.get_param_value("i") + "</title></head><body>";
        for (int i = 0; i < 200; ++i)
            body += "<p>A paragraph of text on the local page, line " + std::to_string(i) + ".</p>";
        res.set_content(body + "</body></html>", "text/html");
    });
    // The favicon request gets a plain 404.
    server.Get("/favicon.ico", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // Binds a free loopback port; listen_after_bind blocks, so it runs on its own thread and the
    // Qt event loop stays on the main thread.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    // Spins until the server runs, so the first load is not refused.
    while (!server.is_running())
        std::this_thread::yield();

    QTemporaryDir folder;
    QDir().mkpath(folder.path() + "/Extensions");
    // Run 0 warms up the engine and its time is dropped.
    Bare(port, 0);  // warm the engine up once
    std::vector<double> bare, ours;
    // Bare views get even run numbers (2, 4, 6) and the browser odd ones (3, 5, 7), so no address
    // is loaded twice in the whole program.
    for (int run = 1; run <= 3; ++run) {
        bare.push_back(Bare(port, run * 2));
        ours.push_back(Ours(port, run * 2 + 1, folder.path() + u'/'));
    }
    std::sort(bare.begin(), bare.end());
    std::sort(ours.begin(), ours.end());
    // Each vector holds three sorted times, so index 1 is the median.
    std::printf("30 tabs to the last page loaded (median of 3): ours %.0f ms, bare views %.0f ms, ratio %.2f (goal < 1.5)\n",
                ours[1], bare[1], ours[1] / bare[1]);
    // The server is stopped before the join, because listen_after_bind returns only after stop.
    server.stop();
    serving.join();
    return 0;
}
