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

// Enlarged frames are written straight into the window's surface, others go
// through the painter; either way each frame fills the control and a newer
// frame replaces the last.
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

// A paint of part of the picture (an uncovered strip, the area around the own
// picture in its corner) writes only that part, at the control's place in the
// surface: the corner and everything outside keep their pixels.
TEST(VideoImage, APaintOfPartOfThePictureWritesOnlyThatPart)
{
    TVideoImage image;
    image.resize(960, 720);
    image.SetImage(Halves(Qt::red, Qt::blue));
    const QRect corner(800, 600, 120, 90);
    QImage surface(1000, 760, QImage::Format_RGB32);
    surface.fill(Qt::magenta);
    image.render(&surface, QPoint(30, 20), QRegion(image.rect()) - corner);

    const QPoint at(30, 20);
    EXPECT_EQ(surface.pixelColor(at + QPoint(0, 0)), QColor(Qt::red));
    EXPECT_EQ(surface.pixelColor(at + QPoint(470, 719)), QColor(Qt::red));
    EXPECT_EQ(surface.pixelColor(at + QPoint(490, 0)), QColor(Qt::blue));
    EXPECT_EQ(surface.pixelColor(at + QPoint(959, 719)), QColor(Qt::blue));
    EXPECT_EQ(surface.pixelColor(at + QPoint(799, 650)), QColor(Qt::blue));
    EXPECT_EQ(surface.pixelColor(at + corner.topLeft()), QColor(Qt::magenta));
    EXPECT_EQ(surface.pixelColor(at + corner.bottomRight()), QColor(Qt::magenta));
    EXPECT_EQ(surface.pixelColor(at + corner.bottomRight() + QPoint(1, 1)), QColor(Qt::blue));
    for (const QPoint outside : {QPoint(29, 19), QPoint(990, 10), QPoint(10, 750), QPoint(30 + 960, 20 + 720)})
        EXPECT_EQ(surface.pixelColor(outside), QColor(Qt::magenta)) << outside.x() << "," << outside.y();
}
