// The room control texts as each window reads them, and peer fonts that try
// to add markup: the events are raised through the handlers the harness
// assigned, as the engine raises them.
#include "RoomFixture.h"

namespace {

// Room "alice" with members alice, bob and carol (login, name and a 0 on separate lines per
// member) and managers alice and bob, so carol is the only member who is neither owner nor
// manager.
std::shared_ptr<TRoom> RoomRecord()
{
    auto r = std::make_shared<TRoom>();
    r->RoomCode = QStringLiteral("alice");
    r->Name = QStringLiteral("alice的多人讨论组");
    r->Rights = QStringLiteral("1");
    r->MemberList = QStringLiteral("alice\nA\n0\nbob\nB\n0\ncarol\nC\n0");
    r->ManagerList = QStringLiteral("alice\nbob");
    return r;
}

// Builds a room message with send time 0 and passes it to the client's receive handler with a null
// first argument, the same way an engine event would arrive.
void Receive(TRoomMessenger& m, const QString& room, const QString& sender, const QString& text,
             const QString& font = QString())
{
    auto message = std::make_shared<TQuorvixRoomMessage>(room, QString(), sender, font, text);
    message->SendTime = 0;
    m.fClient.OnReceivedRoomMessage(nullptr, message);
}

}  // namespace

// Each case is sent to bob's and carol's windows. The owner can close the room, the owner or a
// manager can remove carol (bob's "CAROL" shows the name is matched regardless of case), and
// removal closes carol's own window. A sender with no rights, or a remove with no name, is shown
// as plain text, and a message for an unknown room changes nothing.
TEST_F(RoomTest, ControlTextsActOnlyFromTheOwnerOrAManager)
{
    TRoomMessenger& B = Messenger(QStringLiteral("bob"));
    TRoomMessenger& C = Messenger(QStringLiteral("carol"));
    enum Effect { Closes, RemovesCarol, Shown, Ignored };
    struct Case {
        const char* sender;
        const char* text;
        const char* room;
        Effect inB;
        Effect inC;
    };
    const Case cases[] = {
        {"alice", "[RemoveRoom]", "alice", Closes, Closes},
        {"alice", "[RemoveRoom],x", "alice", Closes, Closes},
        {"bob", "[RemoveRoom]", "alice", Shown, Shown},
        {"carol", "[RemoveRoom],x", "alice", Shown, Shown},
        {"alice", "[RemoveUser],carol", "alice", RemovesCarol, Closes},
        {"bob", "[RemoveUser],CAROL", "alice", RemovesCarol, Closes},
        {"carol", "[RemoveUser],bob", "alice", Shown, Shown},
        {"alice", "[RemoveUser]", "alice", Shown, Shown},
        {"alice", "[RemoveUser],carol", "zed", Ignored, Ignored},
        {"alice", "[RemoveRoom]", "zed", Ignored, Ignored},
    };
    for (const Case& c : cases) {
        for (TRoomMessenger* m : {&B, &C}) {
            const Effect want = m == &B ? c.inB : c.inC;
            SCOPED_TRACE(std::string(c.sender) + " " + c.text + " " + c.room + " to " +
                         m->fClient.LoginName().toStdString());
            Boxes.clear();
            // Reopens the room from its record, which also brings the window back after an earlier
            // case closed it; the empty-text wait makes sure the display is ready before the
            // message arrives.
            m->fClient.OnGetRoomInfo(nullptr, RoomRecord());
            ASSERT_NE(m->Window(), nullptr);
            TMeetingRoomsForm* w = m->Window();
            ASSERT_TRUE(Shows(w, QString()));
            Receive(*m, QString::fromLatin1(c.room), QString::fromLatin1(c.sender), QString::fromLatin1(c.text));
            switch (want) {
            case Closes:
                EXPECT_TRUE(qxtest::WaitFor([&] { return m->Window() == nullptr; }));
                EXPECT_EQ(Boxes.size(), 1);
                break;
            case RemovesCarol:
                ASSERT_EQ(m->Window(), w);
                EXPECT_EQ(w->MemberLogins(), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
                EXPECT_TRUE(Shows(w, QStringLiteral("C 已经被管理员请出讨论组")));
                break;
            case Shown:
                ASSERT_EQ(m->Window(), w);
                EXPECT_TRUE(Shows(w, QString::fromLatin1(c.text)));
                EXPECT_EQ(w->MemberLogins().size(), 3);
                break;
            case Ignored:
                ASSERT_EQ(m->Window(), w);
                EXPECT_FALSE(BodyText(w).contains(QStringLiteral("Remove")));
                EXPECT_EQ(w->MemberLogins().size(), 3);
                break;
            }
            // A message box appears exactly when the window closes, and in no other case.
            EXPECT_TRUE(Boxes.isEmpty() == (want != Closes));
        }
    }
    // A window closed by a control text sent no leave request.
    EXPECT_TRUE(fRooms->LeaveRequests.isEmpty());
}

// The font name carries a quote followed by markup; the message text must show while no element
// with the id "pwn" appears in the page.
TEST_F(RoomTest, APeersFontNameAddsNoMarkup)
{
    TRoomMessenger& B = Messenger(QStringLiteral("bob"));
    B.fClient.OnGetRoomInfo(nullptr, RoomRecord());
    ASSERT_NE(B.Window(), nullptr);
    Receive(B, QStringLiteral("alice"), QStringLiteral("alice"), QStringLiteral("看字体"),
            QStringLiteral("\"x'><b id=pwn>y</b><i \", 9, [], [clBlack]"));
    ASSERT_TRUE(Shows(B.Window(), QStringLiteral("看字体")));
    EXPECT_FALSE(BodyHtml(B.Window()).contains(QStringLiteral("id=\"pwn\"")));
}
