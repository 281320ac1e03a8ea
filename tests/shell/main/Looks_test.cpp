// What the user sees of the main window: every named control placed and in
// sight, the colour button in the caption band at every size, the window
// dragged by its background, the login controls out of reach while logging
// in, and the program's hints in the single-border hint window.
#include "MainFormFixture.h"

#include "shell/app/TrueHiddenMainForm.h"
#include "shell/main/MainFormWebPages.h"
#include "support/WindowCheck.h"
#include "ui/controls/Panel.h"
#include "ui/controls/SingleBorderHintWindow.h"

#include <QHelpEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

namespace {

QString Joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

}  // namespace

TEST_F(MainFormTest, EveryNamedControlIsPlacedAndTheColourButtonStaysInTheCaption)
{
    TMainForm& form = Form();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.HasSkin());
    for (const QSize size : {QSize(280, 616), QSize(520, 700), QSize(300, 640)}) {
        form.resize(size);
        QCoreApplication::processEvents();
        const QStringList unseen = qxtest::UnseenControls(&form);
        EXPECT_TRUE(unseen.isEmpty()) << size.width() << "x" << size.height() << "\n" << Joined(unseen).toStdString();
        // In the caption band, left of the leftmost caption button.
        const QRect button = form.spbSelUIColor->geometry();
        const TSkinHitGeometry g = form.HitGeometry();
        EXPECT_LE(button.bottom(), form.Skin().T) << size.width();
        EXPECT_LT(button.right(), g.MinRect.left()) << size.width();
        EXPECT_GT(button.left(), g.MinRect.left() - 40) << size.width();
    }
    // Clicking where the button is shown opens the colour menu under it.
    QTest::mouseClick(form.spbSelUIColor, Qt::LeftButton);
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.ppColors->isVisible(); }));
    // One pixel below the button (the screen's edge may move it left).
    EXPECT_EQ(form.ppColors->y(), form.spbSelUIColor->mapToGlobal(QPoint(0, form.spbSelUIColor->height() + 1)).y());
    form.ppColors->close();

    // Logged in: the work area passes too, and the contact pages have the room.
    form.resize(280, 616);
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.pnlAll->currentWidget() == form.pnlWorkArea; }));
    QCoreApplication::processEvents();
    const QStringList unseen = qxtest::UnseenControls(&form);
    EXPECT_TRUE(unseen.isEmpty()) << Joined(unseen).toStdString();
    EXPECT_GT(form.WebPages()->pgcMainWorkArea->height(), form.height() / 2);
}

TEST_F(MainFormTest, TheWindowIsDraggedByItsBackgroundButNotWhenMaximised)
{
    TMainForm& form = Form();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto drag = [&](QWidget* background, QPoint by) {
        const QPoint from(4, background->height() - 4);  // below the panel's controls
        QTest::mousePress(background, Qt::LeftButton, Qt::NoModifier, from);
        const QPoint to = from + by;
        QMouseEvent move(QEvent::MouseMove, to, background->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(background, &move);
        QTest::mouseRelease(background, Qt::LeftButton, Qt::NoModifier, to);
    };
    const QPoint start = form.pos();
    drag(form.pnlLogout, QPoint(30, 20));
    EXPECT_EQ(form.pos(), start + QPoint(30, 20));
    // A press on a control is the control's, not a drag.
    const QPoint before = form.pos();
    QTest::mouseClick(form.spbSavePassword, Qt::LeftButton);
    EXPECT_EQ(form.pos(), before);
    form.showMaximized();
    QCoreApplication::processEvents();
    const QPoint maximised = form.pos();
    drag(form.pnlLogout, QPoint(30, 20));
    EXPECT_EQ(form.pos(), maximised);
}

TEST_F(MainFormTest, StateButtonAndNetworkLinkAreHiddenWhileLoggingIn)
{
    TMainForm& form = Form();
    form.show();
    EXPECT_TRUE(form.spbLoginState->isVisible());
    EXPECT_TRUE(form.lblNetworkConfig->isVisible());
    fService->SetSilent(true);  // the login waits for an answer that does not come
    form.edLoginName->setText(QStringLiteral("10001"));
    form.edPassword->setText(QStringLiteral("secret"));
    form.btLogin->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.btnCancleLogin->isVisible(); }));
    EXPECT_FALSE(form.spbLoginState->isVisible());
    EXPECT_FALSE(form.lblNetworkConfig->isVisible());
    form.btnCancleLogin->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.btLogin->isVisible(); }));
    EXPECT_TRUE(form.spbLoginState->isVisible());
    EXPECT_TRUE(form.lblNetworkConfig->isVisible());
}

TEST_F(MainFormTest, HintsOfTheProgramShowInTheSingleBorderHintWindow)
{
    QWidget widget;
    widget.setToolTip(QStringLiteral("更改外观"));
    widget.resize(40, 20);
    widget.show();
    auto ask = [&] {
        QHelpEvent request(QEvent::ToolTip, QPoint(5, 5), widget.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&widget, &request);
    };
    {
        TTrueHiddenMainForm hidden(fProgramFolder, fChat, fTiming);
        TSingleBorderHintWindow* hint = TSingleBorderHintWindow::ApplicationHint();
        ASSERT_NE(hint, nullptr);
        ask();
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), QStringLiteral("更改外观"));
        EXPECT_FALSE(QToolTip::isVisible());
        // A key goes to the program: the hint goes away.
        QTest::keyClick(&widget, Qt::Key_A);
        EXPECT_FALSE(hint->isVisible());
    }
    // Without the program's hidden window, Qt's own hints again.
    EXPECT_EQ(TSingleBorderHintWindow::ApplicationHint(), nullptr);
    ask();
    EXPECT_TRUE(qxtest::WaitFor([] { return QToolTip::isVisible(); }));
    QToolTip::hideText();
}
