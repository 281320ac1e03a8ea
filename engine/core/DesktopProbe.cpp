/*
 * Answers desktop questions through an X11 probe when a display can be opened, otherwise through a
 * probe whose every answer is unknown. The X11 probe owns its display connection and closes it in
 * its destructor. Foreground makes several requests about a window that may vanish, so it runs
 * under an error trap and returns nothing known if any of them failed.
 */
#include "DesktopProbe.h"

#include <QByteArray>

namespace {

// Used when no display is available: every method returns unknown, and Foreground returns the
// default with Known false.
class TUnknownDesktop : public TDesktopProbe {
public:
    std::optional<bool> ScreenSaverRunning() override { return std::nullopt; }
    TForeground Foreground() override { return {}; }
    std::optional<QRect> Screen() override { return std::nullopt; }
    std::optional<QPoint> CursorPos() override { return std::nullopt; }
};

}  // namespace

#ifdef QX_HAVE_X11
// Xlib's macros clash with Qt's names: it comes after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// A plain global, because Xlib's error handler is a bare function with no context. Only one trap
// can count at a time.
int gXErrors = 0;

// The window in front can vanish between two requests; Xlib's own handler
// would end the process on the BadWindow that follows, so errors are counted
// while the probe asks.
class TXErrorTrap {
public:
    // Resets the count and installs the counting handler, keeping the previous one to restore.
    explicit TXErrorTrap(Display* display) : fDisplay(display)
    {
        gXErrors = 0;
        // A lambda without captures converts to the function pointer that XSetErrorHandler takes.
        fOld = XSetErrorHandler([](Display*, XErrorEvent*) {
            ++gXErrors;
            return 0;
        });
    }
    ~TXErrorTrap()
    {
        // The sync first brings in errors for requests already sent, so they are counted rather
        // than passed to the restored handler.
        XSync(fDisplay, False);
        XSetErrorHandler(fOld);
    }
    bool Failed()
    {
        // The sync makes errors of every request sent so far arrive before the count is read.
        XSync(fDisplay, False);
        return gXErrors != 0;
    }

private:
    Display* fDisplay;
    XErrorHandler fOld;
};

class TX11Desktop : public TDesktopProbe {
public:
    explicit TX11Desktop(Display* display) : fDisplay(display), fRoot(DefaultRootWindow(display))
    {
        int event = 0, error = 0;
        fHasSaverInfo = XScreenSaverQueryExtension(fDisplay, &event, &error) != 0;
        // With only_if_exists set to True, the atom is 0 when no client has defined it. Foreground
        // then answers unknown.
        fActiveWindow = XInternAtom(fDisplay, "_NET_ACTIVE_WINDOW", True);
    }
    ~TX11Desktop() override { XCloseDisplay(fDisplay); }

    std::optional<bool> ScreenSaverRunning() override
    {
        if (!fHasSaverInfo)
            return std::nullopt;
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        if (!info)
            return std::nullopt;
        std::optional<bool> running;
        // If the query fails, running stays empty, which means unknown. The info is freed in both
        // cases.
        if (XScreenSaverQueryInfo(fDisplay, fRoot, info))
            running = info->state == ScreenSaverOn;
        XFree(info);
        return running;
    }

    TForeground Foreground() override
    {
        TForeground f;
        if (fActiveWindow == 0)
            return f;  // no window manager that names the active window
        TXErrorTrap trap(fDisplay);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Reads one 32-bit item of the root window's active-window property, of type WINDOW.
        if (XGetWindowProperty(fDisplay, fRoot, fActiveWindow, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) != Success)
            return f;
        // Known is true from here even when no window turns out to be active: the answer is then
        // "known, none".
        f.Known = true;
        Window window = 0;
        // Only a single 32-bit item is taken. Xlib hands format-32 items back as long-sized
        // values, which match Window. A value of 0 means no active window.
        if (data && count == 1 && format == 32)
            window = *reinterpret_cast<Window*>(data);
        if (data)
            XFree(data);
        if (window == 0)
            return f;
        XWindowAttributes attributes;
        // The window may have gone since the property was read, so the answer falls back to
        // unknown.
        if (!XGetWindowAttributes(fDisplay, window, &attributes)) {
            f.Known = false;
            return f;
        }
        int x = 0, y = 0;
        Window child = 0;
        // Maps the window's origin to root coordinates. The rectangle uses the window's width and
        // height from its attributes.
        XTranslateCoordinates(fDisplay, window, fRoot, 0, 0, &x, &y, &child);
        f.Exists = true;
        f.Rect = QRect(x, y, attributes.width, attributes.height);
        XClassHint hint{};
        if (XGetClassHint(fDisplay, window, &hint)) {
            // Only res_class is kept; both strings Xlib returns are freed.
            f.ClassName = QString::fromLocal8Bit(hint.res_class ? hint.res_class : "");
            if (hint.res_name)
                XFree(hint.res_name);
            if (hint.res_class)
                XFree(hint.res_class);
        }
        // An error from any of the requests above discards the whole answer, leaving Known false.
        if (trap.Failed())
            return {};  // the window went while we asked
        return f;
    }

    std::optional<QRect> Screen() override
    {
        const int screen = DefaultScreen(fDisplay);
        // Gives the size of the default screen only, with its origin at 0,0.
        return QRect(0, 0, DisplayWidth(fDisplay, screen), DisplayHeight(fDisplay, screen));
    }

    std::optional<QPoint> CursorPos() override
    {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(fDisplay, fRoot, &root, &child, &x, &y, &wx, &wy, &mask))
            return std::nullopt;  // the pointer is on another screen
        return QPoint(x, y);
    }

private:
    Display* fDisplay;
    Window fRoot;
    Atom fActiveWindow = 0;
    bool fHasSaverInfo = false;
};

}  // namespace
#endif

std::unique_ptr<TDesktopProbe> TDesktopProbe::ForThisSession()
{
#ifdef QX_HAVE_X11
    // An empty DISPLAY or a failed open both fall through to the unknown probe.
    if (!qgetenv("DISPLAY").isEmpty())
        if (Display* display = XOpenDisplay(nullptr))
            return std::make_unique<TX11Desktop>(display);
#endif
    return std::make_unique<TUnknownDesktop>();
}
