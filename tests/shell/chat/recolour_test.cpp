// What an open chat window shows after a colour change: the same layout as a
// window opened after it, push buttons drawn from the skin's faces in the
// new colour, and its own controls (the team's member list) in the window's
// colour, also when the window has a colour of its own.
#include "ChatFixture.h"

#include "support/WindowCheck.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/controls/QuorvixButton.h"

#include <QAction>
#include <QColorDialog>
#include <QFrame>
#include <QMenu>
#include <QTest>

namespace {

// The hue (0..359) of a colour, -1 for a grey.
int Hue(TColor colour) { return ToQColor(colour).toHsv().hsvHue(); }

// How far two hues lie apart on the circle.
int HueDistance(int a, int b)
{
    const int d = std::abs(a - b) % 360;
    return std::min(d, 360 - d);
}

// The hue the button's face shows in its resting state, read from the screen.
int ShownFaceHue(TQuorvixButton* button)
{
    const QImage shot = button->grab().toImage();
    // The middle of the face, below the caption's line: the plate's colour.
    return shot.pixelColor(3, shot.height() - 4).toHsv().hsvHue();
}

void ChooseMainColour(TMainForm& form, const QColor& colour)
{
    form.miMoreColors->trigger();
    auto* dialog = qobject_cast<QColorDialog*>(form.ColorDialog());
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(colour);
    dialog->accept();
}

}  // namespace

TEST_F(ChatTest, AnOpenChatWindowKeepsItsLayoutAndTakesTheColourOnItsButtons)
{
    TMainForm& alice = Alice();
    Host().OpenTalkingForm(QStringLiteral("bob"));
    TTalkingForm* chat = WindowOf(QStringLiteral("bob"));
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chat));
    const QRect clientBefore = chat->ClientArea()->geometry();
    const int displayHeight = chat->DisplayFrame()->height();
    EXPECT_TRUE(chat->btSend()->HasFaces());
    EXPECT_LE(HueDistance(ShownFaceHue(chat->btSend()), Hue(alice.UIMainColor)), 4);

    ChooseMainColour(alice, QColor(0xC0, 0x20, 0x20));
    ASSERT_EQ(chat->WindowColor(), TColor(0x2020C0));
    QApplication::processEvents();
    // No band under the title bar: everything stays where it was.
    EXPECT_EQ(chat->ClientArea()->geometry(), clientBefore);
    EXPECT_EQ(chat->DisplayFrame()->height(), displayHeight);
    // "发送" and "关闭" are drawn from the skin's faces, now red.
    for (TQuorvixButton* button : chat->findChildren<TQuorvixButton*>()) {
        if (!button->isVisible())
            continue;
        EXPECT_TRUE(button->HasFaces()) << button->text().toStdString();
        EXPECT_LE(HueDistance(ShownFaceHue(button), 0), 4) << button->text().toStdString();
    }
    const QStringList unseen = qxtest::UnseenControls(chat);
    EXPECT_TRUE(unseen.isEmpty()) << unseen.join(QLatin1Char('\n')).toStdString();

    // A window opened after the change is laid out the same.
    Host().OpenTalkingForm(QStringLiteral("carol"));
    TTalkingForm* later = WindowOf(QStringLiteral("carol"));
    ASSERT_NE(later, nullptr);
    later->resize(chat->size());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(later));
    QApplication::processEvents();
    EXPECT_EQ(later->ClientArea()->geometry(), chat->ClientArea()->geometry());
}

TEST_F(ChatTest, TheTeamMemberListTakesTheWindowsOwnColour)
{
    Alice();
    Host().OpenTeamTalkingForm(kTeam);
    TTalkingForm* team = TeamWindowOf(kTeam);
    ASSERT_NE(team, nullptr);
    ASSERT_TRUE(qxtest::WaitFor([&] { return team->MemberList() != nullptr; }));
    const int mainHue = Hue(Alice().UIMainColor);
    EXPECT_LE(HueDistance(Hue(team->MemberList()->SelectedItemBackColor), mainHue), 4);

    // The window's own colour from its colour menu: a green far from the main blue.
    QColorDialog::setCustomColor(0, QColor(0x20, 0xB0, 0x30));
    emit team->ColorMenu()->aboutToShow();
    QAction* green = nullptr;
    for (QAction* item : team->ColorMenu()->actions())
        if (item->text() == QStringLiteral("颜色0"))
            green = item;
    ASSERT_NE(green, nullptr);
    green->trigger();
    ASSERT_TRUE(team->OwnColor());
    const int greenHue = Hue(team->WindowColor());
    ASSERT_GT(HueDistance(greenHue, mainHue), 60);
    EXPECT_LE(HueDistance(Hue(team->MemberList()->SelectedItemBackColor), greenHue), 4);
    EXPECT_LE(HueDistance(ShownFaceHue(team->btSend()), greenHue), 4);

    // Opened again, the window wears its own colour from the start, its list too.
    team->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return TeamWindowOf(kTeam) == nullptr; }));
    Host().OpenTeamTalkingForm(kTeam);
    team = TeamWindowOf(kTeam);
    ASSERT_NE(team, nullptr);
    ASSERT_TRUE(qxtest::WaitFor([&] { return team->MemberList() != nullptr; }));
    EXPECT_LE(HueDistance(Hue(team->WindowColor()), greenHue), 1);
    EXPECT_LE(HueDistance(Hue(team->MemberList()->SelectedItemBackColor), greenHue), 4);
}
