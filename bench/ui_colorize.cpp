// Recolouring and skinned-form resize costs.
//  1. ColorizeBitmap on a 1920 x 1080 image, in megapixels per second, beside a
//     plain per-pixel copy of the same image measured in the same run.
//  2. A skinned form's resize work (window region, frame render, one paint)
//     at 800 x 600 and 1920 x 1080, beside a plain fill of the same area.
// Uses the skins of data/GXQM in the source tree; runs on the offscreen platform.
#include "platform/graphics/ColorChange.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <functional>

namespace {

// Best of several runs, in seconds per call.
double Time(const std::function<void()>& fn, int reps)
{
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < reps; ++i)
            fn();
        best = std::min(best, t.nsecsElapsed() / 1e9 / reps);
    }
    return best;
}

QImage TestImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            p[0] = uchar(x * 7 + y);
            p[1] = uchar(x + y * 3);
            p[2] = uchar(x ^ y);
        }
    }
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QImage source = TestImage(1920, 1080);
    const double mp = 1920.0 * 1080.0 / 1e6;
    QImage work = source;
    const double colorize = Time([&] { ColorizeBitmap(work, RGBColor(40, 160, 90)); }, 5);
    QImage copy(source.size(), QImage::Format_RGB888);
    const double plain = Time([&] {
        for (int y = 0; y < source.height(); ++y) {
            const uchar* s = source.constScanLine(y);
            uchar* d = copy.scanLine(y);
            for (int x = 0; x < source.width() * 3; x += 3) {
                d[x] = s[x];
                d[x + 1] = s[x + 1];
                d[x + 2] = s[x + 2];
            }
        }
    }, 5);
    std::printf("ColorizeBitmap 1920x1080: %.1f MP/s; per-pixel copy: %.1f MP/s; colorize time / copy time %.2f\n",
                mp / colorize, mp / plain, colorize / plain);

    // The source tree is the parent of this file's folder.
    QDir root = QFileInfo(QStringLiteral(__FILE__)).absoluteDir();
    root.cdUp();
    TQuorvixSkinForm::SetSkinsFolder(root.filePath(QStringLiteral("data/GXQM/Skins")));
    TQuorvixSkinForm form;
    if (!form.HasSkin()) {
        std::fprintf(stderr, "%s\n", qPrintable(form.SkinError()));
        return 1;
    }
    form.show();
    for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
        form.setMaximumSize(size);
        form.resize(size);
        QImage target(size, QImage::Format_RGB32);
        const double resize = Time([&] {
            const QRegion r = form.BuildWindowRegion();
            form.RenderFrame();
            form.render(&target);
            if (r.isEmpty())
                std::abort();
        }, 20);
        const double fill = Time([&] {
            QPainter p(&target);
            p.fillRect(target.rect(), Qt::gray);
        }, 20);
        std::printf("Skinned form resize %dx%d: %.3f ms (region + frame + paint); plain fill: %.3f ms; ratio %.1f\n",
                    size.width(), size.height(), resize * 1e3, fill * 1e3, resize / fill);
    }
    return 0;
}
