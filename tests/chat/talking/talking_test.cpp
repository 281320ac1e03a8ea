// The chat window as a user uses it, between messengers over the stand-in.
#include "TalkingFixture.h"

#include "suite/text/FontText.h"
#include "platform/DayTime.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QClipboard>
#include <QFontDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QToolButton>
#include "ui/controls/QuorvixButton.h"
#include <QTest>
#include <QUrl>

namespace {

// Builds the bold 12-point font that the tests set on the input. The dialog test also uses it as
// the colour that must survive a font change.
TFontRec SongBoldRed12()
{
    TFontRec f;
    f.Name = QStringLiteral("宋体");
    f.Size = 12;
    f.Style = fsBold;
    // The colour is in blue-green-red order: the peer's style check later expects 0x0000FF to show
    // as rgb(255, 0, 0).
    f.Color = 0x0000FF;  // red
    return f;
}

}  // namespace

TEST_F(TalkingTest, MessageWithMarkupAndFaceReachesThePeerWindowFromTheUnreadQueue)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob")}));

    // With true, the window is created if it does not exist. The second call, with the login in
    // upper case, must return the same pointer.
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    ASSERT_NE(toB, nullptr);
    EXPECT_EQ(OpenTalkingFormById(&a, QStringLiteral("BOB"), true), toB);  // one window per login, any case
    EXPECT_EQ(toB->DestinationText(), QStringLiteral("发送至: B (在线)"));
    ASSERT_TRUE(WaitLoaded(toB));

    // The font is set before typing so the sent message carries it; the peer's body style checked
    // below comes from this record.
    toB->SetInputFont(SongBoldRed12());
    toB->RichEdInputer()->setFocus();
    // The typed text mixes markup characters with a face shortcut, so one message tests both
    // escaping and face conversion.
    QTest::keyClicks(toB->RichEdInputer(), QStringLiteral("x<b>& /wx y"));
    ASSERT_EQ(toB->RichEdInputer()->GetFaces().size(), 1u);  // the shortcut became its face
    // Return sends the message; an empty input afterwards shows the send was not refused.
    QTest::keyClick(toB->RichEdInputer(), Qt::Key_Return);
    EXPECT_TRUE(toB->RichEdInputer()->toPlainText().isEmpty());

    // B has no window yet: the message waits as unread, then the window shows it.
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.UnreadCount(QStringLiteral("alice")) == 1; }));
    // Opening the window drains the unread queue: the count drops from 1 to 0, and the contact
    // remains in the flash list.
    TTalkingForm* toA = OpenTalkingFormById(&b, QStringLiteral("alice"), true);
    ASSERT_NE(toA, nullptr);
    EXPECT_EQ(b.UnreadCount(QStringLiteral("alice")), 0);
    EXPECT_TRUE(b.Flashes.contains(QStringLiteral("alice")));
    ASSERT_TRUE(BodyContains(toA, QStringLiteral("x<b>&")));

    // Body children alternate between header and message: child 0 is the sender line and child 1
    // is the message text.
    const QString header = Eval(toA, QStringLiteral("document.body.children[0].style.color")).toString();
    EXPECT_EQ(header, QStringLiteral("rgb(4, 130, 67)"));  // #048243
    // The header starts with the sender's display name followed by a non-breaking space (U+00A0),
    // not a plain space.
    EXPECT_TRUE(Eval(toA, QStringLiteral("document.body.children[0].textContent"))
                    .toString()
                    .startsWith(QStringLiteral("A") + QChar(0xA0)));
    // One script call collects the four inline style values of the message block, so all four are
    // compared together.
    const QVariantList style = Eval(toA, QStringLiteral("(function(){var s=document.body.children[1].style;"
                                                        "return [s.fontFamily,s.color,s.fontSize,s.fontWeight];})()"))
                                   .toList();
    ASSERT_EQ(style.size(), 4);
    EXPECT_EQ(style[0].toString(), QStringLiteral("宋体"));
    EXPECT_EQ(style[1].toString(), QStringLiteral("rgb(255, 0, 0)"));
    EXPECT_EQ(style[2].toString(), QStringLiteral("12pt"));
    EXPECT_EQ(style[3].toString(), QStringLiteral("bold"));
    // The face travels as a code, and the receiver resolves it to the fixture's face file,
    // compared as a local path.
    const QString img = Eval(toA, QStringLiteral("document.body.children[1].querySelector('img').getAttribute('src')")).toString();
    EXPECT_EQ(QUrl(img).toLocalFile(), fFaceFile);
    // The markup is text, not elements.
    EXPECT_EQ(Eval(toA, QStringLiteral("document.body.children[1].querySelectorAll('b').length")).toInt(), 0);

    // A's own copy has the own colour.
    ASSERT_TRUE(BodyContains(toB, QStringLiteral("x<b>&")));
    EXPECT_EQ(Eval(toB, QStringLiteral("document.body.children[0].style.color")).toString(),
              QStringLiteral("rgb(12, 12, 254)"));  // #0C0CFE
}

TEST_F(TalkingTest, TypingNoticeShowsOnThePeerLineAndGoesAway)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob")}));
    ASSERT_TRUE(SeesOnline(b, {QStringLiteral("alice")}));
    // Both windows are opened so that A's typing notice has a window on B's side to show on.
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    TTalkingForm* toA = OpenTalkingFormById(&b, QStringLiteral("alice"), true);
    ASSERT_TRUE(toB && toA);

    // One key in A's input is enough to send the typing notice.
    QTest::keyClicks(toB->RichEdInputer(), QStringLiteral("h"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return toA->lblState()->text() == QStringLiteral("A 正在输入消息..."); }));
    // Gone once the shown time has passed without another notice.
    EXPECT_TRUE(qxtest::WaitFor([&] { return toA->lblState()->text().isEmpty(); }, 5000));

    // Emptying the input says "not typing" at once: with the notice shown for
    // a minute, only that word can clear the line within the wait.
    TalkingTiming().InputtingShown = 60000;
    QTest::keyClicks(toB->RichEdInputer(), QStringLiteral("i"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !toA->lblState()->text().isEmpty(); }));
    // The label was confirmed non-empty just before, so an empty label within the wait proves that
    // the notice sent on clearing arrived.
    toB->RichEdInputer()->clear();
    EXPECT_TRUE(qxtest::WaitFor([&] { return toA->lblState()->text().isEmpty(); }, 20000));
}

TEST_F(TalkingTest, NudgeShowsOnBothSidesAndASecondOneSoonIsRefused)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob")}));
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    ASSERT_TRUE(WaitLoaded(toB));
    // The ten-second rule runs on a clock the test steps.
    auto now = std::make_shared<uint32_t>(50000);
    TalkingTiming().Clock = [now] { return *now; };
    TalkingTiming().ShakeInterval = 10000;

    // The position is saved so the test can check that the window ends where it was once the
    // animations stop.
    const QPoint home = toB->pos();
    QTest::mouseClick(toB->ShakeButton(), Qt::LeftButton);
    // The sender's own window shakes too, and it is already shaking right after the click.
    EXPECT_TRUE(toB->Shaking());
    ASSERT_TRUE(BodyContains(toB, QStringLiteral("您给 B 发送了一个闪屏震动。")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.Shakes == 1; }));
    TTalkingForm* toA = FindTalkingForm(&b, QStringLiteral("alice"));
    ASSERT_NE(toA, nullptr);  // the nudge opened the window
    const QString nudge = a.ProgramFolder() + QStringLiteral("Sound/nudge.wav");
    // Each play is recorded, so exactly one nudge sound so far on each side.
    EXPECT_EQ(a.Sounds.count(nudge), 1);
    EXPECT_EQ(b.Sounds.count(b.ProgramFolder() + QStringLiteral("Sound/nudge.wav")), 1);
    EXPECT_TRUE(BodyContains(toA, QStringLiteral("A 给您 发送了一个闪屏震动。")));

    // A second within the interval is refused with a notice.
    *now += 9999;
    QTest::mouseClick(toB->ShakeButton(), Qt::LeftButton);
    EXPECT_TRUE(BodyContains(toB, QStringLiteral("不支持频繁地给对方发送闪屏震动。")));
    EXPECT_TRUE(qxtest::WaitFor([&] { return !toB->Shaking(); }));
    EXPECT_EQ(toB->pos(), home);
    EXPECT_EQ(b.Shakes, 1);

    // A burst arriving during an animation adds notices, not nested shakes.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !toA->Shaking(); }));
    // Two shake requests in a row: the second arrives while the first is still animating.
    toA->ShakeWindow(false);
    toA->ShakeWindow(false);
    EXPECT_TRUE(toA->Shaking());
    EXPECT_TRUE(qxtest::WaitFor([&] { return !toA->Shaking(); }));
    // B's count is 1 from the first nudge plus 1 for this burst, so the second request played no
    // sound of its own.
    EXPECT_EQ(b.Sounds.count(b.ProgramFolder() + QStringLiteral("Sound/nudge.wav")), 2);  // one per shake shown
    EXPECT_EQ(a.Sounds.count(nudge), 1);  // the refused one plays nothing

    // Once the interval has passed since the last one sent, a nudge goes again.
    *now += 1;
    // The clock is now 60000, exactly 10000 after the first nudge; the refused click at 59999 did
    // not restart the interval, so this nudge goes out.
    QTest::mouseClick(toB->ShakeButton(), Qt::LeftButton);
    EXPECT_TRUE(qxtest::WaitFor([&] { return b.Shakes == 2; }));
    EXPECT_EQ(a.Sounds.count(nudge), 2);
}

TEST_F(TalkingTest, RefusalsKeepTheInput)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob")}));
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    ASSERT_TRUE(WaitLoaded(toB));

    // Two sends in quick succession under the default send interval: the first goes out and the
    // second is refused.
    QTest::keyClicks(toB->RichEdInputer(), QStringLiteral("one"));
    QTest::mouseClick(toB->btSend(), Qt::LeftButton);
    QTest::keyClicks(toB->RichEdInputer(), QStringLiteral("two"));
    QTest::mouseClick(toB->btSend(), Qt::LeftButton);
    EXPECT_TRUE(BodyContains(toB, QStringLiteral("抱歉，您发送消息的速度太快了！")));
    // The refused text stays in the input, ready to send again.
    EXPECT_EQ(toB->RichEdInputer()->toPlainText(), QStringLiteral("two"));

    // 789 characters and two pictures count 865: too long, input kept.
    toB->RichEdInputer()->setPlainText(QString(789, QLatin1Char('x')));
    // The cursor is moved to the end, so both pictures are inserted after the x's.
    toB->RichEdInputer()->moveCursor(QTextCursor::End);
    const QString pic = fTemp.path() + QStringLiteral("/pic.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(pic));
    toB->InsertPictureIntoInput(pic);
    image.fill(Qt::green);
    const QString pic2 = fTemp.path() + QStringLiteral("/pic2.png");
    ASSERT_TRUE(image.save(pic2));
    toB->InsertPictureIntoInput(pic2);
    // The count is 865 for 789 characters plus two pictures, which puts the message over the
    // length limit.
    EXPECT_EQ(toB->ComputeMessageLength(), 865);
    TalkingTiming().SendInterval = 0;  // the too-fast rule is done with
    QTest::mouseClick(toB->btSend(), Qt::LeftButton);
    EXPECT_TRUE(BodyContains(toB, QStringLiteral("发送消息内容超长，请分条发送！")));
    EXPECT_EQ(toB->RichEdInputer()->GetFaces().size(), 2u);
    // The plain text is 791 characters: the 789 x's plus one character per picture, so nothing was
    // removed on refusal.
    EXPECT_EQ(toB->RichEdInputer()->toPlainText().size(), 791);
}

TEST_F(TalkingTest, NewWindowShowsFiveGreyHistoryRowsBetweenRulesThenTheUnread)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob")}));
    // An earlier conversation in B's store.
    const double yesterday = NowDays() - 1;
    for (int i = 1; i <= 7; ++i)
        b.fHistory->AddMessage(-1, QStringLiteral("alice"), QStringLiteral("bob"), yesterday + i / 1440.0,
                               QStringLiteral("\"宋体\", 9, [], [clBlack]"), QStringLiteral("old%1").arg(i));
    const auto box = a.fClient.FindUser(QStringLiteral("bob"))->GetPtoPBox();
    // These two arrive before B has a window, so they wait as unread until the window opens.
    box->SendChatMessage(QStringLiteral("\"宋体\", 9, [], [clBlue]"), QStringLiteral("new1"));
    box->SendChatMessage(QStringLiteral("\"宋体\", 9, [], [clBlue]"), QStringLiteral("new2"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.UnreadCount(QStringLiteral("alice")) == 2; }));

    TTalkingForm* toA = OpenTalkingFormById(&b, QStringLiteral("alice"), true);
    ASSERT_TRUE(BodyContains(toA, QStringLiteral("new2")));
    const QVariantList kids = Eval(toA, QStringLiteral("Array.from(document.body.children).map(function(e){"
                                                       "return e.tagName + '|' + e.style.color + '|' + e.textContent;})"))
                                  .toList();
    // 16 = opening rule + five history rows of header and body (10) + closing rule + two unread
    // messages of header and body (4). Only the last five of the seven old rows, old3 to old7, are
    // shown.
    ASSERT_EQ(kids.size(), 16);
    EXPECT_TRUE(kids[0].toString().startsWith(QStringLiteral("HR|")));
    for (int i = 0; i < 5; ++i) {
        // History headers are grey rgb(104, 104, 104), and the body at index 2 + 2i carries old(i
        // + 3).
        EXPECT_EQ(kids[1 + 2 * i].toString().section(QLatin1Char('|'), 1, 1), QStringLiteral("rgb(104, 104, 104)"));
        EXPECT_EQ(kids[2 + 2 * i].toString().section(QLatin1Char('|'), 2).trimmed(), QStringLiteral("old%1").arg(i + 3));
    }
    EXPECT_TRUE(kids[11].toString().startsWith(QStringLiteral("HR|")));
    // After the second rule, the live messages use the peer header colour again.
    EXPECT_EQ(kids[12].toString().section(QLatin1Char('|'), 1, 1), QStringLiteral("rgb(4, 130, 67)"));
    EXPECT_EQ(kids[13].toString().section(QLatin1Char('|'), 2).trimmed(), QStringLiteral("new1"));
    EXPECT_EQ(kids[15].toString().section(QLatin1Char('|'), 2).trimmed(), QStringLiteral("new2"));

    // Both stores hold the live messages.
    const auto inA = a.fHistory->GetMessagesPage(-1, QStringLiteral("alice"), QStringLiteral("bob"), 0, 10, 0, 0);
    ASSERT_EQ(inA.List.size(), 2u);
    EXPECT_EQ(inA.List[0].Message, QStringLiteral("new2"));
    const auto inB = b.fHistory->GetMessagesPage(-1, QStringLiteral("bob"), QStringLiteral("alice"), 0, 20, 0, 0);
    ASSERT_EQ(inB.List.size(), 9u);
    EXPECT_EQ(inB.List[0].Message, QStringLiteral("new2"));
    EXPECT_EQ(inB.List[0].Font, QStringLiteral("\"宋体\", 9, [], [clBlue]"));
}

TEST_F(TalkingTest, PastedPictureTravelsAsItsCodeAndWaitsInTheInputForAnOfflineContact)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob")}));
    b.PlayOtherSide();

    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    // A pasted clipboard image becomes a face in the input and an entry in A's picture list. It is
    // stored as a JPG named by its 32-character MD5 hex.
    QGuiApplication::clipboard()->setImage(picture);
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    QTest::keyClicks(toB->RichEdInputer(), QStringLiteral("see "));
    QTest::keyClick(toB->RichEdInputer(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(toB->RichEdInputer()->GetFaces().size(), 1u);
    ASSERT_EQ(a.fFaces.Pictures.size(), 1u);
    const TFace pasted = a.fFaces.Pictures[0];
    EXPECT_EQ(pasted.MD5Code.size(), 32);
    EXPECT_TRUE(pasted.FileName.endsWith(pasted.MD5Code + QStringLiteral(".JPG")));
    EXPECT_TRUE(QFile::exists(pasted.FileName));
    QTest::keyClick(toB->RichEdInputer(), Qt::Key_Return);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !b.PeerMessages.empty(); }));
    // On the wire, the picture is replaced by its [IMG:code] tag after the typed text.
    EXPECT_EQ(b.PeerMessages[0]->Text, QStringLiteral("see [IMG:") + pasted.MD5Code + QLatin1Char(']'));

    // To a contact who is not online the message stays, faces and all.
    TTalkingForm* toC = OpenTalkingFormById(&a, QStringLiteral("carol"), true);
    ASSERT_NE(toC, nullptr);
    ASSERT_TRUE(WaitLoaded(toC));
    QTest::keyClicks(toC->RichEdInputer(), QStringLiteral("pic "));
    toC->InsertPictureIntoInput(pasted.FileName);
    QTest::keyClick(toC->RichEdInputer(), Qt::Key_Return);
    EXPECT_TRUE(BodyContains(toC, QStringLiteral("对方不在线，不支持发送图片或自定义表情。")));
    EXPECT_EQ(toC->RichEdInputer()->GetFaces().size(), 1u);
    EXPECT_TRUE(toC->RichEdInputer()->toPlainText().startsWith(QStringLiteral("pic ")));
}

TEST_F(TalkingTest, ChosenPicturesAreStoredUnderTheirCodeAndBadOnesRefused)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::cyan);
    const QString bmp = fTemp.path() + QStringLiteral("/chosen.Bmp");
    ASSERT_TRUE(image.save(bmp, "BMP"));
    // A BMP with a mixed-case extension is accepted, re-encoded as JPEG and stored under its code,
    // and the input gets one face with index 10000.
    ASSERT_TRUE(toB->AddChosenPicture(bmp));
    ASSERT_EQ(a.fFaces.Pictures.size(), 1u);
    const TFace& jpeg = a.fFaces.Pictures[0];
    EXPECT_TRUE(jpeg.FileName.endsWith(jpeg.MD5Code + QStringLiteral(".JPG")));
    EXPECT_EQ(QImageReader(jpeg.FileName).format(), QByteArray("jpeg"));
    EXPECT_EQ(toB->RichEdInputer()->GetFaces().size(), 1u);
    EXPECT_EQ(toB->RichEdInputer()->GetFaces()[0].FaceIndex, 10000);

    const QString broken = fTemp.path() + QStringLiteral("/broken.jpg");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // A file that isn't a decodable image returns false and adds nothing to the picture list or
    // the input.
    EXPECT_FALSE(toB->AddChosenPicture(broken));
    EXPECT_EQ(a.fFaces.Pictures.size(), 1u);
    EXPECT_EQ(toB->RichEdInputer()->GetFaces().size(), 1u);
}

// The font chosen in the font dialog is the input's and the saved message
// font, in the colour the input had.
TEST_F(TalkingTest, FontChosenInTheDialogKeepsTheInputColourAndIsSaved)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    ASSERT_NE(toB, nullptr);
    toB->SetInputFont(SongBoldRed12());
    QToolButton* fontButton = nullptr;
    // The font button is found by its caption among the tool buttons; if there are several, the
    // last match wins.
    for (QToolButton* b : toB->findChildren<QToolButton*>())
        if (b->text() == QStringLiteral("字体"))
            fontButton = b;
    ASSERT_NE(fontButton, nullptr);
    fontButton->click();
    // After the click, the dialog is a child of the window; the test edits its font and accepts
    // it.
    QFontDialog* dialog = toB->findChild<QFontDialog*>();
    ASSERT_NE(dialog, nullptr);
    QFont chosen = dialog->currentFont();
    // Size 14, not bold and italic, so the saved style becomes italic only.
    chosen.setPointSize(14);
    chosen.setBold(false);
    chosen.setItalic(true);
    dialog->setCurrentFont(chosen);
    dialog->accept();
    TFontRec saved;
    // The saved setting is parsed back with StringToFont. Its colour must still be the input's
    // red, since a font dialog chooses no colour.
    StringToFont(a.Settings().MessageFont, saved, true);
    EXPECT_EQ(saved.Size, 14);
    EXPECT_EQ(saved.Style, TFontStyles(fsItalic));
    EXPECT_EQ(saved.Color, SongBoldRed12().Color);
    // The input's font equals the saved record in every field.
    EXPECT_EQ(toB->InputFont(), saved);
}
