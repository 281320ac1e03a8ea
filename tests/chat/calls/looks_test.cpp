// Chat window looks: the background chooser and the remembered colour.
#include "CallFixture.h"

#include "chat/display/ChatDisplay.h"
#include "chat/talking/CallPanel.h"
#include "ui/controls/QuorvixRichEdit.h"
#include "chat/looks/ChatLooks.h"
#include "chat/looks/SelBackForm.h"
#include "engine/settings/ClientSettings.h"

#include <QColorDialog>
#include <QTemporaryDir>
#include <QMenu>
#include <QToolButton>

namespace {

QString Stored(const QString& file, const QString& key, const QString& attribute)
{
    QString value;
    return ChatLooks::ReadValue(file, key, attribute, &value) ? value : QStringLiteral("<none>");
}

}  // namespace

TEST_F(CallTest, BackgroundsComeFromTheChooserAndAreRememberedPerChat)
{
    TTestMessenger& alice = Caller(QStringLiteral("alice"), QColor(220, 0, 0));
    const QString program = alice.ProgramFolder();
    const QString user = alice.fClient.Settings().Folders().GetUserFolder();
    // The program folder's file names a picture that is gone.
    {
        QFile f(program + ChatLooks::BackgroundsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"gb2312\"?><BackGroundImages><Ubob BackGroundImage=\"" +
                (program + QStringLiteral("gone.jpg")).toUtf8() + "\"/></BackGroundImages>");
    }
    QDir().mkpath(program + QStringLiteral("Back"));
    QImage scene(640, 480, QImage::Format_RGB32);
    scene.fill(QColor(30, 120, 200));
    ASSERT_TRUE(scene.save(program + QStringLiteral("Back/3.jpg")));
    if (QFile::exists(user + ChatLooks::BackgroundsFile))
        QFile::remove(user + ChatLooks::BackgroundsFile);

    TTalkingForm* a = Window(alice, QStringLiteral("bob"));
    ASSERT_TRUE(WaitLoaded(a));
    EXPECT_TRUE(QFile::exists(user + ChatLooks::BackgroundsFile));  // copied on first use
    EXPECT_EQ(a->BackgroundImage(), QString());                     // the deleted picture shows as none

    // "更改场景", third picture.
    a->BackgroundButton()->click();
    TSelBackForm* chooser = TSelBackForm::Instance();
    ASSERT_TRUE(chooser);
    QTest::mouseClick(chooser->SceneButton(3), Qt::LeftButton);
    const QString third = program + QStringLiteral("Back/3.jpg");
    EXPECT_EQ(a->BackgroundImage(), third);
    EXPECT_EQ(Stored(user + ChatLooks::BackgroundsFile, QStringLiteral("Ubob"), QStringLiteral("BackGroundImage")), third);
    EXPECT_TRUE(qxtest::WaitFor([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); return !TSelBackForm::Instance(); }));
    EXPECT_TRUE(qxtest::WaitFor([&] {
        return Eval(a, QStringLiteral("getComputedStyle(document.body).backgroundImage")).toString().contains(QStringLiteral("3.jpg"));
    }));

    // A custom picture chosen after its window closed goes nowhere.
    TTalkingForm* c = Window(alice, QStringLiteral("carol"));
    c->BackgroundButton()->click();
    chooser = TSelBackForm::Instance();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->Target(), c);
    chooser->ChooseCustomFile = [&] { return third; };
    c->close();
    FreeAllTalkingForms(&alice);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (TSelBackForm* still = TSelBackForm::Instance())
        still->Choose(-1);
    EXPECT_EQ(Stored(user + ChatLooks::BackgroundsFile, QStringLiteral("Ucarol"), QStringLiteral("BackGroundImage")),
              QStringLiteral("<none>"));
}

TEST_F(CallTest, AColourEqualToTheMainOneLeavesOwnColourOff)
{
    TTestMessenger& alice = Caller(QStringLiteral("alice"), QColor(220, 0, 0));
    const QString user = alice.fClient.Settings().Folders().GetUserFolder();
    TTalkingForm* a = Window(alice, QStringLiteral("bob"));
    a->ChooseWindowColor(0x123456);
    EXPECT_TRUE(a->OwnColor());
    EXPECT_EQ(Stored(user + ChatLooks::ColorsFile, QStringLiteral("Ubob"), QStringLiteral("WindowColor")),
              QString::number(0x123456));
    a->ChooseWindowColor(alice.UIColor());
    EXPECT_FALSE(a->OwnColor());
    EXPECT_EQ(Stored(user + ChatLooks::ColorsFile, QStringLiteral("Ubob"), QStringLiteral("WindowColor")),
              QString::number(alice.UIColor()));
    // A new window of the chat takes the stored colour; a skin change gives the main colour to windows without their own.
    a->ChooseWindowColor(0x123456);
    FreeAllTalkingForms(&alice);
    a = Window(alice, QStringLiteral("bob"));
    a->LoadWindowColor();
    EXPECT_EQ(a->WindowColor(), TColor(0x123456));
    TTalkingForm* c = Window(alice, QStringLiteral("carol"));
    c->ChangeColor(0x00FF00);
    ApplySkinToTalkingForms(&alice, QStringLiteral("qxMainForm"));
    EXPECT_EQ(a->WindowColor(), TColor(0x123456));
    EXPECT_EQ(c->WindowColor(), alice.UIColor());
    // The colour menu lists the custom colours, the current one checked and disabled.
    QColorDialog::setCustomColor(0, QColor(0x56, 0x34, 0x12));
    QColorDialog::setCustomColor(1, Qt::white);
    QColorDialog::setCustomColor(2, QColor(10, 20, 30));
    a->RebuildColorMenu();
    const QList<QAction*> items = a->ColorMenu()->actions();
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("颜色0"));
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_EQ(items[1]->text(), QStringLiteral("颜色2"));
    EXPECT_TRUE(items[1]->isEnabled());
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());
}

namespace {

// Which primary leads in a colour: 0 red, 1 green, 2 blue.
int Leading(const QColor& c)
{
    if (c.red() > c.green() && c.red() > c.blue())
        return 0;
    return c.green() > c.blue() ? 1 : 2;
}

QColor PixelOf(QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at); }

}  // namespace

// A colour change recolours what the user sees of the window: the tool bar
// strip, the frames, the option buttons' pictures (the stop mark stays red)
// and every pop-up menu the next time it opens.
TEST_F(CallTest, AColourChangeRecoloursTheToolBarFramesPicturesAndMenus)
{
    TTestMessenger& alice = Caller(QStringLiteral("alice"), QColor(220, 0, 0));
    TTalkingForm* a = Window(alice, QStringLiteral("bob"));
    ASSERT_TRUE(WaitLoaded(a));
    TCallPanel* panel = a->CallPanel();
    QMenu* menu = panel->MicrophoneMenu;
    const QPoint strip(5, a->ToolBar()->height() / 2);
    const auto frameLeft = [](QWidget* w) { return PixelOf(w, QPoint(0, w->height() / 2)); };

    for (const auto& [colour, lead] : {std::pair{RGBColor(200, 40, 40), 0}, std::pair{RGBColor(40, 40, 200), 2},
                                       std::pair{RGBColor(40, 180, 40), 1}}) {
        SCOPED_TRACE(lead);
        a->ChangeColor(colour);
        EXPECT_EQ(Leading(PixelOf(a->ToolBar(), strip)), lead);
        EXPECT_EQ(Leading(frameLeft(a->DisplayFrame())), lead);
        EXPECT_EQ(Leading(frameLeft(a->HintBar())), lead);
        EXPECT_EQ(Leading(frameLeft(a->RichEdInputer())), lead);

        const QImage shown =
            panel->BtnMicrophoneOptions->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(shown, panel->Picture(0));
        EXPECT_EQ(Leading(panel->Picture(0).pixelColor(8, 4)), lead);  // the microphone's head
        const QColor mark = panel->Picture(1).pixelColor(8, 8);
        EXPECT_EQ(Leading(mark), 0);
        EXPECT_GT(mark.red(), 150);
        EXPECT_EQ(panel->Picture(1).pixelColor(0, 0).alpha(), 0);

        emit menu->aboutToShow();
        EXPECT_EQ(Leading(frameLeft(menu)), lead);
    }
}

// A damaged looks file reads as no choice and is set aside, not overwritten, by the next choice.
TEST(ChatLooksFile, ADamagedFileIsSetAsideByTheNextChoice)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(ChatLooks::ColorsFile);
    const QByteArray damaged = "<WindowColors><U10002 WindowColor=\"12";
    ASSERT_TRUE(qxtest::WriteFileBytes(file, damaged));
    EXPECT_EQ(Stored(file, QStringLiteral("U10002"), QStringLiteral("WindowColor")), QStringLiteral("<none>"));
    ASSERT_TRUE(ChatLooks::WriteValue(file, QStringLiteral("U10003"), QStringLiteral("WindowColor"), QStringLiteral("255")));
    EXPECT_EQ(qxtest::ReadFileBytes(file + QStringLiteral(".bak")), damaged);
    EXPECT_EQ(Stored(file, QStringLiteral("U10003"), QStringLiteral("WindowColor")), QStringLiteral("255"));
}
