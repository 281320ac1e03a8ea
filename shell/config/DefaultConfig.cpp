/*
 * Holds the settings shared by the whole installation in public fields. LoadDefaultConfig reads
 * DefaultConfig.XML, falling back once to the built-in template when that file cannot be read. It
 * then places and corrects the window bounds and writes the result straight back.
 * SaveDefaultConfig writes the fields again later, and LoadHeadImagesConfig reads a single count
 * from a second file.
 */
#include "shell/config/DefaultConfig.h"

#include "engine/settings/UserFolders.h"
#include "suite/config/ConfigDocument.h"
#include "suite/config/SettingsValues.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

const QString TDefaultConfig::FileName = QStringLiteral("DefaultConfig.XML");
const QString TDefaultConfig::HeadImagesFileName = QStringLiteral("HeadImagesConfig.XML");

namespace {

// Products round to the nearest integer, ties to even.
int Scaled(int value, double factor)
{
    // nearbyint follows the current rounding mode, which is nearest by default: 1366 × 0.6 = 819.6
    // becomes 820.
    return int(std::nearbyint(value * factor));
}

}  // namespace

TDefaultConfig::TDefaultConfig(const QString& programFolder) : fProgramFolder(programFolder)
{
    if (!fProgramFolder.endsWith(u'/'))
        fProgramFolder += u'/';
}

void TDefaultConfig::LoadDefaultConfig(int screenWidth, const QSize& workArea)
{
    const QString fileName = TUserFolders::ResolvePath(fProgramFolder, FileName);
    try {
        ReadDefaultConfig(fileName, screenWidth, workArea);
    } catch (const ESettingsError& e) {
        // Only a fault in this file is repaired: an error naming any other file goes up unchanged,
        // and a second failure after the replacement is not caught.
        if (QFileInfo(e.FileName()) != QFileInfo(fileName))
            throw;
        // A file that cannot be read gives way to the installed one, once.
        ReplaceSettingsFile(fileName, BuiltInTemplate(FileName));
        ReadDefaultConfig(fileName, screenWidth, workArea);
    }
    // The start-up saves at once (the original's stay-on-top step did), so the
    // first run's placement is kept and FirstRun becomes "false".
    SaveDefaultConfig();
}

void TDefaultConfig::ReadDefaultConfig(const QString& fileName, int screenWidth, const QSize& workArea)
{
    TConfigDocument file(fileName);
    const TSection s = file.Root();
    UIMainColor = s.Int(QStringLiteral("UIMainColor"));
    // A missing skin name keeps the window's skin.
    if (s.Has(QStringLiteral("SkinName")))
        SkinName = s.Parent().firstChildElement(QStringLiteral("SkinName")).attribute(TSection::ValueAttr, SkinName);
    ShowMainFormOnStart = s.Bool(QStringLiteral("ShowMainFormOnStart"));
    FirstRun = s.Bool(QStringLiteral("FirstRun"));
    MainFormWidth = s.Int(QStringLiteral("MainFormWidth"));
    MainFormHeight = s.Int(QStringLiteral("MainFormHeight"));
    if (FirstRun) {
        // Uses the width as read, before CorrectBounds: with a 1920-pixel screen and width 238 the
        // left edge is 1920 - 238 - 20 = 1662.
        MainFormLeft = screenWidth - MainFormWidth - 20;
        MainFormTop = 96;
    } else {
        MainFormLeft = s.Int(QStringLiteral("MainFormLeft"));
        MainFormTop = s.Int(QStringLiteral("MainFormTop"));
    }
    TalkingFormLeft = s.Int(QStringLiteral("TalkingFormLeft"));
    TalkingFormTop = s.Int(QStringLiteral("TalkingFormTop"));
    TalkingFormWidth = s.Int(QStringLiteral("TalkingFormWidth"));
    TalkingFormHeight = s.Int(QStringLiteral("TalkingFormHeight"));
    // Runs after all eight bounds are read, so the defaults and off-screen checks see the final
    // values.
    CorrectBounds(workArea);
    AlwaysOnTop = s.Bool(QStringLiteral("AlwaysOnTop"));
}

void TDefaultConfig::CorrectBounds(const QSize& workArea)
{
    const int w = workArea.width(), h = workArea.height();
    // Sizes are fixed before positions, so a left edge reset to w - MainFormWidth uses the
    // corrected width: in a 1366-wide area, width 0 gives width 238 and left 1128.
    if (MainFormHeight <= 0)
        MainFormHeight = Scaled(h, 0.8);
    if (MainFormWidth <= 0)
        MainFormWidth = 238;
    // A position counts as off-screen only when it lies outside 0..w or 0..h; w and h themselves
    // are kept.
    if (MainFormLeft < 0 || MainFormLeft > w)
        MainFormLeft = w - MainFormWidth;
    if (MainFormTop < 0 || MainFormTop > h)
        MainFormTop = 0;
    if (TalkingFormHeight <= 0)
        TalkingFormHeight = Scaled(h, 0.7);
    if (TalkingFormWidth <= 0)
        TalkingFormWidth = Scaled(w, 0.6);
    if (TalkingFormLeft < 0 || TalkingFormLeft > w)
        TalkingFormLeft = (w - TalkingFormWidth) / 2;
    if (TalkingFormTop < 0 || TalkingFormTop > h)
        TalkingFormTop = (h - TalkingFormHeight) / 2;
}

void TDefaultConfig::SaveDefaultConfig()
{
    TConfigDocument file(TUserFolders::ResolvePath(fProgramFolder, FileName));
    TSection s = file.Root();
    TSettingsValues()
        .Text(QStringLiteral("SkinName"), SkinName)
        .Int(QStringLiteral("UIMainColor"), UIMainColor)
        .Bool(QStringLiteral("AlwaysOnTop"), AlwaysOnTop)
        .Bool(QStringLiteral("ShowMainFormOnStart"), ShowMainFormOnStart)
        .Int(QStringLiteral("MainFormLeft"), MainFormLeft)
        .Int(QStringLiteral("MainFormTop"), MainFormTop)
        .Int(QStringLiteral("MainFormWidth"), MainFormWidth)
        .Int(QStringLiteral("MainFormHeight"), MainFormHeight)
        .Int(QStringLiteral("TalkingFormLeft"), TalkingFormLeft)
        .Int(QStringLiteral("TalkingFormTop"), TalkingFormTop)
        .Int(QStringLiteral("TalkingFormWidth"), TalkingFormWidth)
        .Int(QStringLiteral("TalkingFormHeight"), TalkingFormHeight)
        .Update(s);
    // FirstRun is written as false, but the member keeps what was read, so callers can still tell
    // that this start was the first.
    s.UpdateBool(QStringLiteral("FirstRun"), false);
    file.Save();
}

int TDefaultConfig::LoadHeadImagesConfig() const
{
    const QString fileName = TUserFolders::ResolvePath(fProgramFolder, HeadImagesFileName);
    // A missing file counts as zero images rather than an error.
    if (!QFile::exists(fileName))
        return 0;
    TConfigDocument file(fileName);
    return file.Root().Int(QStringLiteral("ImagesCount"));
}
