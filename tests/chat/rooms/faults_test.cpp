// Malformed peer input, error codes, members going offline, second room
// records, leaving and closing: windows stay up and every room voice link
// the window opened is freed. Settings confirmed unchanged forbid nothing.
#include "RoomFixture.h"

#include "chat/rooms/RoomSettingForm.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {
const QString kRoom = QStringLiteral("alice");
}  // namespace

TEST_F(RoomTest, MalformedRoomTextsAndGrantsLeaveTheWindowWhole)
{
    // No speaker's time runs out while the test counts the queue.
    RoomTiming().CountdownTick = 3600 * 1000;
    TRoomMessenger& A = Messenger(QStringLiteral("alice"));
    TRoomMessenger& B = Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(OpenOwnRoom(A));
    fRooms->InfoHook = [](QString& members, QString& queue) {
        members += QStringLiteral("\nbob\nB\nxyz\ncarol\nC\n40000\nzed");
        queue = QStringLiteral("bob,abc,1\nzed,10,9\ncarol,100,2\n,,\nbad");
    };
    ASSERT_TRUE(Enter(B, kRoom));
    TMeetingRoomsForm* w = B.Window();
    // carol's group is whole (a link to a port nobody serves fails on its own); bob's has no port number.
    EXPECT_TRUE(w->MemberLogins().contains(QStringLiteral("carol")));
    EXPECT_FALSE(w->MemberLogins().contains(QStringLiteral("zed")));
    ASSERT_EQ(w->Queue().Count(), 2);
    EXPECT_EQ(w->Queue().Find(QStringLiteral("zed"))->Slot, 0);
    EXPECT_EQ(w->Queue().Find(QStringLiteral("carol"))->Slot, 2);
    EXPECT_EQ(w->SlotName(2), QStringLiteral("C"));
    fRooms->InfoHook = nullptr;

    // Grants without a usable slot give no slot.
    for (int slot : {0, 7, 255})
        fRooms->SendRawGrant(kRoom, QStringLiteral("dave"), 5, slot, 40001);
    fRooms->SendErrorCode(QStringLiteral("bob"), 2);
    fRooms->SendErrorCode(QStringLiteral("bob"), 3);
    fRooms->SendErrorCode(QStringLiteral("bob"), 9);
    EXPECT_TRUE(Shows(w, QStringLiteral("请等待中转")));
    EXPECT_TRUE(Shows(w, QStringLiteral("邀请用户名不存在")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->Queue().Find(QStringLiteral("dave")) != nullptr; }));
    EXPECT_EQ(w->Queue().Find(QStringLiteral("dave"))->Slot, 0);
    for (int slot = 1; slot <= 6; ++slot) {
        if (slot != 2) {
            EXPECT_TRUE(w->SlotName(slot).isEmpty()) << slot;
        }
    }

    // Error code 1 while speaking frees the own sender as giving the microphone back does.
    Click(w->btnTaxis());
    EXPECT_TRUE(Boxes.contains(QStringLiteral("提示|现在没有空闲的麦！")));  // three in the queue
    B.fClient.OnDropTaxis(nullptr, QStringLiteral("zed"));
    B.fClient.OnDropTaxis(nullptr, QStringLiteral("dave"));
    Click(w->btnTaxis());
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->HasOwnAudioTransmitter(); }));
    fRooms->SendErrorCode(QStringLiteral("bob"), 1);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !w->HasOwnAudioTransmitter(); }));
    EXPECT_FALSE(w->TaxisRequested());
    EXPECT_EQ(w->btnTaxis()->text(), QStringLiteral("排麦"));

    // The server's drop of a speaker frees the link the window opened for it.
    ASSERT_TRUE(qxtest::WaitFor([&] { return A.Window()->OpenedVoiceLinks().contains(QStringLiteral("bob")); }));
    B.fClient.DropRoomTaxis();
    ASSERT_TRUE(qxtest::WaitFor([&] { return A.Window()->OpenedVoiceLinks().isEmpty(); }));
    EXPECT_EQ(TRoomAudioTransmitter::Count(&A.fClient), 0);

    // A member reported offline leaves the list and its slot.
    auto carol = std::make_shared<TQuorvixUser>(QStringLiteral("carol"));
    carol->State = 0;
    B.Rooms().UserInformationReady(*carol);  // as the main window passes on the engine's record
    EXPECT_FALSE(w->MemberLogins().contains(QStringLiteral("carol")));
    EXPECT_TRUE(w->SlotName(2).isEmpty());

    // A second room record rebuilds the same window; leaving frees every link and keeps it open.
    ASSERT_TRUE(fRooms->GrantSlot(kRoom, QStringLiteral("alice"), 4));
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->OpenedVoiceLinks().contains(QStringLiteral("alice")); }));
    const std::shared_ptr<TRoom> before = w->Room();
    B.fClient.ComeInRoom(kRoom, QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->Room() && w->Room() != before; }));
    EXPECT_EQ(w->Queue().Count(), 1);
    EXPECT_EQ(B.Window(), w);
    EXPECT_EQ(w->Queue().Find(QStringLiteral("alice"))->Slot, 4);
    ASSERT_TRUE(qxtest::WaitFor([&] { return TRoomAudioTransmitter::Count(&B.fClient) == 1; }));
    B.Rooms().LogOut();
    EXPECT_EQ(B.Window(), w);
    EXPECT_EQ(w->Room(), nullptr);
    EXPECT_TRUE(w->OpenedVoiceLinks().isEmpty());
    EXPECT_EQ(TRoomAudioTransmitter::Count(&B.fClient), 0);
    w->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return B.Window() == nullptr; }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->Members(kRoom).size() == 1; }));
    EXPECT_EQ(fRooms->LeaveRequests.count(QStringLiteral("bob")), 1);
    A.Window()->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return A.Window() == nullptr; }));
    for (const auto& client : fClients)
        EXPECT_EQ(TRoomAudioTransmitter::Count(client.get()), 0) << client->LoginName().toStdString();
}

TEST_F(RoomTest, CountdownShowsTheGrantThenTicksFromIt)
{
    RoomTiming().CountdownTick = 3600 * 1000;  // ticks only when the test says
    TRoomMessenger& A = Messenger(QStringLiteral("alice"));
    ASSERT_TRUE(OpenOwnRoom(A));
    TMeetingRoomsForm* w = A.Window();
    ASSERT_TRUE(fRooms->GrantSlot(kRoom, QStringLiteral("alice"), 5));
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->Queue().Count() == 1; }));
    ASSERT_EQ(w->LVTaxis()->topLevelItemCount(), 1);
    EXPECT_EQ(w->LVTaxis()->topLevelItem(0)->text(2), QStringLiteral("5号窗口"));
    EXPECT_EQ(w->LVTaxis()->topLevelItem(0)->text(1), QStringLiteral("300"));
    w->CountdownTick();
    EXPECT_EQ(w->LVTaxis()->topLevelItem(0)->text(1), QStringLiteral("00:04:59"));
    // A grant for the own login while no request is held opens no sender.
    EXPECT_FALSE(w->HasOwnAudioTransmitter());
    // With 3 entries the own request is refused.
    fRooms->SendRawGrant(kRoom, QStringLiteral("x1"), 0, 0, 0);
    fRooms->SendRawGrant(kRoom, QStringLiteral("x2"), 0, 0, 0);
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->Queue().Count() == 3; }));
    Click(w->btnTaxis());
    EXPECT_TRUE(Boxes.contains(QStringLiteral("提示|现在没有空闲的麦！")));
    EXPECT_FALSE(w->TaxisRequested());
}

TEST_F(RoomTest, SettingsConfirmedUnchangedForbidNothingAndBadNumbersStoreNothing)
{
    TRoomMessenger& A = Messenger(QStringLiteral("alice"));
    TRoomMessenger& B = Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(OpenOwnRoom(A));
    ASSERT_TRUE(Enter(B, kRoom));
    TMeetingRoomsForm* w = A.Window();
    Click(w->btnSettings());
    TRoomSettingForm* s = w->SettingWindow();
    ASSERT_NE(s, nullptr);
    // The record carries no flags: allowed and open, numbers empty.
    EXPECT_FALSE(s->cbNoPublicTalk->isChecked());
    EXPECT_FALSE(s->cbNoPrivateTalk->isChecked());
    EXPECT_EQ(s->cbOpenState->currentIndex(), 1);
    EXPECT_TRUE(s->txtMaxMemberCount->text().isEmpty());
    // Numbers that are not numbers: refused before anything is stored.
    s->txtAffice->setPlainText(QStringLiteral("新公告"));
    for (const char* bad : {"abc", "65536"}) {
        Boxes.clear();
        s->txtTaxisMinute->setText(QString::fromLatin1(bad));
        Click(s->btOK);
        EXPECT_EQ(Boxes.size(), 1) << bad;
        EXPECT_TRUE(s->isVisible());
        EXPECT_TRUE(w->Room()->Affice.isEmpty());
    }
    s->txtTaxisMinute->clear();
    s->cbNoPrivateTalk->setChecked(true);
    Click(s->btOK);
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->SettingWindow() == nullptr; }));
    EXPECT_EQ(w->Room()->Affice, QStringLiteral("新公告"));
    // Members still chat in public.
    B.Window()->RichEdInputer()->insertPlainText(QStringLiteral("公聊照常"));
    Click(B.Window()->btSend());
    EXPECT_TRUE(Shows(w, QStringLiteral("公聊照常")));
    // A later room record carries no settings: the window keeps what it sent.
    A.fClient.ComeInRoom(kRoom, QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->Room() && w->Room()->Affice == QStringLiteral("新公告") && w->Room()->PrivateTalk == QStringLiteral("0"); }));
    Click(w->btnSettings());
    ASSERT_NE(w->SettingWindow(), nullptr);
    EXPECT_TRUE(w->SettingWindow()->cbNoPrivateTalk->isChecked());
    EXPECT_FALSE(w->SettingWindow()->cbNoPublicTalk->isChecked());
    // Without full rights there is no settings button.
    EXPECT_FALSE(B.Window()->btnSettings()->isVisible());
}

// The tool bar's white-board button shows its (empty) panel in place of the
// room; the microphone button shows the picture of its state.
TEST_F(RoomTest, WhiteBoardPanelAndMicrophonePictures)
{
    TRoomMessenger& A = Messenger(QStringLiteral("alice"));
    const QString images = A.ProgramFolder() + QStringLiteral("Images/");
    ASSERT_TRUE(QDir().mkpath(images));
    for (const char* name : {"mai1.bmp", "mai2.bmp"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Images/") + QLatin1String(name),
                                images + QLatin1String(name)));
    ASSERT_TRUE(OpenOwnRoom(A));
    TMeetingRoomsForm* w = A.Window();
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->isVisible(); }));

    EXPECT_TRUE(w->btnWBorad()->isVisible());
    EXPECT_TRUE(w->pnlRoom()->isVisible());
    Click(w->btnWBorad());
    EXPECT_TRUE(w->pnlWhiteBoard()->isVisible());
    EXPECT_FALSE(w->pnlRoom()->isVisible());
    EXPECT_TRUE(w->pnlWhiteBoard()->findChildren<QWidget*>().isEmpty());
    Click(w->btnRoom());
    EXPECT_TRUE(w->pnlRoom()->isVisible());

    auto shows = [w, images](const char* name) {
        const QImage file(images + QLatin1String(name));
        const QImage shown = w->btnTaxis()->icon().pixmap(file.size()).toImage();
        return !file.isNull() && shown.convertToFormat(QImage::Format_RGB32) == file.convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(w->btnTaxis()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_TRUE(shows("mai1.bmp"));
    w->ShowMemberPage(false);
    Click(w->btnTaxis());
    EXPECT_TRUE(shows("mai2.bmp"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->HasOwnAudioTransmitter(); }));
    Click(w->btnTaxis());
    EXPECT_TRUE(shows("mai1.bmp"));
}
