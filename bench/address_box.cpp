// Typing in the browser's address box with a large history (30,000 and
// 300,000 addresses in the browser's own history file): the longest stall of
// the event loop after each key, measured by a 1 ms probe timer, beside a bare
// QCompleter over a QStringListModel of the same addresses in the same run;
// and the window's start-up (made and shown) with 30,000 addresses beside
// 100.
#include "bench/support/BrowserBench.h"
#include "browser/data/AddressCompletion.h"
#include "browser/main/MainFrm.h"
#include "browser/nav/Navigation.h"
#include "platform/AtomicFile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kKeyGapMs = 120;  // a fast typist; the stall of a key is what the loop shows before the next
constexpr int kStartRuns = 5;

QString Address(int i)
{
    return QStringLiteral("http://site%1.example.com/news/%2/page.html?id=%3").arg(i % 997).arg(i / 997).arg(i);
}

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// The history file as the browser writes it, oldest first.
bool WriteHistory(const QString& folder, int count)
{
    QDir().mkpath(folder + QStringLiteral("/Extensions"));
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<History xmlns=\"GXHistory\">\n";
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-M-d hh:mm"));
    for (int i = 0; i < count; ++i) {
        const QString url = Escaped(Address(i));
        xml += QStringLiteral("  <Item xmlns=\"%1\" WebName=\"新闻页面 %2 - Example\" NavTime=\"%3\">%1</Item>\n")
                   .arg(url)
                   .arg(i)
                   .arg(now)
                   .toUtf8();
    }
    xml += "</History>\n";
    return WriteFileAtomically(folder + QStringLiteral("/Extensions/History.xml"), xml);
}

// The newest addresses first, as the browser's completer lists them.
QStringList NewestFirst(int count)
{
    QStringList all;
    all.reserve(count);
    for (int i = count - 1; i >= 0; --i)
        all << Address(i);
    return all;
}

// What is typed: a site that many addresses share, then one address nearly whole.
const QStringList kTexts = {QStringLiteral("site42.example"), QStringLiteral("news/7/page.html?id=69")};

// Types every text into the line edit, one key each kKeyGapMs, and returns
// each key's longest gap between the probe's ticks.
std::vector<double> TypeAndProbe(QLineEdit* edit, const std::function<void()>& beforeText)
{
    std::vector<double> stalls;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    int key = -1;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (key >= 0)
            stalls[size_t(key)] = std::max(stalls[size_t(key)], (now - last) / 1e6);
        last = now;
    });
    probe.start();
    for (const QString& text : kTexts) {
        beforeText();
        for (const QChar c : text) {
            qxbench::Pump([] { return false; }, kKeyGapMs);
            stalls.push_back(0);
            // The key arrives through the event loop, as a user's does; the
            // probe's gap over it is the stall the user sees.
            QTimer::singleShot(0, edit, [edit, c, &key, &stalls] {
                key = int(stalls.size()) - 1;
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(edit, &press);
                QCoreApplication::sendEvent(edit, &release);
            });
        }
        qxbench::Pump([] { return false; }, kKeyGapMs * 3);
    }
    probe.stop();
    return stalls;
}

double Max(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

struct TTyping {
    double Longest = 0, Median = 0;
    int Shown = 0;  // rows the list showed for the last text
};

TTyping Summary(const std::vector<double>& stalls, int shown)
{
    return {Max(stalls), qxbench::Median(stalls), shown};
}

TTyping Ours(const QString& folder, int count)
{
    TGXFrmMain main(folder + u'/');
    main.HistoryBuffer.Writer = [](const std::vector<THistoryRec>&) {};
    main.show();
    main.activateWindow();
    TAddressCompletion* completion = main.Nav->Completion();
    if (!qxbench::Pump([&] { return completion->Count() == count; }, 300000)) {
        std::printf("the history index holds %d of %d addresses: broken\n", completion->Count(), count);
        std::exit(1);
    }
    QLineEdit* edit = main.cbURL->lineEdit();
    edit->setFocus();
    const std::vector<double> stalls = TypeAndProbe(edit, [edit] { edit->clear(); });
    const QAbstractItemView* popup = main.cbURL->completer()->popup();
    return Summary(stalls, popup->isVisible() ? popup->model()->rowCount() : 0);
}

TTyping Reference(int count)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* model = new QStringListModel(NewestFirst(count), &window);
    auto* completer = new QCompleter(model, &window);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setMaxVisibleItems(TGXNavigation::kMaxCompletions);
    edit->setCompleter(completer);
    window.resize(800, 40);
    edit->resize(780, 24);
    window.show();
    window.activateWindow();
    edit->setFocus();
    const std::vector<double> stalls = TypeAndProbe(edit, [edit] { edit->clear(); });
    return Summary(stalls, completer->popup()->isVisible() ? completer->completionCount() : 0);
}

// Milliseconds from making the window to its being shown on the screen.
double StartUp(const QString& folder)
{
    QElapsedTimer t;
    t.start();
    TGXFrmMain main(folder + u'/');
    main.HistoryBuffer.Writer = [](const std::vector<THistoryRec>&) {};
    main.show();
    qxbench::Pump([&] { return main.windowHandle() && main.windowHandle()->isExposed(); });
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    qxbench::TBrowserBenchApp app(argc, argv);

    QTemporaryDir root;
    const QString small = root.path() + QStringLiteral("/h100"), mid = root.path() + QStringLiteral("/h30000"),
                  large = root.path() + QStringLiteral("/h300000");
    if (!WriteHistory(small, 100) || !WriteHistory(mid, 30000) || !WriteHistory(large, 300000))
        return 1;

    // Start-up: one window first to start the web engine, then turn by turn.
    StartUp(small);
    std::vector<double> with100, with30000;
    for (int run = 0; run < kStartRuns; ++run) {
        with100.push_back(StartUp(small));
        with30000.push_back(StartUp(mid));
    }
    const double s100 = qxbench::Median(with100), s30000 = qxbench::Median(with30000);

    bool met = s30000 / s100 <= 1.2;
    for (const auto& [folder, count] : {std::pair{mid, 30000}, std::pair{large, 300000}}) {
        const TTyping ours = Ours(folder, count);
        const TTyping reference = Reference(count);
        std::printf("typing %d keys with %d addresses: longest stall ours %.1f ms, QCompleter over QStringListModel "
                    "%.1f ms, ratio %.3f (goal <= 16 ms and <= 1); median stall ours %.1f ms, reference %.1f ms; "
                    "rows shown ours %d, reference %d\n",
                    int(kTexts.join(QString()).size()), count, ours.Longest, reference.Longest,
                    ours.Longest / reference.Longest, ours.Median, reference.Median, ours.Shown, reference.Shown);
        met = met && ours.Longest <= 16 && ours.Longest <= reference.Longest;
    }
    std::printf("start-up (window made and shown, median of %d): with 30000 addresses %.0f ms, with 100 %.0f ms, "
                "ratio %.2f (goal <= 1.2)\n",
                kStartRuns, s30000, s100, s30000 / s100);
    std::printf("%s\n", met ? "goals met" : "goals NOT met");
    return 0;
}
