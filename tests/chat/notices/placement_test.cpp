// Where toasts, system messages and the hover card go, and how names shorten.
#include "chat/notices/NoticePlacement.h"
#include "chat/notices/UserCardForm.h"

#include <gtest/gtest.h>

using namespace NoticePlacement;

TEST(SystemMessagePlacement, CornerWindowsStackUpThenOpenANewColumnThenFallBack)
{
    const QRect area(0, 0, 1280, 1000);
    const QPoint first = SystemMessageCorner(area, 300, 120, std::nullopt);
    EXPECT_EQ(first, QPoint(1280 - 300 - 3, 877));
    const QPoint second = SystemMessageCorner(area, 300, 120, QRect(first, QSize(300, 120)));
    const QPoint third = SystemMessageCorner(area, 300, 120, QRect(second, QSize(300, 120)));
    EXPECT_EQ(second, QPoint(977, 754));
    EXPECT_EQ(third, QPoint(977, 631));

    // A window that would cross the top opens at the bottom of a new column.
    const QPoint column = SystemMessageCorner(area, 300, 120, QRect(977, 100, 300, 120));
    EXPECT_EQ(column, QPoint(977 - 300 - 3, 877));
    // A column that would start left of the work area: the corner again.
    EXPECT_EQ(SystemMessageCorner(area, 300, 120, QRect(200, 100, 300, 120)), first);
}

TEST(SystemMessagePlacement, WorkAreaOriginIsHonoured)
{
    const QRect area(100, 50, 1000, 700);
    EXPECT_EQ(SystemMessageCorner(area, 200, 100, std::nullopt), QPoint(100 + 1000 - 203, 50 + 700 - 103));
    EXPECT_EQ(SystemMessageCentre(area, 200, 100), QPoint(100 + 400, 50 + 300));
}

TEST(SystemMessagePlacement, NoticesGoBesideTheMainWindow)
{
    const QRect area(0, 0, 1024, 738);
    const QRect rightMain(760, 0, 264, 738), leftMain(0, 0, 264, 738), middle(300, 100, 264, 500);
    const struct {
        std::optional<QRect> main;
        bool preferRight;
        int width;
        QRect expected;
    } cases[] = {
        {std::nullopt, true, 300, area},
        {rightMain, true, 300, QRect(0, 0, 760, 738)},             // only the left strip is free
        {leftMain, true, 300, QRect(264, 0, 760, 738)},
        {middle, true, 300, QRect(564, 0, 460, 738)},              // both fit: the right one
        {QRect(600, 100, 264, 500), true, 150, QRect(864, 0, 160, 738)},  // both fit: the right one
        {QRect(600, 100, 264, 500), false, 150, QRect(0, 0, 600, 738)},   // both fit: the wider one
        {middle, false, 320, QRect(564, 0, 460, 738)},             // the left strip is too narrow
        {QRect(100, 0, 824, 738), true, 300, area},                // no room on either side
        {QRect(2000, 0, 264, 738), true, 300, area},               // on another screen
    };
    for (const auto& c : cases) {
        const QRect got = AreaBeside(area, c.main, c.width, c.preferRight);
        EXPECT_EQ(got, c.expected) << (c.main ? c.main->x() : -1) << " " << c.width;
        // A corner window placed in it does not cover the main window.
        if (c.main && got != area) {
            const QRect placed(SystemMessageCorner(got, c.width, 200, std::nullopt), QSize(c.width, 200));
            EXPECT_FALSE(placed.intersects(*c.main));
            EXPECT_TRUE(area.contains(placed));
        }
    }
}

TEST(AlertPlacement, ToastsStackFromTheBottomAndWrapAfterAFullColumn)
{
    const QRect area(0, 0, 1280, 1000);
    EXPECT_EQ(AlertTop(area, 88, 1), 909);
    EXPECT_EQ(AlertTop(area, 88, 2), 818);
    EXPECT_EQ(AlertTop(area, 88, 3), 727);
    // 1000 div 91 = 10 slots: the tenth toast goes to the bottom again.
    EXPECT_EQ(AlertTop(area, 88, 10), 909);
}

TEST(AlertPlacement, WorkAreaWithRoomForOneToastUsesTheBottomSlot)
{
    // Room for one toast (and for none): no division by zero, the bottom slot.
    for (const int height : {100, 150, 60}) {
        const QRect area(0, 0, 800, height);
        EXPECT_EQ(AlertTop(area, 88, 1), height - 91) << height;
        EXPECT_EQ(AlertTop(area, 88, 4), height - 91) << height;
    }
}

TEST(AlertPlacement, SlideInTakesSeventeenStepsOfTwelvePixels)
{
    const QRect area(0, 0, 1280, 1000);
    int left = AlertStartLeft(area);
    EXPECT_EQ(left, 1281);
    int steps = 0;
    while (const auto next = AlertSlideInStep(area, 195, left)) {
        EXPECT_EQ(left - *next, 12);
        left = *next;
        ++steps;
    }
    EXPECT_EQ(steps, 17);
    EXPECT_EQ(left, 1077);
    int out = 0;
    while (const auto next = AlertSlideOutStep(area, left, 12)) {
        left = *next;
        ++out;
    }
    EXPECT_GE(left, 1280);
    EXPECT_EQ(out, 17);
}

TEST(AlertNames, LoginShortensBeforeTheShowName)
{
    // A caption fits when it has at most `room` characters.
    struct Case {
        QString login, name;
        int room;
        QString expected;
        bool cut;
    };
    const Case cases[] = {
        {"abcdefghi", "", 20, "abcdefghi", false},
        {"abcdefghi", "张三", 13, "abcdefghi（张三）", false},
        // The ninth character gives way to "...", then the eighth, and so on.
        {"abcdefghi", "张三", 12, "abcde...（张三）", true},
        // The login is cut down to its dots, then the show name gives way.
        {"abcdefghi", "一二三四五六七", 11, "...（一二三...）", true},
        // Nothing left to cut: the caption stays too wide.
        {"abc", "一二三", 2, "abc（一二三）", false},
    };
    for (const Case& c : cases) {
        bool cut = false;
        const QString got = AlertNameCaption(c.login, c.name, [&](const QString& t) { return t.size() <= c.room; }, &cut);
        EXPECT_EQ(got, c.expected) << c.login.toStdString() << " " << c.room;
        EXPECT_EQ(cut, c.cut) << c.login.toStdString();
    }
    EXPECT_EQ(ShortenOnce(QStringLiteral("abcd")), QStringLiteral("abc..."));
    EXPECT_EQ(ShortenOnce(QStringLiteral("abc...")), QStringLiteral("ab..."));
}

TEST(UserCard, PlacementAndKeepingOpen)
{
    const QRect main(500, 100, 250, 600);
    // Fits left of the main window (236 - 10 < 500): overlapping by 10.
    EXPECT_EQ(UserCardPlace(QSize(236, 146), main, QPoint(600, 300)), QPoint(500 - 236 + 10, 290));
    // No room on the left: right of it.
    EXPECT_EQ(UserCardPlace(QSize(236, 146), QRect(100, 100, 250, 600), QPoint(200, 300)), QPoint(340, 290));

    const QRect card(274, 290, 236, 146);
    EXPECT_TRUE(UserCardKeepsOpen(card, main, QPoint(300, 400)));   // on the card
    EXPECT_TRUE(UserCardKeepsOpen(card, main, QPoint(600, 300)));   // on the hovered row
    EXPECT_FALSE(UserCardKeepsOpen(card, main, QPoint(600, 316)));  // a row further down
    EXPECT_FALSE(UserCardKeepsOpen(card, main, QPoint(900, 300)));  // off both
    EXPECT_FALSE(StrictlyInside(main, QPoint(500, 300)));           // the edge is outside
    EXPECT_TRUE(StrictlyInside(main, QPoint(501, 300)));
}

TEST(UserCard, PresenceTexts)
{
    EXPECT_EQ(TUserCardForm::PresenceText(3, QString(), false), QStringLiteral("离线"));
    EXPECT_EQ(TUserCardForm::PresenceText(3, QString(), true), QStringLiteral("隐身"));
    EXPECT_EQ(TUserCardForm::PresenceText(2, QStringLiteral("开会中"), false), QStringLiteral("开会中"));
    EXPECT_EQ(TUserCardForm::PresenceText(1, QString(), false), QStringLiteral("在线"));
    EXPECT_EQ(TUserCardForm::PresenceText(0, QString(), true), QStringLiteral("离线"));
}
