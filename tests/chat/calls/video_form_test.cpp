// The detached video window of a running video call.
#include "CallFixture.h"

#include "chat/calls/VideoForm.h"

#include <QAction>
#include <QPointer>

namespace {

// Whether the window was freed. A deletion asked for outside any event
// delivery (the test's own calls) waits for an event loop that tests do not
// run, so it is delivered here.
bool Freed(const QPointer<TVideoForm>& form)
{
    return qxtest::WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull();
    });
}

}  // namespace

TEST_F(CallTest, DetachedVideoWindowTakesTheFramesAndGivesThemBack)
{
    TTestMessenger& alice = Caller(QStringLiteral("alice"), QColor(220, 0, 0));
    TTestMessenger& bob = Caller(QStringLiteral("bob"), QColor(0, 220, 0));
    ASSERT_TRUE(SeesOnline(alice, {QStringLiteral("bob")}));
    TTalkingForm* a = Window(alice, QStringLiteral("bob"));
    TTalkingForm* b = Window(bob, QStringLiteral("alice"));
    VideoCall(a, b);
    TCallPanel* p = a->CallPanel();
    ASSERT_TRUE(Shows(p->ImgYourVideo, Qt::green));

    // The tick moves the pictures into a window of its own.
    QTest::mouseClick(p->BtnFloat, Qt::LeftButton);
    QPointer<TVideoForm> form = a->VideoForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(p->miShowVideoForm->isChecked());
    EXPECT_FALSE(p->miShowVideo->isEnabled());
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Shows(form->ImgYourVideo(), Qt::green));
    EXPECT_EQ(Lean(p->ImgYourVideo->Image()), QColor(Qt::gray));

    // A double click makes it full screen, a second one gives the former size back.
    const QSize normal = form->size();
    QTest::mouseDClick(form->ImgYourVideo(), Qt::LeftButton);
    EXPECT_TRUE(qxtest::WaitFor([&] { return form->isFullScreen(); }));
    QTest::mouseDClick(form->ImgYourVideo(), Qt::LeftButton);
    EXPECT_TRUE(qxtest::WaitFor([&] { return !form->isFullScreen() && form->size() == normal; }));

    // Closing it puts the pictures back and removes the tick; it is freed once.
    form->close();
    EXPECT_FALSE(p->miShowVideoForm->isChecked());
    EXPECT_FALSE(p->BtnFloat->isChecked());
    EXPECT_TRUE(p->miShowVideo->isEnabled());
    EXPECT_EQ(TVideoForm::Instance(), nullptr);
    EXPECT_TRUE(Freed(form));
    EXPECT_TRUE(Shows(p->ImgYourVideo, Qt::green));

    // Untick: the full-window button opens it full screen, the tick takes it away again.
    QTest::mouseClick(p->BtnFullWindow, Qt::LeftButton);
    form = a->VideoForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(qxtest::WaitFor([&] { return form->isFullScreen(); }));
    p->miShowVideoForm->trigger();
    EXPECT_FALSE(p->miShowVideoForm->isChecked());
    EXPECT_TRUE(Freed(form));
    EXPECT_TRUE(Shows(p->ImgYourVideo, Qt::green));
}

TEST_F(CallTest, ASecondChatWindowTakesTheDetachedWindowOverWithItsColour)
{
    TTestMessenger& alice = Caller(QStringLiteral("alice"), QColor(220, 0, 0));
    TTalkingForm* ab = Window(alice, QStringLiteral("bob"));
    TTalkingForm* ac = Window(alice, QStringLiteral("carol"));
    ab->ChangeColor(0x0000C0);
    ac->ChangeColor(0xC00000);
    ab->SetShowVideoForm(true);
    QPointer<TVideoForm> form = TVideoForm::Instance();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->OwnerWindow(), ab);
    const TColor first = form->FormColor();

    ac->SetShowVideoForm(true);
    EXPECT_EQ(TVideoForm::Instance(), form.data());  // still the one window
    EXPECT_EQ(form->OwnerWindow(), ac);
    EXPECT_FALSE(ab->CallPanel()->miShowVideoForm->isChecked());
    EXPECT_TRUE(ac->CallPanel()->miShowVideoForm->isChecked());
    EXPECT_EQ(ab->VideoForm(), nullptr);
    EXPECT_NE(form->FormColor(), first);
    // A later colour change of the owner reaches it; one of the other does not.
    const TColor second = form->FormColor();
    ab->ChangeColor(0x00C000);
    EXPECT_EQ(form->FormColor(), second);
    ac->ChangeColor(0x0000C0);
    EXPECT_EQ(form->FormColor(), first);

    // The owner going takes the window along.
    ac->close();
    FreeAllTalkingForms(&alice);
    EXPECT_TRUE(Freed(form));
}
