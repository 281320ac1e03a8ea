/*
 * Watches the X screen over an Xlib connection opened at construction. TakeBaseline keeps a full
 * grab of the root window, and DrawnShare compares part of a fresh grab against it. ShownWindows
 * lists the root's viewable InputOutput children above a size, and the two waits poll that list
 * through Pump until their condition holds or the timeout runs out. Close asks a window to go by
 * sending it WM_DELETE_WINDOW.
 */
#include "bench/support/ScreenWindows.h"

#include "bench/support/BenchSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace qxbench {

namespace {

// Windows come and go between two requests: an error about one that went is no failure.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Xlib keeps one error handler per process, so this also silences X errors on any other connection
// the process opens. IsOpen tells whether XOpenDisplay succeeded.
TScreen::TScreen() : fDisplay(XOpenDisplay(nullptr)) { XSetErrorHandler(IgnoreError); }

TScreen::~TScreen()
{
    if (fBaseline)
        XDestroyImage(fBaseline);
    if (fDisplay)
        XCloseDisplay(fDisplay);
}

// A second call frees the earlier baseline. If XGetImage fails, fBaseline stays null and
// DrawnShare then reports 0.
void TScreen::TakeBaseline()
{
    if (fBaseline)
        XDestroyImage(fBaseline);
    const int screen = DefaultScreen(fDisplay);
    fBaseline = XGetImage(fDisplay, RootWindow(fDisplay, screen), 0, 0, unsigned(DisplayWidth(fDisplay, screen)),
                          unsigned(DisplayHeight(fDisplay, screen)), AllPlanes, ZPixmap);
}

std::vector<TShownWindow> TScreen::ShownWindows(int minSize) const
{
    std::vector<TShownWindow> shown;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(fDisplay, DefaultRootWindow(fDisplay), &root, &parent, &children, &count))
        return shown;
    // Only direct children of the root are examined. Unmapped windows, InputOnly windows and
    // windows whose attributes can no longer be read are skipped.
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(fDisplay, children[i], &a) || a.map_state != IsViewable || a.c_class != InputOutput)
            continue;
        if (a.width >= minSize && a.height >= minSize)
            shown.push_back({children[i], a.x, a.y, a.width, a.height});
    }
    // XQueryTree allocates the child list, and it must be released with XFree.
    if (children)
        XFree(children);
    return shown;
}

double TScreen::DrawnShare(const TShownWindow& w) const
{
    if (!fBaseline)
        return 0;
    // Only the part on the screen can be seen.
    const int x0 = std::max(0, w.X), y0 = std::max(0, w.Y);
    const int x1 = std::min(fBaseline->width, w.X + w.Width), y1 = std::min(fBaseline->height, w.Y + w.Height);
    if (x1 <= x0 || y1 <= y0)
        return 0;
    XImage* now = XGetImage(fDisplay, DefaultRootWindow(fDisplay), x0, y0, unsigned(x1 - x0), unsigned(y1 - y0),
                            AllPlanes, ZPixmap);
    if (!now)
        return 0;
    long changed = 0;
    // Samples every second pixel each way. For a span clipped to x0=0, x1=20, columns 0,2,…,18
    // give (20+1)/2 = 10; for width 5, columns 0,2,4 give (5+1)/2 = 3. The divisor below counts
    // the same samples.
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2)
            if (XGetPixel(now, x - x0, y - y0) != XGetPixel(fBaseline, x, y))
                ++changed;
    XDestroyImage(now);
    const long sampled = long((x1 - x0 + 1) / 2) * long((y1 - y0 + 1) / 2);
    return double(changed) / double(sampled);
}

// With NoEventMask and propagate False, the event goes to the client that created the window.
// XFlush sends it now, because no later Xlib call may come.
void TScreen::Close(unsigned long window) const
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(fDisplay, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(fDisplay, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(fDisplay, window, False, NoEventMask, &e);
    XFlush(fDisplay);
}

unsigned long TScreen::WaitNewWindow(const std::vector<TShownWindow>& before, int timeoutMs) const
{
    unsigned long found = 0;
    // When several new windows appear in one poll, found ends as the last one listed.
    Pump(
        [&] {
            for (const TShownWindow& w : ShownWindows(200))
                if (std::none_of(before.begin(), before.end(), [&w](const TShownWindow& b) { return b.Id == w.Id; }))
                    found = w.Id;
            return found != 0;
        },
        timeoutMs);
    return found;
}

bool TScreen::WaitGone(unsigned long window, int timeoutMs) const
{
    return Pump(
        [&] {
            // minSize 1 counts any viewable window, so the window is gone only once it is unmapped
            // or no longer a child of the root.
            const auto shown = ShownWindows(1);
            return std::none_of(shown.begin(), shown.end(), [window](const TShownWindow& w) { return w.Id == window; });
        },
        timeoutMs);
}

}  // namespace qxbench
