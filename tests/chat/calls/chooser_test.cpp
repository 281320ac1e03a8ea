// The background chooser's hover frames as the user sees them: pixels of the
// grabbed chooser while the mouse moves over, presses on and leaves a choice.
#include "chat/looks/SelBackForm.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

void Send(QWidget* w, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF at(w->width() / 2, w->height() / 2);
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                  type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The four sides of the frame around a choice: 2 pixels outside it.
struct TSides {
    QColor Top, Left, Bottom, Right;
};

TSides SidesAround(TSelBackForm& form, QRect control)
{
    const QImage shot = form.grab().toImage();
    const QRect r = control.adjusted(-2, -2, 2, 2);
    const QPoint mid = r.center();
    return {shot.pixelColor(mid.x(), r.top()), shot.pixelColor(r.left(), mid.y()),
            shot.pixelColor(mid.x(), r.bottom()), shot.pixelColor(r.right(), mid.y())};
}

}  // namespace

TEST(BackgroundChooser, HoverRaisesPressSinksAndLeavingClearsTheFrame)
{
    QTemporaryDir program;
    auto* form = new TSelBackForm(nullptr, program.path() + QLatin1Char('/'));
    QPointer<TSelBackForm> guard(form);
    const QColor light(0xF5, 0xF5, 0xF5), back(0xEF, 0xEF, 0xEF), ui(0, 0, 200);
    form->SetUIColor(FromQColor(ui));
    form->move(100, 100);
    form->show();
    QPoint pointer(150, 150);
    form->PointerPosition = [&] { return pointer; };

    QToolButton* scene = form->SceneButton(2);
    QToolButton* cancel = form->CancelButton();
    const QRect home = scene->geometry(), cancelHome = cancel->geometry();
    TSides s = SidesAround(*form, home);
    EXPECT_EQ(s.Top, back);
    EXPECT_EQ(s.Bottom, back);

    // Hover: raised, light on top and left, the UI colour below and right.
    Send(scene, QEvent::MouseMove, Qt::NoButton);
    EXPECT_EQ(form->FrameTag(), 2);
    s = SidesAround(*form, home);
    EXPECT_EQ(s.Top, light);
    EXPECT_EQ(s.Left, light);
    EXPECT_EQ(s.Bottom, ui);
    EXPECT_EQ(s.Right, ui);

    // Another choice: the old frame is cleared before the new one is drawn.
    Send(cancel, QEvent::MouseMove, Qt::NoButton);
    EXPECT_EQ(form->FrameTag(), 7);
    EXPECT_EQ(SidesAround(*form, home).Top, back);
    s = SidesAround(*form, cancelHome);
    EXPECT_EQ(s.Top, light);
    EXPECT_EQ(s.Bottom, ui);

    // The pointer beyond the form's edge: the frame goes.
    pointer = form->frameGeometry().bottomRight() + QPoint(1, 1);
    EXPECT_TRUE(qxtest::WaitFor([&] { return form->FrameTag() == -1; }, 3000));
    s = SidesAround(*form, cancelHome);
    EXPECT_EQ(s.Top, back);
    EXPECT_EQ(s.Bottom, back);
    EXPECT_EQ(form->HoverTag(), -1);

    // Pressed: the sides swap and the picture sits one pixel right and down.
    pointer = form->frameGeometry().center();
    Send(scene, QEvent::MouseMove, Qt::NoButton);
    Send(scene, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(scene->pos(), home.topLeft() + QPoint(1, 1));
    s = SidesAround(*form, home);
    EXPECT_EQ(s.Top, ui);
    EXPECT_EQ(s.Left, ui);
    EXPECT_EQ(s.Bottom, light);
    EXPECT_EQ(s.Right, light);
    Send(scene, QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_EQ(scene->pos(), home.topLeft() + QPoint(1, 1)) << "a right button does not release it";

    // Released: back in place and raised again (the click then closes the chooser).
    Send(scene, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(scene->pos(), home.topLeft());
    s = SidesAround(*form, home);
    EXPECT_EQ(s.Top, light);
    EXPECT_EQ(s.Bottom, ui);
    delete guard.data();
}
