#pragma once
// DefaultConfig.XML and HeadImagesConfig.XML in the program folder: what every
// user of the installation shares (skin, colour, window bounds, first run).
#include <QSize>
#include <QString>

class TDefaultConfig {
public:
    static const QString FileName;            // "DefaultConfig.XML"
    static const QString HeadImagesFileName;  // "HeadImagesConfig.XML"

    explicit TDefaultConfig(const QString& programFolder);

    QString SkinName;
    int UIMainColor = 0;
    bool AlwaysOnTop = false;
    bool ShowMainFormOnStart = true;
    bool FirstRun = false;  // as read at this start; the file says "false" once saved
    int MainFormLeft = 0, MainFormTop = 0, MainFormWidth = 0, MainFormHeight = 0;
    int TalkingFormLeft = 0, TalkingFormTop = 0, TalkingFormWidth = 0, TalkingFormHeight = 0;

    // Reads the file and places the windows: on the first run the main window
    // goes 20 pixels from the screen's right edge at top 96; then the bounds
    // are corrected against the work area; then the file is saved at once
    // (FirstRun "false", the placement kept). Values read before a fault stay;
    // a file that cannot be read is set aside for the installed one (the user
    // told); throws ESettingsError when even that fails, or the file cannot be
    // written back.
    // Applying the skin, the colour and the stay-on-top flag is the window's part.
    void LoadDefaultConfig(int screenWidth, const QSize& workArea);
    // Writes every value held and FirstRun "false"; saves nothing on a fault.
    void SaveDefaultConfig();
    // The number of system head images: 0 when the file is missing; throws
    // when it is there but unreadable.
    int LoadHeadImagesConfig() const;

    // Zero, negative or off-screen bounds made usable, in the stored order.
    void CorrectBounds(const QSize& workArea);

private:
    void ReadDefaultConfig(const QString& fileName, int screenWidth, const QSize& workArea);

    QString fProgramFolder;
};
