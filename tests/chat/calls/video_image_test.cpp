// The call picture as the user sees it: grabbed pixels of the control.
#include "chat/calls/VideoImage.h"
#include "tests/support/TestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A call-sized frame: left half one colour, right half another.
QImage Halves(QColor left, QColor right)
{
    QImage img(320, 240, QImage::Format_BGR888);
    QPainter p(&img);
    p.fillRect(0, 0, 160, 240, left);
    p.fillRect(160, 0, 160, 240, right);
    return img;
}

bool ShowsHalves(TVideoImage& image, QColor left, QColor right)
{
    return qxtest::WaitFor([&] {
        const QImage shot = image.grab().toImage();
        const int w = shot.width(), h = shot.height();
        for (const QPoint at : {QPoint(2, 2), QPoint(w / 2 - 3, h - 3), QPoint(2, h / 2)})
            if (shot.pixelColor(at) != left)
                return false;
        for (const QPoint at : {QPoint(w / 2 + 2, 2), QPoint(w - 3, h - 3), QPoint(w - 3, h / 2)})
            if (shot.pixelColor(at) != right)
                return false;
        return true;
    });
}

}  // namespace

// Small controls draw directly; large ones get frames stretched by a worker.
// Either way each frame fills the control and a newer frame replaces the last.
TEST(VideoImage, EachNewFrameFillsTheControlAtAnySize)
{
    for (const QSize size : {QSize(320, 240), QSize(160, 120), QSize(1280, 720), QSize(1918, 1081)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        TVideoImage image;
        image.resize(size);
        image.show();
        image.SetImage(Halves(Qt::red, Qt::blue));
        EXPECT_TRUE(ShowsHalves(image, Qt::red, Qt::blue));
        for (int n = 0; n < 5; ++n)
            image.SetImage(Halves(Qt::green, Qt::yellow));
        image.SetImage(Halves(Qt::white, Qt::black));
        EXPECT_TRUE(ShowsHalves(image, Qt::white, Qt::black));
        // A resize draws the newest frame at the new size, not an old stretch.
        image.resize(size.width() / 2 + 7, size.height() / 2 + 3);
        EXPECT_TRUE(ShowsHalves(image, Qt::white, Qt::black));
    }
}
