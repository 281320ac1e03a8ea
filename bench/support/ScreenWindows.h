#pragma once
// The benchmark's X server seen from outside, as a camera on the screen
// would: the top-level windows shown on it, whether a window's area has been
// drawn (its pixels differ from what the screen showed before), and closing
// a window as its title bar's close button does. Over an Xlib connection of
// its own to $DISPLAY.
#include <QString>
#include <vector>

struct _XDisplay;
struct _XImage;

namespace qxbench {

struct TShownWindow {
    unsigned long Id = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
};

class TScreen {
public:
    TScreen();
    ~TScreen();
    TScreen(const TScreen&) = delete;
    TScreen& operator=(const TScreen&) = delete;

    bool IsOpen() const { return fDisplay != nullptr; }
    // Keeps the whole screen as it is now: what "drawn" is measured against.
    void TakeBaseline();
    // The top-level windows shown now, at least minSize pixels each way.
    std::vector<TShownWindow> ShownWindows(int minSize = 100) const;
    // The share of the window's pixels (0..1) that differ from the baseline.
    double DrawnShare(const TShownWindow& w) const;
    // Asks the window to close (WM_DELETE_WINDOW), as its close button does.
    void Close(unsigned long window) const;
    // The first window of at least 200 pixels each way shown that is not one
    // of before; 0 when none came within timeoutMs.
    unsigned long WaitNewWindow(const std::vector<TShownWindow>& before, int timeoutMs = 60000) const;
    // The window is no longer shown (false after timeoutMs).
    bool WaitGone(unsigned long window, int timeoutMs = 30000) const;

private:
    _XDisplay* fDisplay = nullptr;
    _XImage* fBaseline = nullptr;
};

}  // namespace qxbench
