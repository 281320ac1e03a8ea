// The main window's hot keys after login, with a desktop double that the
// test presses and on which it marks shortcuts as taken.
#include "MainFormFixture.h"

#include "suite/config/QXHotKey.h"
#include "suite/config/ShortCut.h"

#include <QApplication>
#include <QMessageBox>
#include <QSet>
#include <QTest>

namespace {

// Stands in for the desktop's key grabbing. Grab refuses any shortcut listed in Taken and
// otherwise records the key as the shortcut's holder; a second Grab of the same shortcut replaces
// the holder. Press lets the test fire whatever key holds a shortcut.
class TFakeGrabber : public THotKeyGrabber {
public:
    // Always true, so the form always tries to grab, and a refusal can only come from Taken.
    bool Available() const override { return true; }
    bool Grab(TQXHotKey* key, int shortCut) override
    {
        // A refused grab leaves Grabbed untouched, so a later Press of that shortcut returns
        // false.
        if (Taken.contains(shortCut))
            return false;
        Grabbed.insert(shortCut, key);
        return true;
    }
    void Ungrab(TQXHotKey* key) override
    {
        // Drops every shortcut the key holds; erase returns the next position, so the iterator
        // moves on by hand only when nothing was erased.
        for (auto it = Grabbed.begin(); it != Grabbed.end();)
            it = it.value() == key ? Grabbed.erase(it) : std::next(it);
    }
    // False when nothing holds the shortcut.
    bool Press(int shortCut)
    {
        // QHash::value gives nullptr for a shortcut nobody holds, which is what the false result
        // rests on.
        TQXHotKey* key = Grabbed.value(shortCut);
        if (key)
            key->Pressed();
        return key != nullptr;
    }
    QSet<int> Taken;
    QHash<int, TQXHotKey*> Grabbed;
};

constexpr int kViewKey = scCtrl | scAlt | 'Z';
constexpr int kScreenKey = scCtrl | scAlt | 'A';

class HotKeysTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        CopyData(QStringLiteral("StyleConfig.XML"));
        // Installed before any test calls Form(), so the form grabs through the fake from its
        // first login.
        THotKeyGrabber::SetInstance(&fGrabber);
    }
    void TearDown() override
    {
        MainFormTest::TearDown();
        // Cleared only after the base teardown, so any ungrab during that teardown still reaches
        // fGrabber, and the global no longer points at it once the fixture is destroyed.
        THotKeyGrabber::SetInstance(nullptr);
    }
    TFakeGrabber fGrabber;
};

}  // namespace

TEST_F(HotKeysTest, ViewKeyHidesAndShowsTheWindowAndATakenKeyIsReported)
{
    // Marked before login, so registration fails for the screen key only and the view key still
    // registers.
    fGrabber.Taken.insert(kScreenKey);
    TMainForm& form = Form();
    form.show();
    ASSERT_TRUE(LogIn());
    // Registration follows the login, so the test waits for it instead of checking it right away.
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.ViewMsgHotKey->Registered(); }));
    EXPECT_EQ(form.ViewMsgHotKey->Key(), kViewKey);
    EXPECT_FALSE(form.ScreenHotKey->Registered());
    auto* box = form.findChild<QMessageBox*>(QStringLiteral("HotKeyConflictBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("截屏热键") + ShortCutToText(kScreenKey) +
                               QStringLiteral("和其它系统冲突，请重新设置！"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
    // It informs without blocking the main window or the chat windows.
    EXPECT_TRUE(qxtest::WaitFor([&] { return box->isVisible(); }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    box->close();

    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // ASSERT, because the hidden and shown checks that follow mean nothing if no key held
    // kViewKey.
    ASSERT_TRUE(fGrabber.Press(kViewKey));
    EXPECT_TRUE(form.MainFormHidden);
    EXPECT_FALSE(form.isVisible());
    // A second press of the same key turns the hide back into a show.
    ASSERT_TRUE(fGrabber.Press(kViewKey));
    EXPECT_FALSE(form.MainFormHidden);
    EXPECT_TRUE(form.isVisible());

    // After logout the keys are let go: a press reaches nobody.
    form.actLogoutExecute();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !form.ViewMsgHotKey->Registered(); }));
    // Ungrab removed the key's entry from Grabbed, so Press finds no holder.
    EXPECT_FALSE(fGrabber.Press(kViewKey));
}

TEST_F(HotKeysTest, TwoTakenKeysAreReportedOneBoxAtATimeAndALaterLoginDoesNotStackThem)
{
    fGrabber.Taken = {kViewKey, kScreenKey};
    TMainForm& form = Form();
    form.show();
    // Only visible boxes count, because a box that has been answered may still be a child of the
    // form.
    auto openBoxes = [&] {
        QStringList texts;
        for (QMessageBox* box : form.findChildren<QMessageBox*>(QStringLiteral("HotKeyConflictBox")))
            if (box->isVisible())
                texts << box->text();
        return texts;
    };
    const QString viewText =
        QStringLiteral("提取消息热键") + ShortCutToText(kViewKey) + QStringLiteral("和其它系统冲突，请重新设置！");
    const QString screenText =
        QStringLiteral("截屏热键") + ShortCutToText(kScreenKey) + QStringLiteral("和其它系统冲突，请重新设置！");
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(qxtest::WaitFor([&] { return !openBoxes().isEmpty(); }));
    // With both keys taken, only one box is open at a time, and the view key's box comes first.
    EXPECT_EQ(openBoxes(), QStringList{viewText});
    form.findChild<QMessageBox*>(QStringLiteral("HotKeyConflictBox"))->button(QMessageBox::Ok)->click();
    // Answering the first box brings up the second.
    ASSERT_TRUE(qxtest::WaitFor([&] { return openBoxes() == QStringList{screenText}; }));

    // The next login says it again, in place of the box still open.
    form.actLogoutExecute();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !form.IsLoggedIn(); }));
    ASSERT_TRUE(LogIn());
    // After logging in again, the screen key's box that was still open is replaced by a single
    // view box rather than joined by one.
    ASSERT_TRUE(qxtest::WaitFor([&] { return openBoxes() == QStringList{viewText}; }));
    QCoreApplication::processEvents();
    // A second check, made after pending events have run, makes sure no extra box turns up right
    // after the first one.
    EXPECT_EQ(openBoxes(), QStringList{viewText});
}
