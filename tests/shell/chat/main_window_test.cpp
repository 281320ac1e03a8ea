// The main window's menus and hover card with the real dialogs: the
// contact-management menu's "添加联系人", menu letters that lead to one item
// each, and a hover card that follows the person's new information.
#include "ChatFixture.h"

#include "chat/dialogs/pickers/AddUserForm.h"
#include "chat/dialogs/pickers/SelUserForm.h"
#include "chat/dialogs/search/SearchForm.h"
#include "chat/manager/MessagesManagerForm.h"
#include "chat/manager/NoticeWindows.h"
#include "chat/notices/UserCardForm.h"
#include "ui/contacts/TreeImages.h"
#include "ui/controls/QuorvixButton.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The accelerator letters of a menu's own items (upper case), each with its captions.
QMap<QChar, QStringList> Letters(const QMenu* menu)
{
    // The pattern takes the character after a single ampersand; being static, it is compiled only
    // once for all menus.
    static const QRegularExpression letter(QStringLiteral("&([^&])"));
    QMap<QChar, QStringList> letters;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // A doubled ampersand is a literal character and not an accelerator, so it is removed
        // first: "A&&B (&C)" becomes "AB (&C)" and gives the letter C. A copy of the text is made
        // because `replace` changes the string it works on.
        const QRegularExpressionMatch m = letter.match(QString(a->text()).replace(QStringLiteral("&&"), QString()));
        if (m.hasMatch())
            letters[m.captured(1).at(0).toUpper()] << a->text();
    }
    return letters;
}

}  // namespace

TEST_F(ChatTest, AddContactOfTheContactMenuOpensTheSearchWindow)
{
    TMainForm& alice = Alice();
    QTest::mouseClick(alice.spbMContact, Qt::LeftButton);
    ASSERT_TRUE(qxtest::WaitFor([&] { return alice.ppManegerContact->isVisible(); }));
    // The caption carries "&A", so A is its menu letter.
    EXPECT_EQ(alice.AddContact->text(), QStringLiteral("添加联系人(&A)..."));
    alice.AddContact->trigger();
    // The popup is hidden by hand before the search window is waited for.
    alice.ppManegerContact->hide();
    ASSERT_TRUE(qxtest::WaitFor([] { return OpenWindows<TSearchForm>() == 1; }));
    EXPECT_EQ(Shown<TSearchForm>()->windowTitle(), QStringLiteral("查找 / 添加好友"));
}

// Each letter in a visible menu must lead to exactly one caption; a failure names the menu and
// lists the captions that share the letter.
TEST_F(ChatTest, EveryMenuLetterLeadsToOneItem)
{
    TMainForm& alice = Alice();
    QList<QMenu*> menus = alice.findChildren<QMenu*>();
    // More than five menus are required, so that a search that found no menus cannot pass.
    ASSERT_GT(menus.size(), 5);
    for (const QMenu* menu : menus) {
        // A submenu hidden in its parent never opens, so its letters cannot be typed.
        if (!menu->menuAction()->isVisible())
            continue;
        const QMap<QChar, QStringList> letters = Letters(menu);
        for (auto it = letters.begin(); it != letters.end(); ++it)
            EXPECT_EQ(it.value().size(), 1) << qPrintable(menu->objectName() + QStringLiteral(" ") + menu->title()) << ": "
                                            << qPrintable(it.value().join(QStringLiteral(" / ")));
    }
}

TEST_F(ChatTest, TheHoverCardShowsNewInformationOfItsPerson)
{
    TMainForm& alice = Alice();
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    // The card is shown with an empty point as its position.
    fWindows.ShowUserCard(QStringLiteral("10002"), QPoint());
    TUserCardForm* card = nullptr;
    // The top-level widgets are searched for the card, and the last card found is kept.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<TUserCardForm*>(w))
            card = c;
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->Login(), QStringLiteral("10002"));
    EXPECT_EQ(card->lblDisplayName->text(), QStringLiteral("Bob"));

    // Bob changes his name and his watchword in one call; the watchword is waited for, then the
    // name is checked as already updated.
    bob.ModifyNameAndWatchword(QStringLiteral("Bobby"), QStringLiteral("新的签名"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return card->lblWatchword->text() == QStringLiteral("新的签名"); }))
        << qPrintable(card->lblWatchword->text());
    EXPECT_EQ(card->lblDisplayName->text(), QStringLiteral("Bobby"));
    (void)alice;
}

TEST_F(ChatTest, TheServiceLinksShowTheirWholeCaptionsAtEveryWindowSize)
{
    TMainForm& alice = Alice();
    const QList<QToolButton*> links = {alice.findChild<QToolButton*>(QStringLiteral("sbnCommentCenter")),
                                       alice.findChild<QToolButton*>(QStringLiteral("sbnMyComment")),
                                       alice.findChild<QToolButton*>(QStringLiteral("sbnMyNote")),
                                       alice.findChild<QToolButton*>(QStringLiteral("sbnNoteCenter"))};
    // Widths below the window's minimum size are raised to that minimum by Qt, so 0 checks the
    // smallest layout the window allows; the failure message prints the width actually applied.
    for (const int width : {0, 200, 260, 320, 1024}) {
        alice.resize(width, 700);
        // Pending events are processed so the layout settles at the new width before anything is
        // measured.
        QApplication::processEvents();
        for (QToolButton* link : links) {
            ASSERT_NE(link, nullptr);
            ASSERT_TRUE(link->isVisible());
            const int text = link->fontMetrics().horizontalAdvance(link->text());
            // Each link must be at least 4 px wider than its text's advance, so no caption is cut
            // off.
            EXPECT_GE(link->width(), text + 4) << qPrintable(link->text()) << " at " << alice.width();
            // Inside the window, side by side.
            EXPECT_TRUE(alice.rect().contains(QRect(link->mapTo(&alice, QPoint(0, 0)), link->size())))
                << qPrintable(link->text()) << " at " << alice.width();
        }
    }
}

namespace {

// Both icons are drawn at 16 x 16 and converted to RGB32, so only the pixels are compared and not
// the image formats; a null first icon is never the same picture as anything.
bool SamePicture(const QIcon& a, const QIcon& b)
{
    return !a.isNull() && a.pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32) ==
                              b.pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// The dialogs' trees show the contact-tree pictures: heads by state, folders
// open or closed, the team, system-message and search nodes by their own.
TEST_F(ChatTest, TheDialogsTreesShowTheContactTreePictures)
{
    // Called only so that the main window is set up.
    Alice();
    Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    // The reference pictures are loaded from the program folder, the same source as the contact
    // tree's own.
    const TTreeImages pictures(fProgramFolder);

    TMessagesManagerForm* manager = fWindows.NoticeWindows()->ShowMessagesManager();
    ASSERT_NE(manager, nullptr);
    int contacts = 0, folders = 0;
    // The iterator walks every node, top-level and nested, and each one must have an icon.
    for (QTreeWidgetItemIterator it(manager->tvSenders); *it; ++it) {
        QTreeWidgetItem* node = *it;
        EXPECT_FALSE(node->icon(0).isNull()) << qPrintable(node->text(0));
        // The order of these branches matters: the system, search and team nodes are matched
        // before the top-level test, so they are not counted as folders; a nested node matching
        // none of the tests gets only the non-null icon check.
        if (node == manager->SystemNode()) {
            EXPECT_TRUE(SamePicture(node->icon(0), pictures.Icon(tiSystemMessage)));
        } else if (node->text(0) == QStringLiteral("查找结果")) {
            EXPECT_TRUE(SamePicture(node->icon(0), pictures.Icon(tiSearch)));
        } else if (node->text(0).contains(QStringLiteral("<群号码:"))) {
            EXPECT_TRUE(SamePicture(node->icon(0), pictures.Icon(tiTeam)));
        } else if (node->parent() == nullptr) {
            ++folders;
            EXPECT_TRUE(SamePicture(node->icon(0), pictures.Icon(node->isExpanded() ? tiOpenFolder : tiClosedFolder)))
                << qPrintable(node->text(0));
        } else if (node->text(0).contains(QStringLiteral("<100"))) {
            ++contacts;
            EXPECT_TRUE(SamePicture(node->icon(0), pictures.Icon(tiContactHead))) << qPrintable(node->text(0));
        }
    }
    // At least two contacts and three folders must have been matched, so an empty or flat tree
    // cannot pass.
    EXPECT_GE(contacts, 2);
    EXPECT_GE(folders, 3);
    // A folder the user closes shows the closed folder.
    QTreeWidgetItem* first = manager->tvSenders->topLevelItem(0);
    // Closing the first folder must switch its icon to the closed picture at once.
    first->setExpanded(false);
    EXPECT_TRUE(SamePicture(first->icon(0), pictures.Icon(tiClosedFolder)));
    manager->close();

    // The user picker: bob (online) in colour, carol (offline) grey.
    QStringList chosen;
    // The picker is opened through the talking host with alice's main window as parent; the chosen
    // logins go to the callback.
    Host().Hosts().Talking->ChooseUsers(&Alice(), [&](const QStringList& logins) { chosen = logins; });
    TAddUserForm* chooser = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (chooser = Shown<TAddUserForm>()) != nullptr; }));
    QMap<QString, QTreeWidgetItem*> rows;
    // Rows are keyed by the login stored in the item's `UserRole` data, not by the shown text.
    for (QTreeWidgetItemIterator it(chooser->Picker()->tvUsers); *it; ++it)
        rows[(*it)->data(0, Qt::UserRole).toString()] = *it;
    ASSERT_TRUE(rows.contains(QStringLiteral("10002")) && rows.contains(QStringLiteral("10003")));
    EXPECT_TRUE(SamePicture(rows[QStringLiteral("10002")]->icon(0), pictures.Icon(tiContactHead)));
    EXPECT_TRUE(SamePicture(rows[QStringLiteral("10003")]->icon(0), pictures.Icon(tiOfflineHead)));
    // The picker is cancelled, so the callback has no logins to deliver.
    chooser->btCancel->click();
}
