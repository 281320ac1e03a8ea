#pragma once
// What the automatic busy and leave states ask of the desktop session: is a
// screen saver running, which window is in front and how large, where is the
// cursor. Every answer may be unknown (no desktop that can tell); the check
// that needs it is then skipped.
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

class TDesktopProbe {
public:
    struct TForeground {
        bool Known = false;
        bool Exists = false;  // a window has the focus
        QString ClassName;
        QRect Rect;
    };

    virtual ~TDesktopProbe() = default;
    virtual std::optional<bool> ScreenSaverRunning() = 0;
    virtual TForeground Foreground() = 0;
    virtual std::optional<QRect> Screen() = 0;
    virtual std::optional<QPoint> CursorPos() = 0;

    // The X11 display when one can be opened, else a probe that knows nothing.
    static std::unique_ptr<TDesktopProbe> ForThisSession();
};
