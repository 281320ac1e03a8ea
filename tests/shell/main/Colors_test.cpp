// The colour menu from the installation's colour list, a choice saved and
// told to the browser, and a broken skin refused.
#include "MainFormFixture.h"

#include <cmath>

#include "engine/settings/ClientSettings.h"
#include "platform/XmlFile.h"
#include "shell/config/ColorConfig.h"
#include "suite/links/GXProcessMessages.h"
#include "ui/controls/QuorvixNavigater.h"
#include "ui/controls/QuorvixSpeedButton.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

namespace {

class ColorsTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        CopyData(QStringLiteral("Skins"));
        CopyData(QStringLiteral("StyleConfig.XML"));
        TQuorvixSkinForm::SetSkinsFolder(fProgramFolder + QStringLiteral("Skins"));
    }

    void WriteColors(const QString& entries)
    {
        ASSERT_TRUE(qxtest::WriteFileBytes(
            fProgramFolder + QStringLiteral("Skins/ColorConfig.xml"),
            (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Colors>") + entries + QStringLiteral("</Colors>"))
                .toUtf8()));
    }

    // The colour items the menu shows, in order, after opening it.
    QList<QAction*> OpenColorMenu()
    {
        TMainForm& form = Form();
        emit form.ppColors->aboutToShow();
        QList<QAction*> items = form.ppColors->actions();
        return items.mid(0, items.size() - 5);
    }

    // The mean hue of the coloured pixels a control shows (greys left out).
    static int ShownHue(QWidget* w)
    {
        const QImage shot = w->grab().toImage();
        double x = 0, y = 0;
        for (int row = 0; row < shot.height(); ++row)
            for (int col = 0; col < shot.width(); ++col) {
                const QColor c = shot.pixelColor(col, row).toHsv();
                if (c.hsvSaturation() < 60 || c.value() < 60)
                    continue;
                x += std::cos(c.hsvHueF() * 2 * M_PI);
                y += std::sin(c.hsvHueF() * 2 * M_PI);
            }
        if (x == 0 && y == 0)
            return -1;
        const double turns = std::atan2(y, x) / (2 * M_PI);
        return int(std::lround((turns < 0 ? turns + 1 : turns) * 360)) % 360;
    }

    static QString Entry(const QString& value, const QString& name)
    {
        return QStringLiteral("<c colorstr=\"%1\" colorName=\"%2\"/>").arg(value, name);
    }
};

}  // namespace

TEST_F(ColorsTest, MenuListsTheFileInOrderWithTheCurrentColourCheckedAndDisabled)
{
    WriteColors(Entry("255", "红") + Entry("FFFFFF", "跳过") + Entry("$FFFFFF", "白") + Entry("$00FF00", "绿"));
    TMainForm& form = Form();
    form.UIMainColor = 0x00FF00;
    for (int opening = 0; opening < 2; ++opening) {
        const QList<QAction*> items = OpenColorMenu();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0]->text(), QStringLiteral("红"));
        EXPECT_EQ(items[0]->data().toUInt(), 255u);
        EXPECT_TRUE(items[0]->isEnabled());
        EXPECT_FALSE(items[0]->icon().isNull());
        EXPECT_EQ(items[1]->text(), QStringLiteral("白"));
        EXPECT_EQ(items[1]->data().toUInt(), 0xFFFFFFu);
        EXPECT_EQ(items[2]->text(), QStringLiteral("绿"));
        EXPECT_TRUE(items[2]->isChecked());
        EXPECT_FALSE(items[2]->isEnabled());
        EXPECT_TRUE(items[2]->icon().isNull());
        EXPECT_FALSE(form.miDefaultColor->isChecked());
        // The fixed part: separator, more colours, separator, default, skins.
        const QList<QAction*> all = form.ppColors->actions();
        ASSERT_EQ(all.size(), 8);
        EXPECT_TRUE(all[3]->isSeparator());
        EXPECT_EQ(all[4], form.miMoreColors);
        EXPECT_TRUE(all[5]->isSeparator());
        EXPECT_EQ(all[6], form.miDefaultColor);
    }
    // The tick is on the colour in use: a colour of one's own ticks the
    // colour dialog's entry, never the default colour.
    form.UIMainColor = 0x123456;
    OpenColorMenu();
    EXPECT_FALSE(form.miDefaultColor->isChecked());
    EXPECT_TRUE(form.miMoreColors->isChecked());
    form.UIMainColor = 12480050;  // the template's default colour, in no entry
    OpenColorMenu();
    EXPECT_TRUE(form.miDefaultColor->isChecked());
    EXPECT_FALSE(form.miMoreColors->isChecked());
    form.UIMainColor = 0x00FF00;
    OpenColorMenu();
    EXPECT_FALSE(form.miDefaultColor->isChecked());
    EXPECT_FALSE(form.miMoreColors->isChecked());
}

// The colour button sits on the title bar, which takes the same colour: it
// must still stand out from the bar around it.
TEST_F(ColorsTest, TheColourButtonStandsOutOnATitleBarOfItsOwnColour)
{
    TMainForm& form = Form();
    form.resize(280, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const TColor colour : {TColor(0x78 << 16 | 0x50 << 8 | 0xA0), TColor(0x7F55AA), TColor(0xC06020)}) {
        form.ChangeColor(colour);
        const QImage shot = form.grab().toImage();
        const QRect button = form.spbSelUIColor->geometry();
        // The bar just left of the button, and the button itself.
        const QColor bar = shot.pixelColor(button.left() - 3, button.center().y());
        int strongest = 0;
        for (int y = button.top(); y <= button.bottom(); ++y)
            for (int x = button.left(); x <= button.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                strongest = std::max(strongest, std::abs(c.lightness() - bar.lightness()));
            }
        EXPECT_GE(strongest, 90) << "colour " << colour << " bar " << bar.name().toStdString();
    }
}

TEST_F(ColorsTest, NonIntegerColourEndsTheListButKeepsTheFixedItems)
{
    // Read from the bottom up, as the menu is built: the entry below the
    // fault is there, the one above it is not.
    WriteColors(Entry("255", "红") + Entry("ffffff", "坏") + Entry("65280", "绿"));
    const QList<QAction*> items = OpenColorMenu();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("绿"));
    EXPECT_EQ(Form().ppColors->actions().size(), 6);
    QList<TColorEntry> entries;
    QString error;
    EXPECT_FALSE(ReadColorConfig(fProgramFolder + QStringLiteral("Skins/missing.xml"), entries, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ColorsTest, ChoiceRecoloursSavesBothFilesAndTellsTheBrowser)
{
    WriteColors(Entry("255", "红") + Entry("3381555", "青草绿"));
    TCopyDataChannel browser;
    ASSERT_TRUE(browser.Listen(BrowserWindowClass, true));
    QList<QPair<int, QString>> got;
    QObject::connect(&browser, &TCopyDataChannel::CopyDataReceived,
                     [&](int code, const QString& text) { got.append({code, text}); });
    ASSERT_TRUE(LogIn());
    TMainForm& form = Form();
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.QuorvixClient->Myself() != nullptr; }));
    got.clear();
    // The contact pages' bars and the team buttons take the chosen green.
    const QList<QWidget*> bars{form.navForContacters, form.spbCreateTeam};
    for (QWidget* w : bars)
        EXPECT_GT(std::abs(ShownHue(w) - 120), 40) << w->objectName().toStdString();
    OpenColorMenu()[1]->trigger();
    EXPECT_EQ(form.UIMainColor, 3381555u);
    for (QWidget* w : bars)
        EXPECT_LE(std::abs(ShownHue(w) - 120), 15) << w->objectName().toStdString() << " hue " << ShownHue(w);
    EXPECT_EQ(ReadDefaultConfigValue(QStringLiteral("UIMainColor")), QStringLiteral("3381555"));
    QDomDocument style;
    ASSERT_TRUE(LoadXmlFile(fProgramFolder + QStringLiteral("Users/10001/StyleConfig.XML"), style));
    EXPECT_EQ(style.documentElement().firstChildElement(QStringLiteral("UIMainColor")).attribute(QStringLiteral("Value")),
              QStringLiteral("3381555"));
    // The login's own hand-over messages may still be on their way.
    EXPECT_TRUE(qxtest::WaitFor(
        [&] { return got.contains(QPair<int, QString>{CopyDataUIColor, QStringLiteral("3381555")}); }));

    // The default colour is the template's.
    form.miDefaultColor->trigger();
    EXPECT_EQ(form.UIMainColor, 12480050u);
}

TEST_F(ColorsTest, BrokenSkinSaysSoAndKeepsTheOldOne)
{
    QDir().mkpath(fProgramFolder + QStringLiteral("Skins/broken"));
    ASSERT_TRUE(qxtest::WriteFileBytes(fProgramFolder + QStringLiteral("Skins/broken/SkinConfig.XML"), "<not xml"));
    TMainForm& form = Form();
    const QString before = form.SkinName();
    OpenColorMenu();
    QAction* broken = nullptr;
    QAction* current = nullptr;
    for (QAction* a : form.miSkins->actions()) {
        if (a->data().toString() == QStringLiteral("broken"))
            broken = a;
        if (a->data().toString() == before)
            current = a;
    }
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->isChecked());
    EXPECT_FALSE(current->isEnabled());
    broken->trigger();
    auto* box = form.findChild<QMessageBox*>(QStringLiteral("SkinErrorBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("加载界面时出错！"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("错误"));
    EXPECT_EQ(form.SkinName(), before);
    EXPECT_EQ(ReadDefaultConfigValue(QStringLiteral("SkinName")), before);
}

TEST_F(ColorsTest, TheUsersOwnSkinIsAppliedAtLoginAndKeptByLaterSaves)
{
    TMainForm& form = Form();
    ASSERT_NE(form.SkinName(), QStringLiteral("greenMainForm"));
    ASSERT_TRUE(LogIn());
    const QString style = form.QuorvixClient->Settings().Folders().GetUserFolder() + QStringLiteral("/StyleConfig.XML");
    form.actLogoutExecute();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !form.IsLoggedIn(); }));
    QDomDocument doc;
    ASSERT_TRUE(LoadXmlFile(style, doc));
    QDomElement skin = doc.documentElement().firstChildElement(QStringLiteral("SkinName"));
    ASSERT_FALSE(skin.isNull());
    skin.setAttribute(QStringLiteral("Value"), QStringLiteral("greenMainForm"));
    // And the user's own colour: green, where the machine's last colour is not.
    doc.documentElement().firstChildElement(QStringLiteral("UIMainColor")).setAttribute(QStringLiteral("Value"),
                                                                                        QStringLiteral("3381555"));
    ASSERT_TRUE(SaveXmlFile(style, doc));
    ASSERT_GT(std::abs(ShownHue(form.navForContacters) - 120), 40);

    ASSERT_TRUE(LogIn());
    EXPECT_EQ(form.SkinName(), QStringLiteral("greenMainForm"));
    EXPECT_EQ(form.UIMainColor, 3381555u);
    for (QWidget* w : {static_cast<QWidget*>(form.navForContacters), static_cast<QWidget*>(form.spbSelUIColor)})
        EXPECT_LE(std::abs(ShownHue(w) - 120), 15) << w->objectName().toStdString() << " hue " << ShownHue(w);
    EXPECT_EQ(ReadDefaultConfigValue(QStringLiteral("SkinName")), QStringLiteral("greenMainForm"));
    // A colour chosen later saves the user's file with the skin it holds.
    WriteColors(Entry("255", "红"));
    const QList<QAction*> items = OpenColorMenu();
    ASSERT_EQ(items.size(), 1);
    items[0]->trigger();
    ASSERT_EQ(form.UIMainColor, 255u);
    ASSERT_TRUE(LoadXmlFile(style, doc));
    EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("SkinName")).attribute(QStringLiteral("Value")),
              QStringLiteral("greenMainForm"));
}
