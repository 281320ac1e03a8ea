// Main-thread costs of the call pictures and the screen capture.
//  1. Screen capture: a selection dragged over a frozen 3840 x 2160 screen,
//     main-thread time per mouse step (event, frame update and repaint),
//     beside one full drawImage of the frozen screen in the same run.
//  2. Call picture: main-thread time per shown 320 x 240 frame in the call
//     panel's picture, and stretched to 1920 x 1080 in the detached window,
//     beside the time the decoder takes per frame.
// Runs on the offscreen platform with a 3840 x 2160 screen of its own.
#include "chat/calls/VideoImage.h"
#include "chat/capture/CopyScreenForm.h"
#include "engine/media/TestMediaDevices.h"
#include "engine/media/XvidDecoder.h"
#include "engine/media/XvidEncoder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int kScreenW = 3840, kScreenH = 2160;

// CPU time of the calling thread: what the main thread itself spends, apart
// from time it waits on workers or loses to other programs on the machine.
double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Counts the paints a widget gets, so a step ends when its repaint is done.
class TPaintCounter : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

// Runs the step and processes events until the widget has painted once more.
void StepAndPaint(QWidget* w, TPaintCounter& counter, const std::function<void()>& step)
{
    const int before = counter.Paints;
    step();
    QElapsedTimer deadline;
    deadline.start();
    // Sleeps while nothing is due, as the program's own event loop does, so a
    // wait on a worker does not count as main-thread work.
    while (counter.Paints == before && deadline.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (counter.Paints == before)
        std::fprintf(stderr, "a step did not repaint within 2 s\n");
}

QImage FrozenScreen()
{
    QImage img(kScreenW, kScreenH, QImage::Format_RGB32);
    for (int y = 0; y < kScreenH; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kScreenW; ++x)
            line[x] = qRgb(x * 7 + y, x + y * 3, x ^ y);
    }
    return img;
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void BenchSelectionDrag()
{
    TScreenGrab grab;
    grab.Image = FrozenScreen();
    auto* form = new TCopyScreenForm(grab, nullptr, nullptr, {}, TColor(0xC08040));
    TPaintCounter counter;
    StepAndPaint(form, counter, [&] {
        form->installEventFilter(&counter);
        form->show();
    });
    if (form->size() != QSize(kScreenW, kScreenH))
        std::printf("note: the capture window is %d x %d, not the screen's size\n", form->width(), form->height());

    // Drag out a selection, then move it about by its inside, as a user does.
    StepAndPaint(form, counter, [&] { SendMouse(form, QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton); });
    constexpr int steps = 200;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= steps; ++i)
        StepAndPaint(form, counter,
                     [&] { SendMouse(form, QEvent::MouseMove, QPoint(400 + i * 12, 300 + i * 7), Qt::LeftButton); });
    const double dragging = clock.nsecsElapsed() / 1e6 / steps;
    StepAndPaint(form, counter, [&] { SendMouse(form, QEvent::MouseButtonRelease, QPoint(2800, 1700), Qt::NoButton); });
    StepAndPaint(form, counter, [&] { SendMouse(form, QEvent::MouseButtonPress, QPoint(1500, 1000), Qt::LeftButton); });
    clock.start();
    for (int i = 1; i <= steps; ++i)
        StepAndPaint(form, counter,
                     [&] { SendMouse(form, QEvent::MouseMove, QPoint(1500 - i * 3, 1000 - i * 2), Qt::LeftButton); });
    const double moving = clock.nsecsElapsed() / 1e6 / steps;
    delete form;

    // The reference: the whole frozen screen drawn once onto a window-sized surface.
    QImage surface(kScreenW, kScreenH, QImage::Format_ARGB32_Premultiplied);
    double full = 1e9;
    for (int round = 0; round < 5; ++round) {
        clock.start();
        for (int i = 0; i < 10; ++i) {
            QPainter p(&surface);
            p.drawImage(QRectF(0, 0, kScreenW, kScreenH), grab.Image);
        }
        full = std::min(full, clock.nsecsElapsed() / 1e6 / 10);
    }
    std::printf("Selection on a %d x %d frozen screen: %.3f ms per drag step, %.3f ms per move step; "
                "one full drawImage %.3f ms; ratio %.2f (drag), %.2f (move)\n",
                kScreenW, kScreenH, dragging, moving, full, dragging / full, moving / full);
}

void BenchFrameDisplay()
{
    constexpr int frames = 300;
    std::vector<QByteArray> encoded;
    {
        TXvidEncoder encoder;
        for (int n = 0; n < frames; ++n)
            encoded.push_back(encoder.Encode(
                TTestMediaDevices::Pattern(n, TXvidEncoder::Width, TXvidEncoder::Height, true), 1 << 20));
    }
    std::vector<QImage> pictures(frames);
    TXvidDecoder decoder;
    QElapsedTimer clock;
    clock.start();
    double cpu = ThreadMs();
    for (int n = 0; n < frames; ++n)
        decoder.Decode(encoded[n], &pictures[n]);
    const double decode = (ThreadMs() - cpu) / frames;
    const double decodeWall = clock.nsecsElapsed() / 1e6 / frames;

    struct TShown {
        double Main, Wall;
    };
    auto shown = [&](QSize size) {
        auto* image = new TVideoImage;
        image->resize(size);
        TPaintCounter counter;
        StepAndPaint(image, counter, [&] {
            image->installEventFilter(&counter);
            image->show();
        });
        QElapsedTimer c;
        c.start();
        const double before = ThreadMs();
        for (int n = 0; n < frames; ++n)
            StepAndPaint(image, counter, [&] { image->SetImage(pictures[n]); });
        const TShown r{(ThreadMs() - before) / frames, c.nsecsElapsed() / 1e6 / frames};
        delete image;
        return r;
    };
    const TShown small = shown(QSize(320, 240));
    const TShown large = shown(QSize(1920, 1080));
    // What a stretch on the main thread alone would cost: each frame drawn
    // onto a surface of the window's size, without any widget around it.
    QImage surface(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    cpu = ThreadMs();
    for (int n = 0; n < frames; ++n) {
        QPainter p(&surface);
        p.drawImage(surface.rect(), pictures[n]);
    }
    const double stretch = (ThreadMs() - cpu) / frames;
    std::printf("Call picture, main-thread time per shown frame: %.3f ms at 320 x 240, %.3f ms at 1920 x 1080; "
                "decode %.3f ms per frame; ratio %.2f (320 x 240), %.2f (1920 x 1080)\n",
                small.Main, large.Main, decode, small.Main / decode, large.Main / decode);
    std::printf("  wall time per shown frame (waits included): %.3f ms at 320 x 240, %.3f ms at 1920 x 1080; "
                "decode %.3f ms wall\n",
                small.Wall, large.Wall, decodeWall);
    std::printf("  a plain drawImage stretching a frame to 1920 x 1080 on the main thread: %.3f ms\n", stretch);
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir temp;
    const QString config = temp.path() + QStringLiteral("/screen.json");
    {
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("{\"screens\":[{\"name\":\"bench\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                               "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                    .arg(kScreenW)
                    .arg(kScreenH)
                    .toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    BenchSelectionDrag();
    BenchFrameDisplay();
    return 0;
}
