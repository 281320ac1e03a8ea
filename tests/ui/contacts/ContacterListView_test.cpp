/*
 * Checks how the contact list keeps its rows ordered and counted: by state rank, then named before
 * unnamed, then the locale's order of the names, with lookups by login ignoring case. Tests fill
 * views with random or fixed rows, rename them, change their states and delete them singly or in
 * one sweep. They also run bulk updates between BeginUpdate and EndUpdate and check the result
 * with ExpectOrdered, a stable sort computed on the side or a view built row by row. The rest
 * cover state events and the online count, duplicate logins, caption hints, flash timers and
 * selection by mouse buttons.
 */
#include "ContactTestSupport.h"
#include "support/TestSupport.h"
#include "ui/contacts/ContactPainter.h"
#include "ui/contacts/NoScrollListBox.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixFlashCaption.h"
#include "ui/contacts/QuorvixFlashImage.h"
#include <QCollator>
#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

using namespace contacttest;

namespace {

// Online ranks 3, leave 2 and every other state 1, so offline and hidden rows share a group and
// are ordered by name among themselves.
int Rank(TQuorvixLoginState s)
{
    return s == stOnline ? 3 : s == stLeave ? 2 : 1;
}

// Checks the list order against the rules written out here on their own:
// rank, then named before unnamed, then the locale's order of the names.
void ExpectOrdered(TQuorvixContacterListView& view)
{
    // Case-sensitive so that names differing only in case, such as "Bo" and "bo", still have a
    // fixed order to check.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseSensitive);
    auto& items = view.Items();
    for (int i = 1; i < items.Count(); ++i) {
        const auto* a = items.GetObject(i - 1);
        const auto* b = items.GetObject(i);
        // Rank may fall but never rise down the list.
        ASSERT_GE(Rank(a->LoginState()), Rank(b->LoginState())) << "row " << i;
        if (Rank(a->LoginState()) != Rank(b->LoginState()))
            continue;
        const bool an = a->DisplayName().isEmpty(), bn = b->DisplayName().isEmpty();
        // As integers, an unnamed row (1) must not come before a named one (0).
        ASSERT_LE(int(an), int(bn)) << "unnamed before named at row " << i;
        if (an != bn)
            continue;
        // Unnamed rows are ordered by login instead of display name.
        const QString ka = an ? a->LoginName : a->DisplayName(), kb = bn ? b->LoginName : b->DisplayName();
        ASSERT_LE(collator.compare(ka, kb), 0) << ka.toStdString() << " before " << kb.toStdString();
    }
}

// Recounts the rows whose state TContactPainter::IsOnline accepts, to check the view's own
// OnlineNumeric.
int CountOnline(TQuorvixContacterListView& view)
{
    int n = 0;
    for (int i = 0; i < view.Items().Count(); ++i)
        n += TContactPainter::IsOnline(view.Items().GetObject(i)->LoginState()) ? 1 : 0;
    return n;
}

}  // namespace

TEST(ContacterListView, FiveHundredContactsStayOrderedThroughStateChangesInEveryLayout)
{
    // Chinese characters mixed with Latin ones in both cases, "Bo" and "bo" among them, so the
    // collation must decide between scripts and between cases.
    static const char* const syllables[] = {"张", "李", "王", "赵", "刘", "an", "Bo", "bo", "Ce", "de", "E"};
    for (TQuorvixContacterListItemStyle style : {lsBigHeadImage, lsMiddleHeadImage, lsSmallHeadImage}) {
        TQuorvixContacterListView view;
        view.SetStyle(style);
        // A fixed seed per layout makes each run repeat the same rows and changes.
        QRandomGenerator rng(42 + style);
        int onlineEvents = 0, offlineEvents = 0;
        view.OnItemOnline = [&](TQuorvixContacterListItem*) { ++onlineEvents; };
        view.OnItemOffline = [&](TQuorvixContacterListItem*) { ++offlineEvents; };
        for (int i = 0; i < 500; ++i) {
            auto* item = view.Items().GetObject(view.Items().Add(QStringLiteral("user%1").arg(i)));
            QString name;
            // bounded(10) is 0 one time in ten; the other rows get one to three syllables.
            if (rng.bounded(10) != 0)  // a tenth stay unnamed
                for (int k = 0, n = 1 + rng.bounded(3); k < n; ++k)
                    name += QString::fromUtf8(syllables[rng.bounded(11)]);
            item->SetDisplayName(name);
            // One of the first four state values, picked at random.
            item->SetLoginState(TQuorvixLoginState(rng.bounded(4)));
        }
        ASSERT_EQ(view.Items().Count(), 500);
        ExpectOrdered(view);
        EXPECT_EQ(view.OnlineNumeric, CountOnline(view));
        // No row has been deleted yet, so the online count equals online events minus offline
        // events.
        EXPECT_EQ(view.OnlineNumeric, onlineEvents - offlineEvents);

        for (int change = 0; change < 1000; ++change) {
            auto* item = view.Items().GetObject(rng.bounded(view.Items().Count()));
            // The multiples of 97 below 1000 are 0, 97, ..., 970: eleven deletions, hence 500 - 11
            // rows at the end. The other multiples of 5 rename a row, and every remaining change
            // sets a state.
            if (change % 97 == 0)  // rows leave between the moves too
                view.Items().Delete(rng.bounded(view.Items().Count()));
            else if (change % 5 == 0)
                item->SetDisplayName(QString::fromUtf8(syllables[rng.bounded(11)]));
            else
                item->SetLoginState(TQuorvixLoginState(rng.bounded(4)));
        }
        ExpectOrdered(view);
        // Only the recount is checked here: deletions lower the count without an offline event, so
        // the event balance no longer matches.
        EXPECT_EQ(view.OnlineNumeric, CountOnline(view));
        // Every row knows its place, and its (any-case) login finds it there.
        ASSERT_EQ(view.Items().Count(), 500 - 11);
        for (int i = 0; i < view.Items().Count(); ++i) {
            const auto* item = view.Items().GetObject(i);
            // Each row's stored index must equal its position after all the moves.
            ASSERT_EQ(item->ItemIndex(), i);
            // The login in upper case must still find the row.
            ASSERT_EQ(view.Items().IndexOf(item->LoginName.toUpper()), i);
        }
    }
}

// A bulk fill between BeginUpdate and EndUpdate ends in the very order that
// placing each row at once gives, equal rows included.
TEST(ContacterListView, ABulkFillSortsOnceIntoTheSameOrder)
{
    // The empty name makes some rows unnamed, and five names over 300 rows give many equal rows,
    // whose relative order must match as well.
    static const char* const names[] = {"张", "李", "an", "Bo", ""};
    TQuorvixContacterListView one, bulk;
    const auto fill = [](TQuorvixContacterListView& view) {
        // Seeded inside fill, so both views get the same rows through the same sequence of calls.
        QRandomGenerator rng(7);
        for (int i = 0; i < 300; ++i) {
            auto* item = view.Items().GetObject(view.Items().Add(QStringLiteral("user%1").arg(i)));
            item->SetDisplayName(QString::fromUtf8(names[rng.bounded(5)]));
            item->SetLoginState(TQuorvixLoginState(rng.bounded(4)));
        }
    };
    fill(one);
    bulk.BeginUpdate();
    bulk.BeginUpdate();  // nested: only the outer end sorts
    fill(bulk);
    bulk.EndUpdate();
    // After the inner EndUpdate the view is still updating; only the outer one ends it.
    EXPECT_TRUE(bulk.Updating());
    bulk.EndUpdate();
    EXPECT_FALSE(bulk.Updating());
    ASSERT_EQ(bulk.Items().Count(), one.Items().Count());
    for (int i = 0; i < one.Items().Count(); ++i) {
        // Get gives the login at a row; both views must hold the same logins row by row.
        ASSERT_EQ(bulk.Items().Get(i), one.Items().Get(i)) << "row " << i;
        ASSERT_EQ(bulk.Items().GetObject(i)->ItemIndex(), i);
    }
    EXPECT_EQ(bulk.OnlineNumeric, one.OnlineNumeric);
    // Rows placed by the bulk end move on their own again afterwards.
    auto* last = bulk.Items().GetObject(bulk.Items().Count() - 1);
    // Renamed and set online after the update, the last row must move to the top on its own, so
    // rows placed by the bulk end are not left fixed.
    last->SetDisplayName(QStringLiteral("Aaa"));
    last->SetLoginState(stOnline);
    EXPECT_EQ(bulk.Items().IndexOf(last->LoginName), 0);
}

// A bulk fill into a list that already holds rows ends as one stable sort of
// all rows from where they stood: also when the rows already there were out
// of order or changed during the update.
TEST(ContacterListView, ABulkFillIntoPlacedRowsEndsAsOneStableSort)
{
    static const char* const names[] = {"张", "李", "an", "Bo", ""};
    QRandomGenerator rng(11);
    TQuorvixContacterListView view;
    int next = 0;
    // addRows numbers logins on from next, so no login repeats across calls.
    const auto addRows = [&](int n) {
        for (int i = 0; i < n; ++i) {
            auto* item = view.Items().GetObject(view.Items().Add(QStringLiteral("user%1").arg(next++)));
            item->SetDisplayName(QString::fromUtf8(names[rng.bounded(5)]));
            item->SetLoginState(TQuorvixLoginState(rng.bounded(4)));
        }
    };
    addRows(120);  // placed row by row
    // Runs a change inside an update, snapshots the rows where they stand, stable-sorts that
    // snapshot with the view's own comparison on SortKey, and requires EndUpdate to leave exactly
    // that order with fresh indexes.
    const auto bulk = [&](const std::function<void()>& during) {
        view.BeginUpdate();
        during();
        // Nothing moves during an update: this is where the rows stand.
        std::vector<const TQuorvixContacterListItem*> expected;
        for (int i = 0; i < view.Items().Count(); ++i)
            expected.push_back(view.Items().GetObject(i));
        std::stable_sort(expected.begin(), expected.end(), [&](auto* a, auto* b) {
            return view.Order().Less(a->SortKey(), b->SortKey());
        });
        view.EndUpdate();
        ASSERT_EQ(view.Items().Count(), int(expected.size()));
        for (int i = 0; i < view.Items().Count(); ++i) {
            ASSERT_EQ(view.Items().GetObject(i), expected[size_t(i)]) << "row " << i;
            ASSERT_EQ(view.Items().GetObject(i)->ItemIndex(), i);
        }
    };
    // Only new rows, after the 120 placed row by row.
    bulk([&] { addRows(60); });
    bulk([&] {
        view.Items().GetObject(view.Items().Count() - 1)->MoveToTop();  // out of order
        addRows(30);
    });
    bulk([&] {
        // A rename and a state change of rows already placed, made while nothing moves.
        view.Items().GetObject(5)->SetDisplayName(QStringLiteral("zz"));
        view.Items().GetObject(40)->SetLoginState(stOnline);
        addRows(10);
    });
    bulk([&] {
        addRows(20);
        view.Items().GetObject(view.Items().Count() - 1)->MoveToTop();  // a new row before placed ones
    });
    // An empty update over an ordered list must leave it as it is.
    bulk([] {});
}

// Deleting many rows in one sweep leaves what deleting them one by one
// leaves: the same rows in the same order, indexes, logins and online count.
TEST(ContacterListView, DeletingRowsInOneSweepMatchesDeletingThemOneByOne)
{
    TQuorvixContacterListView one, sweep;
    for (auto* view : {&one, &sweep})
        for (int i = 0; i < 40; ++i) {
            auto* item = view->Items().GetObject(view->Items().Add(QStringLiteral("u%1").arg(i)));
            item->SetDisplayName(QStringLiteral("n%1").arg(i % 7));
            // Every third login number, from 0, is online; the rest are offline.
            item->SetLoginState(i % 3 ? stOffline : stOnline);
        }
    // Kept are the logins whose number leaves 1 when divided by 4, u1, u5, ..., u37: ten kept and
    // thirty deleted.
    const auto doomed = [](const QString& login) { return login.mid(1).toInt() % 4 != 1; };
    // Deleting from the end keeps the indexes still to be visited valid.
    for (int i = one.Items().Count() - 1; i >= 0; --i)
        if (doomed(one.Items().Get(i)))
            one.Items().Delete(i);
    QStringList asked;
    // DeleteIf returns how many rows it removed.
    EXPECT_EQ(sweep.Items().DeleteIf([&](const TQuorvixContacterListItem* item) {
        asked << item->LoginName;
        return doomed(item->LoginName);
    }),
              30);
    EXPECT_EQ(asked.size(), 40);  // every row asked once
    ASSERT_EQ(sweep.Items().Count(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(sweep.Items().Get(i), one.Items().Get(i));
        EXPECT_EQ(sweep.Items().GetObject(i)->ItemIndex(), i);
        EXPECT_EQ(sweep.Items().IndexOf(sweep.Items().Get(i).toUpper()), i);
    }
    EXPECT_EQ(sweep.OnlineNumeric, one.OnlineNumeric);
    EXPECT_EQ(sweep.Items().IndexOf("u0"), -1);
    // A predicate that rejects every row removes nothing and returns 0.
    EXPECT_EQ(sweep.Items().DeleteIf([](const TQuorvixContacterListItem*) { return false; }), 0);
    // The kept rows still move into place on their own.
    sweep.Items().Find("u5")->SetLoginState(stOnline);
    ExpectOrdered(sweep);
}

TEST(ContacterListView, GroupsByStateThenNameWithUnnamedLast)
{
    TQuorvixContacterListView view;
    struct Row { const char* login; const char* name; TQuorvixLoginState state; };
    const Row rows[] = {{"h", "Hanna", stHidden}, {"o1", "Zed", stOnline}, {"l", "Lu", stLeave},
                        {"x", "", stOnline}, {"o2", "Amy", stOnline}, {"f", "Bea", stOffline}};
    for (const Row& r : rows) {
        auto* item = view.Items().GetObject(view.Items().Add(QString::fromUtf8(r.login)));
        item->SetDisplayName(QString::fromUtf8(r.name));
        item->SetLoginState(r.state);
    }
    QStringList order;
    for (int i = 0; i < view.Items().Count(); ++i)
        order << view.Items().Get(i);
    // Online rows first, Amy before Zed and the unnamed x after them, then leave, then offline Bea
    // before hidden Hanna, which share a rank.
    EXPECT_EQ(order, QStringList({"o2", "o1", "x", "l", "f", "h"}));
    // Four rows count as online: the three online ones and the one on leave.
    EXPECT_EQ(view.OnlineNumeric, 4);

    // A state change moves just that row into its new place.
    view.Items().Find("f")->SetLoginState(stOnline);
    EXPECT_EQ(view.Items().IndexOf("f"), 1);  // Amy, Bea, Zed
}

TEST(ContacterListView, AddingAnExistingLoginUpdatesItsRow)
{
    TQuorvixContacterListView view;
    const int first = view.Items().Add("Alice");
    view.Items().GetObject(first)->SetLoginState(stOnline);
    // Logins match ignoring case: Add and Insert of "alice" or "ALICE" return the existing row
    // instead of adding one.
    EXPECT_EQ(view.Items().Add("alice"), first);
    EXPECT_EQ(view.Items().Insert(5, "ALICE"), first);
    EXPECT_EQ(view.Items().Count(), 1);
    // The duplicate adds leave the online count at one.
    EXPECT_EQ(view.OnlineNumeric, 1);
    // Insert ignores its index: a new login is appended.
    view.Items().Add("bob");
    EXPECT_EQ(view.Items().Insert(0, "carol"), 2);
}

TEST(ContacterListView, StateEventsAndOnlineCount)
{
    TQuorvixContacterListView view;
    int online = 0, offline = 0;
    view.OnItemOnline = [&](TQuorvixContacterListItem*) { ++online; };
    view.OnItemOffline = [&](TQuorvixContacterListItem*) { ++offline; };
    auto* item = view.Items().GetObject(view.Items().Add("a"));
    // Hidden and offline give no event, so neither counts as online.
    item->SetLoginState(stHidden);
    item->SetLoginState(stOffline);
    EXPECT_EQ(online + offline, 0);
    item->SetLoginState(stLeave);
    item->SetLoginState(stLeave);  // placed, same state: nothing
    EXPECT_EQ(online, 1);
    EXPECT_EQ(view.OnlineNumeric, 1);
    view.Items().Delete(0);  // leaves the count without an event
    EXPECT_EQ(view.OnlineNumeric, 0);
    EXPECT_EQ(offline, 0);
    // Deleting from an empty list throws std::out_of_range.
    EXPECT_THROW(view.Items().Delete(0), std::out_of_range);
}

TEST(ContacterListView, AdjustPositionOffKeepsRowsWhereTheyAre)
{
    TQuorvixContacterListView view;
    // With AdjustPosition off, state and name changes leave the rows in the order added, though
    // "a" is the only online row.
    view.AdjustPosition = false;
    for (const char* l : {"c", "b", "a"}) {
        auto* item = view.Items().GetObject(view.Items().Add(l));
        item->SetDisplayName(l);
        item->SetLoginState(QString(l) == "a" ? stOnline : stOffline);
    }
    EXPECT_EQ(view.Items().Get(0), "c");
    EXPECT_EQ(view.Items().Get(2), "a");
    // MoveToTop still moves a row when asked.
    view.Items().GetObject(2)->MoveToTop();
    EXPECT_EQ(view.Items().Get(0), "a");
}

TEST(ContacterListView, HiddenContactHintNamesItsOwnState)
{
    // The hint is the login with a parenthesised state text, followed after a CR LF by a second
    // line when the fourth or fifth argument is given; for leave, the third argument replaces the
    // state text.
    EXPECT_EQ(ContactCaptionHint("bob", stHidden, "", "Bob", ""), QString::fromUtf8("bob（隐身）\r\nBob"));
    EXPECT_EQ(ContactCaptionHint("bob", stOffline, "", "", ""), QString::fromUtf8("bob（离线）"));
    EXPECT_EQ(ContactCaptionHint("bob", stLeave, "吃饭", "", "hi"), QString::fromUtf8("bob（吃饭）\r\nhi"));
}

TEST(ContacterListView, CaptionFlashRunsEighteenStepsAndStopsAtOnce)
{
    // The flash intervals are static and shared by every item, so they are shortened here and set
    // to 400 and 300 at the end.
    TQuorvixFlashCaption::StepInterval = 5;
    TQuorvixContacterListView view;
    view.FlashCaptionOnOnline = true;
    std::vector<TColor> seen;
    int flashEvents = 0;
    view.OnItemFlashCaption = [&](TQuorvixContacterListItem*) { ++flashEvents; };
    auto* item = view.Items().GetObject(view.Items().Add("a"));
    item->SetLoginState(stOnline);
    // One flash event when the row comes online, with the caption starting in 0x00FFFF.
    EXPECT_EQ(flashEvents, 1);
    EXPECT_TRUE(item->CaptionFlashing());
    EXPECT_EQ(item->CaptionColor, TColor(0x00FFFF));
    // When the flash ends by itself, the caption is back to clWhite.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !item->CaptionFlashing(); }, 5000));
    EXPECT_EQ(item->CaptionColor, clWhite);

    // Going offline ends a running flash; deleting a flashing row needs no wait.
    item->SetLoginState(stOffline);
    item->SetLoginState(stOnline);
    ASSERT_TRUE(item->CaptionFlashing());
    // Going to leave stops a running flash at once and restores clWhite.
    item->SetLoginState(stLeave);
    EXPECT_FALSE(item->CaptionFlashing());
    EXPECT_EQ(item->CaptionColor, clWhite);
    TQuorvixFlashImage::StepInterval = 5;
    // The row is deleted below while this image flash still runs.
    item->StartFlashImage(1);
    EXPECT_TRUE(item->ImageFlashing());
    view.Items().Delete(0);
    QCoreApplication::processEvents();  // pending timer ticks find nothing freed
    EXPECT_EQ(view.Items().Count(), 0);
    TQuorvixFlashCaption::StepInterval = 400;
    TQuorvixFlashImage::StepInterval = 300;
}

TEST(ContacterListView, HeadFlashStepsRunTwoThreeTwoOne)
{
    std::vector<int> steps;
    TQuorvixFlashImage::StepInterval = 1;
    // The callback records every step the flash reports.
    TQuorvixFlashImage flash([&](int s) { steps.push_back(s); });
    flash.Start();
    ASSERT_TRUE(qxtest::WaitFor([&] { return steps.size() >= 6; }, 5000));
    flash.Terminate();
    // The steps cycle 2, 3, 2, 1, and Terminate reports a last step of 0.
    EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 6), std::vector<int>({2, 3, 2, 1, 2, 3}));
    EXPECT_EQ(steps.back(), 0);
    TQuorvixFlashImage::StepInterval = 300;
}

TEST(ContacterListView, OtherButtonsSelectTheRowUnderThePointerUnlessItIsAlreadySelected)
{
    TQuorvixContacterListView view;
    view.resize(200, 300);
    view.SetStyle(lsSmallHeadImage);
    view.show();
    for (const char* login : {"a", "b", "c", "d"})
        view.Items().Add(login);
    TNoScrollListBox* box = view.ListBox();
    auto press = [&](int row, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Row -1 stands for a point 20 pixels below the last of the four rows, otherwise the given
        // row's centre; press and release carry the same button and modifiers.
        const QPoint p = row < 0 ? QPoint(50, box->ItemRect(3).bottom() + 20) : box->ItemRect(row).center();
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(p), QPointF(box->mapToGlobal(p)), button, button, mods);
        QApplication::sendEvent(box, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(p), QPointF(box->mapToGlobal(p)), button, Qt::NoButton, mods);
        QApplication::sendEvent(box, &up);
    };
    // One character per row, '1' for a selected row.
    auto selected = [&] {
        QString s;
        for (int i = 0; i < view.Items().Count(); ++i)
            s += view.Items().GetObject(i)->GetSelected() ? '1' : '0';
        return s;
    };
    press(0, Qt::LeftButton);
    // Shift extends the selection from row 0 to row 2.
    press(2, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(selected(), "1110");
    press(1, Qt::RightButton);  // one of the selected rows: the selection stays
    EXPECT_EQ(selected(), "1110");
    press(3, Qt::RightButton);  // an unselected row: it alone is selected
    EXPECT_EQ(selected(), "0001");
    press(0, Qt::LeftButton);
    press(2, Qt::LeftButton, Qt::ShiftModifier);
    press(-1, Qt::LeftButton);  // below the last row, left: nothing changes
    EXPECT_EQ(selected(), "1110");
    press(-1, Qt::RightButton);  // below the last row, right: nothing stays selected
    EXPECT_EQ(selected(), "0000");
}
