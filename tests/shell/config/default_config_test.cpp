// DefaultConfig.XML: first run, bounds corrections, and saving.
#include "ConfigFixture.h"

#include "shell/config/DefaultConfig.h"

#include <QGuiApplication>
#include <QScreen>

using DefaultConfigTest = ConfigFolderTest;

namespace {

// Replaces the text between the first `<element Value="` and its closing quote; for example, "300"
// turns `<MainFormWidth Value="238"/>` into `Value="300"`. A failed ASSERT only returns from this
// helper, and the caller carries on.
void SetValue(QByteArray& bytes, const char* element, const QByteArray& value)
{
    const QByteArray open = QByteArray("<") + element + " Value=\"";
    const int at = bytes.indexOf(open);
    ASSERT_GE(at, 0) << element;
    const int start = at + open.size();
    bytes.replace(start, bytes.indexOf('"', start) - start, value);
}

}  // namespace

// On a first run the window is placed at the screen width minus its width minus 20, and 96 from
// the top. For example, a 1920 screen with width 238 gives a left of 1662. The load also writes
// FirstRun back as false.
TEST_F(DefaultConfigTest, FirstRunPlacesTheWindowAndTheStartUpEndsIt)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const int screenWidth = screen->geometry().width();
    const QSize work = screen->availableGeometry().size();

    TDefaultConfig config(fFolders.ProgramFolder);
    config.LoadDefaultConfig(screenWidth, work);
    EXPECT_TRUE(config.FirstRun);
    EXPECT_EQ(config.MainFormLeft, screenWidth - config.MainFormWidth - 20);
    EXPECT_EQ(config.MainFormTop, 96);
    EXPECT_EQ(config.SkinName, QStringLiteral("qxMainForm"));
    EXPECT_EQ(config.LoadHeadImagesConfig(), 10);
    EXPECT_TRUE(ReadAll(Program(TDefaultConfig::FileName)).contains("<FirstRun Value=\"false\"/>"));

    config.AlwaysOnTop = true;
    config.SaveDefaultConfig();
    TDefaultConfig next(fFolders.ProgramFolder);
    next.LoadDefaultConfig(screenWidth, work);
    EXPECT_FALSE(next.FirstRun);
    EXPECT_TRUE(next.AlwaysOnTop);
    // Compared with the first instance's width, since that is the saved width the placement was
    // computed from.
    EXPECT_EQ(next.MainFormLeft, screenWidth - config.MainFormWidth - 20);  // the placement was saved

    // With the head-images file gone, the count falls from 10 to 0.
    QFile::remove(Program(TDefaultConfig::HeadImagesFileName));
    EXPECT_EQ(next.LoadHeadImagesConfig(), 0);
}

// Each case is checked against a 1000 x 700 work area. For example, MainFormLeft 1001 lies past
// the right edge and becomes 1000 - 300 = 700, while exactly 1000 is kept. A bad TalkingFormLeft
// is centred to (1000 - 540) / 2 = 230.
TEST_F(DefaultConfigTest, StoredBoundsAreCorrectedAgainstTheWorkArea)
{
    const QSize work(1000, 700);
    struct Case {
        const char* element;
        const char* value;
        int TDefaultConfig::*field;
        int expected;
    } cases[] = {
        {"MainFormWidth", "0", &TDefaultConfig::MainFormWidth, 238},
        {"MainFormHeight", "-5", &TDefaultConfig::MainFormHeight, 560},  // 700 * 0.8
        {"MainFormTop", "-40", &TDefaultConfig::MainFormTop, 0},
        {"MainFormTop", "701", &TDefaultConfig::MainFormTop, 0},
        {"MainFormLeft", "1001", &TDefaultConfig::MainFormLeft, 1000 - 300},  // against the right edge
        {"MainFormLeft", "-1", &TDefaultConfig::MainFormLeft, 1000 - 300},
        {"MainFormLeft", "1000", &TDefaultConfig::MainFormLeft, 1000},  // on the edge: kept
        {"TalkingFormHeight", "0", &TDefaultConfig::TalkingFormHeight, 490},
        {"TalkingFormWidth", "0", &TDefaultConfig::TalkingFormWidth, 600},
        {"TalkingFormLeft", "2000", &TDefaultConfig::TalkingFormLeft, (1000 - 540) / 2},
        {"TalkingFormTop", "-1", &TDefaultConfig::TalkingFormTop, (700 - 480) / 2},
    };
    const QByteArray installed = ReadAll(Program(TDefaultConfig::FileName));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + "=" + c.value);
        QByteArray bytes = installed;
        // FirstRun is false so the first-run placement does not replace stored values, and width
        // 300 and left 50 give fixed bases. The case's own element is written last, so it
        // overrides them.
        SetValue(bytes, "FirstRun", "false");
        SetValue(bytes, "MainFormWidth", "300");
        SetValue(bytes, "MainFormLeft", "50");
        SetValue(bytes, c.element, c.value);
        ASSERT_TRUE(WriteAll(Program(TDefaultConfig::FileName), bytes));
        TDefaultConfig config(fFolders.ProgramFolder);
        // The screen width of 1280 differs from the work width of 1000, so the expected values
        // show that corrections use the work area.
        config.LoadDefaultConfig(1280, work);
        EXPECT_EQ(config.*c.field, c.expected);
    }
}

// The three damaged forms are a file missing UIMainColor, the first half of the file, and 4096
// zero bytes. Each is set aside and replaced by the installed template.
TEST_F(DefaultConfigTest, ADamagedFileGivesWayToTheInstalledOneAndASkinlessOneKeepsTheSkin)
{
    const QByteArray installed = ReadAll(Program(TDefaultConfig::FileName));
    QByteArray moved = installed;
    SetValue(moved, "MainFormWidth", "300");
    const QByteArray damagedCases[] = {QByteArray(moved).replace("<UIMainColor Value=\"12480050\"/>", ""),
                                       moved.left(moved.size() / 2), QByteArray(4096, '\0')};
    int copy = 0;
    for (const QByteArray& damaged : damagedCases) {
        ASSERT_TRUE(WriteAll(Program(TDefaultConfig::FileName), damaged));
        TDefaultConfig config(fFolders.ProgramFolder);
        EXPECT_NO_THROW(config.LoadDefaultConfig(1280, QSize(1000, 700)));
        EXPECT_EQ(config.MainFormWidth, 238);  // the installed value, not the damaged file's
        // copy counts 1, 2, 3, giving ".bak", ".bak2" and ".bak3", so earlier copies are never
        // overwritten.
        const QString aside = Program(TDefaultConfig::FileName) + (++copy == 1 ? QStringLiteral(".bak")
                                                                              : QStringLiteral(".bak%1").arg(copy));
        EXPECT_EQ(ReadAll(aside), damaged);
        // The restored file holds UIMainColor, which the first damaged form lacked.
        EXPECT_TRUE(ReadAll(Program(TDefaultConfig::FileName)).contains("<UIMainColor"));
    }

    TDefaultConfig config(fFolders.ProgramFolder);
    QByteArray skinless = installed;
    skinless.replace("<SkinName Value=\"qxMainForm\"/>", "");
    ASSERT_TRUE(WriteAll(Program(TDefaultConfig::FileName), skinless));
    // Both fields are preset so the load shows which ones it overwrites. AlwaysOnTop comes back
    // false from the file, while the missing SkinName leaves "green".
    config.SkinName = QStringLiteral("green");
    config.AlwaysOnTop = true;
    // Everything is read, the skin kept; only the start-up's save finds the
    // element missing, and writes nothing.
    EXPECT_THROW(config.LoadDefaultConfig(1280, QSize(1000, 700)), ESettingsError);
    EXPECT_EQ(config.SkinName, QStringLiteral("green"));
    EXPECT_FALSE(config.AlwaysOnTop);
    // Unchanged bytes and no ".bak4" show that a skinless file is not handled like the damaged
    // ones above.
    EXPECT_EQ(ReadAll(Program(TDefaultConfig::FileName)), skinless);
    EXPECT_FALSE(QFile::exists(Program(TDefaultConfig::FileName) + QStringLiteral(".bak4")));
    // The writer saves nothing while an element is missing.
    EXPECT_THROW(config.SaveDefaultConfig(), ESettingsError);
    EXPECT_EQ(ReadAll(Program(TDefaultConfig::FileName)), skinless);
}
