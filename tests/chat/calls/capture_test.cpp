// The screen capture window on a real X server (Xvfb), at scale 1 and 2.
#include "chat/capture/CopyScreenForm.h"
#include "engine/core/QuorvixClient.h"
#include "support/TestSupport.h"
#include "support/XServer.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A window of four flat colour blocks at the screen's top left.
class TPatternWindow : public QWidget {
public:
    TPatternWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setGeometry(0, 0, 200, 160);
    }
    static QColor Block(int i) { return QColor::fromRgb(i & 1 ? 230 : 20, i & 2 ? 200 : 40, i == 1 || i == 2 ? 60 : 180); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int i = 0; i < 4; ++i)
            p.fillRect((i % 2) * 100, (i / 2) * 80, 100, 80, Block(i));
    }
};

// Runs this program's child test under a fresh Xvfb with the given scale.
void RunChildUnderX(const QString& scale)
{
    const QString missing = qxtest::MissingProgram({QStringLiteral("Xvfb")});
    if (!missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing) << " is not installed";
    qxtest::TXvfb x(QSize(800, 600));
    ASSERT_TRUE(x.Running()) << "Xvfb did not start";
    x.SetVariable(QStringLiteral("QT_SCALE_FACTOR"), scale);
    QByteArray output;
    EXPECT_TRUE(qxtest::RunChildTest(x, QStringLiteral("CaptureUnderX.Child"), "QX_CAPTURE_CHILD", &output, 120000))
        << output.constData();
}

// Drags a selection on the capture window, in window pixels.
void DragOn(TCopyScreenForm* f, QPoint from, QPoint to)
{
    QTest::mousePress(f, Qt::LeftButton, {}, from);
    QTest::mouseMove(f, from + (to - from) / 2);
    QTest::mouseMove(f, to);
    QTest::mouseRelease(f, Qt::LeftButton, {}, to);
}

bool SameColour(QRgb a, const QColor& b) { return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue()) < 6; }

}  // namespace

TEST(CaptureUnderX, AtScaleOne) { RunChildUnderX(QStringLiteral("1")); }
TEST(CaptureUnderX, AtScaleTwo) { RunChildUnderX(QStringLiteral("2")); }

TEST(CaptureUnderX, Child)
{
    if (qEnvironmentVariableIsEmpty("QX_CAPTURE_CHILD"))
        GTEST_SKIP() << "runs under Xvfb from the other cases";
    QTemporaryDir folder;
    ASSERT_TRUE(qxtest::SeedSettingsFiles(folder.path()));
    const QString personal = folder.path() + QStringLiteral("/PersonalConfig.XML");
    QFile::setPermissions(personal, QFile::ReadOwner | QFile::WriteOwner);
    auto readPersonal = [&] {
        QFile f(personal);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    TQuorvixClient client(nullptr, folder.path() + QLatin1Char('/'));
    const bool busy = client.AutoBusy();
    const QByteArray before = readPersonal();
    ASSERT_FALSE(before.isEmpty());

    TPatternWindow pattern;
    pattern.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pattern));
    const qreal ratio = pattern.devicePixelRatioF();
    // Once the X server shows the pattern (and no earlier capture), the capture freezes it.
    auto openOnPattern = [&](QObject* owner, TCopyScreenForm::TDeliver deliver) {
        TCopyScreenForm* opened = nullptr;
        qxtest::WaitFor([&] {
            if (opened)
                opened->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            pattern.repaint();  // without a compositor the server keeps no copy of what a capture covered
            opened = TCopyScreenForm::Open(&client, owner, deliver, 0xC08040);
            return opened && SameColour(opened->Screen().pixel(int(150 * ratio), int(120 * ratio)), TPatternWindow::Block(3)) &&
                   SameColour(opened->Screen().pixel(int(20 * ratio), int(20 * ratio)), TPatternWindow::Block(0));
        }, 10000);
        return opened;
    };
    TCopyScreenForm* form = openOnPattern(nullptr, nullptr);
    ASSERT_TRUE(form);
    EXPECT_EQ(TCopyScreenForm::Open(&client, nullptr, nullptr, 0xC08040), nullptr);  // one at a time
    for (int i = 0; i < 4; ++i) {
        const QPoint centre(int(((i % 2) * 100 + 50) * ratio), int(((i / 2) * 80 + 40) * ratio));
        EXPECT_TRUE(SameColour(form->Screen().pixel(centre), TPatternWindow::Block(i))) << i;
    }
    EXPECT_EQ(client.AutoBusy(), busy);
    EXPECT_TRUE(client.AutoBusySuspended());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));

    // A 5 x 5 selection is dropped by Space; the window stays.
    DragOn(form, {20, 20}, {25, 25});
    QTest::keyClick(form, Qt::Key_Space);
    EXPECT_EQ(form->Selection().State(), TScreenSelection::NoSelection);
    EXPECT_EQ(TCopyScreenForm::Instance(), form);

    // F5 saves the selection as a bitmap and the window stays.
    DragOn(form, {50, 40}, {150, 120});
    const QImage selected = form->SelectionImage();
    ASSERT_EQ(selected.size(), QSize(int(100 * ratio), int(80 * ratio)));
    // The frame on screen is not in the picture: its corners are the pattern's.
    EXPECT_TRUE(SameColour(selected.pixel(0, 0), TPatternWindow::Block(0)));
    EXPECT_TRUE(SameColour(selected.pixel(selected.width() - 1, selected.height() - 1), TPatternWindow::Block(3)));
    const QString saved = folder.path() + QStringLiteral("/shot.bmp");
    form->ChooseSaveFile = [&](const QString& proposed) {
        EXPECT_TRUE(proposed.startsWith(QStringLiteral("SC")) && proposed.endsWith(QStringLiteral(".BMP")));
        return saved;
    };
    QTest::keyClick(form, Qt::Key_F5);
    EXPECT_EQ(QImage(saved, "BMP").convertToFormat(QImage::Format_RGB32), selected.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(TCopyScreenForm::Instance(), form);

    // Space sends: with the owner gone meanwhile, only the clipboard gets it.
    QApplication::clipboard()->clear();
    QTest::keyClick(form, Qt::Key_Space);
    EXPECT_EQ(TCopyScreenForm::Instance(), nullptr);
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              selected.convertToFormat(QImage::Format_RGB32));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(client.AutoBusySuspended());

    // An owner that lives gets the picture; one that went does not.
    for (const bool ownerLives : {true, false}) {
        auto* owner = new QObject;
        QImage delivered;
        form = openOnPattern(owner, [&](const QImage& p) { delivered = p; });
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        DragOn(form, {110, 90}, {116, 91});  // 6 x 1 is sent
        if (!ownerLives)
            delete owner;
        QTest::keyClick(form, Qt::Key_Return);
        EXPECT_EQ(TCopyScreenForm::Instance(), nullptr);
        EXPECT_EQ(delivered.isNull(), !ownerLives);
        if (ownerLives) {
            EXPECT_EQ(delivered.size(), QSize(int(6 * ratio), int(1 * ratio)));
            EXPECT_TRUE(SameColour(delivered.pixel(0, 0), TPatternWindow::Block(3)));
            delete owner;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Escape twice closes; the stored option never changed. Before that, the
    // selection moves: the screen shows the frame at its new place and the
    // picture again where it was (only those strips are drawn anew).
    form = TCopyScreenForm::Open(&client, nullptr, nullptr, 0xC08040);
    ASSERT_TRUE(form);
    // Below the information panel, which moves away from the mouse.
    DragOn(form, {20, 112}, {90, 150});
    DragOn(form, {50, 130}, {60, 140});
    ASSERT_EQ(form->Selection().Rect().topLeft(), QPoint(30, 122));
    const QColor under = TPatternWindow::Block(2);
    const QColor inverted(255 - under.red(), 255 - under.green(), 255 - under.blue());
    auto onScreen = [&](QPoint p) {
        const TScreenGrab grab = GrabPrimaryScreen();
        return grab.Image.isNull() ? QRgb(0) : grab.Image.pixel(int(p.x() * ratio), int(p.y() * ratio));
    };
    EXPECT_TRUE(qxtest::WaitFor([&] { return SameColour(onScreen({35, 122}), inverted); }, 5000));  // top edge, new place
    EXPECT_TRUE(SameColour(onScreen({25, 112}), under));  // top edge, old place
    EXPECT_TRUE(SameColour(onScreen({20, 130}), under));  // left edge, old place
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_EQ(TCopyScreenForm::Instance(), form);
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_EQ(TCopyScreenForm::Instance(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(client.AutoBusy(), busy);
    EXPECT_FALSE(client.AutoBusySuspended());
    EXPECT_EQ(readPersonal(), before);
}
