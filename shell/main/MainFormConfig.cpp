// DefaultConfig.XML: the machine-wide settings of the main window (skin,
// colour, bounds, show-on-start, always-on-top), read and written through
// TDefaultConfig; applying them is the window's part.
#include "MainForm.h"

#include "engine/settings/SettingsError.h"
#include "platform/Logs.h"
#include "shell/config/DefaultConfig.h"
#include "ui/skin/QuorvixSkin.h"

#include <QGuiApplication>
#include <QScreen>

// The file name is joined straight onto fProgramFolder with no separator added, so the folder
// string has to end in one for the path to land inside it.
QString TMainForm::DefaultConfigFile() const
{
    return fProgramFolder + TDefaultConfig::FileName;
}

// The config is seeded with the window's current skin and colour before reading, so those are what
// it holds for any value the read does not set. The window's fields then take the config's values,
// and the window is placed and its stay-on-top state applied.
void TMainForm::LoadDefaultConfig()
{
    TDefaultConfig& config = *fDefaultConfig;
    QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, a 1024 x 768 rectangle at the origin serves as the work area.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    config.SkinName = SkinName();
    config.UIMainColor = int(UIMainColor);
    try {
        // The full screen width and the work-area size go in together; with no screen, both come
        // from the 1024 x 768 rectangle.
        config.LoadDefaultConfig(screen ? screen->geometry().width() : area.width(), area.size());
    } catch (const ESettingsError& e) {
        // The window still opens, with the values read so far.
        AppendLog(e.Message(), fProgramFolder);
        // After a failed read, only the bounds are corrected to the work area; the other values
        // are kept as they were read, or as seeded.
        config.CorrectBounds(area.size());
    }
    // The skin changes only when the file names one that differs from the current skin. If loading
    // fails, the previous skin is loaded again, and a failure of that is ignored.
    if (!config.SkinName.isEmpty() && config.SkinName != SkinName()) {
        const QString previous = SkinName();
        try {
            SetSkin(config.SkinName);
        } catch (const TSkinError& e) {
            AppendLog(e.Message(), fProgramFolder);
            try {
                SetSkin(previous);
            } catch (const TSkinError&) {
            }
        }
    }
    UIMainColor = TColor(config.UIMainColor);
    AlwaysOnTop = config.AlwaysOnTop;
    ShowMainFormOnStart = config.ShowMainFormOnStart;
    MainFormLeft = config.MainFormLeft;
    MainFormTop = config.MainFormTop;
    MainFormWidth = config.MainFormWidth;
    MainFormHeight = config.MainFormHeight;
    // The window never starts narrower than its minimum nor partly off the work area.
    QRect bounds(MainFormLeft, MainFormTop, qMax(MainFormWidth, minimumWidth()), qMax(MainFormHeight, minimumHeight()));
    // With an area of 0..1023 across, a window at left 900 and 300 wide ends at 1199, so it moves
    // back to end at 1023 and starts at 724.
    if (bounds.right() > area.right())
        bounds.moveRight(area.right());
    if (bounds.bottom() > area.bottom())
        bounds.moveBottom(area.bottom());
    // The top-left is clamped last. A window wider than the area, for example 1200 on 1024, first
    // moves to left -176, then to 0, and its right part stays past the edge.
    bounds.moveTopLeft(QPoint(qMax(bounds.left(), area.left()), qMax(bounds.top(), area.top())));
    setGeometry(bounds);
    ApplyStayOnTop();
}

// Copies the window's state into the shared config object and writes it. Only an ESettingsError is
// caught; it gives false and, when error is not null, its message.
bool TMainForm::SaveDefaultConfig(QString* error)
{
    TDefaultConfig& config = *fDefaultConfig;
    config.SkinName = SkinName();
    config.UIMainColor = int(UIMainColor);
    config.AlwaysOnTop = AlwaysOnTop;
    config.ShowMainFormOnStart = ShowMainFormOnStart;
    config.MainFormLeft = MainFormLeft;
    config.MainFormTop = MainFormTop;
    config.MainFormWidth = MainFormWidth;
    config.MainFormHeight = MainFormHeight;
    try {
        config.SaveDefaultConfig();
        return true;
    } catch (const ESettingsError& e) {
        if (error)
            *error = e.Message();
        return false;
    }
}
