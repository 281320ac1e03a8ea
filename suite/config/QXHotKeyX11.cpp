// Hot keys on an X11 display: a connection of our own to the X server (so
// they work whether Qt draws on xcb or offscreen), a passive grab of the key
// on the root window once for each state of Caps Lock and Num Lock, and the
// key presses read from that connection by a socket notifier on the UI thread.
#include "suite/config/QXHotKey.h"

#ifdef QX_HAVE_X11_HOTKEYS

#include "platform/Logs.h"
#include "suite/config/ShortCut.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// The X keysym of a Qt key: letters and digits are their lower-case ASCII
// codes, the rest comes from a table.
KeySym QtKeyToKeySym(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Tab: return XK_Tab;
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Pause: return XK_Pause;
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Space: return XK_space;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_PageDown: return XK_Next;
    case Qt::Key_End: return XK_End;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Down: return XK_Down;
    case Qt::Key_Print: return XK_Print;
    case Qt::Key_Insert: return XK_Insert;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Asterisk: return XK_KP_Multiply;
    case Qt::Key_Plus: return XK_KP_Add;
    case Qt::Key_Minus: return XK_minus;
    case Qt::Key_Period: return XK_period;
    case Qt::Key_Slash: return XK_slash;
    case Qt::Key_Semicolon: return XK_semicolon;
    case Qt::Key_Equal: return XK_equal;
    case Qt::Key_Comma: return XK_comma;
    case Qt::Key_QuoteLeft: return XK_grave;
    case Qt::Key_BracketLeft: return XK_bracketleft;
    case Qt::Key_Backslash: return XK_backslash;
    case Qt::Key_BracketRight: return XK_bracketright;
    case Qt::Key_Apostrophe: return XK_apostrophe;
    default: return NoSymbol;
    }
}

// Xlib reports request errors to one process-wide handler. While a grab is
// checked it records the errors of that display (BadAccess: another client
// holds the key) instead of ending the program; other displays' errors go on
// to whoever handled them before (Qt's xcb plugin, when it runs on Xlib).
Display* gTrapped = nullptr;
int gTrappedError = Success;
XErrorHandler gPreviousHandler = nullptr;

int TrapError(Display* display, XErrorEvent* error)
{
    if (display == gTrapped) {
        if (gTrappedError == Success)
            gTrappedError = error->error_code;
        return 0;
    }
    return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}

class TErrorTrap {
public:
    explicit TErrorTrap(Display* display) : fDisplay(display)
    {
        gTrapped = display;
        gTrappedError = Success;
        gPreviousHandler = XSetErrorHandler(TrapError);
    }
    // Waits until the server has answered every request so far; the first error, or Success.
    int Finish()
    {
        XSync(fDisplay, False);
        XSetErrorHandler(gPreviousHandler);
        gTrapped = nullptr;
        return gTrappedError;
    }

private:
    Display* fDisplay;
};

// Xlib's own handler of a lost connection prints and ends the program; for our
// connections the handler returns, so Xlib goes on to the display's exit
// handler, which only marks the grabber lost.
QSet<Display*> gOwnDisplays;
XIOErrorHandler gPreviousIOHandler = nullptr;

int ConnectionLostHandler(Display* display)
{
    if (gOwnDisplays.contains(display))
        return 0;
    return gPreviousIOHandler ? gPreviousIOHandler(display) : 0;
}

class TX11HotKeys : public THotKeyGrabber {
public:
    explicit TX11HotKeys(Display* display) : fDisplay(display), fRoot(DefaultRootWindow(display))
    {
        // A lost server must not end the program: the keys just stop working.
        if (gOwnDisplays.isEmpty()) {
            XIOErrorHandler previous = XSetIOErrorHandler(ConnectionLostHandler);
            if (previous != ConnectionLostHandler)
                gPreviousIOHandler = previous;
        }
        gOwnDisplays.insert(display);
        XSetIOErrorExitHandler(display, &TX11HotKeys::ConnectionLost, this);
        FindModifierMasks();
        fNotifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read);
        QObject::connect(fNotifier, &QSocketNotifier::activated, fNotifier, [this] { ReadEvents(); });
    }

    ~TX11HotKeys() override
    {
        delete fNotifier;
        // Xlib must not touch a lost connection again (its few bytes stay).
        if (!fBroken)
            XCloseDisplay(fDisplay);  // the server lets go of our grabs with it
        gOwnDisplays.remove(fDisplay);
    }

    bool Available() const override { return !fBroken; }

    bool Grab(TQXHotKey* key, int shortCut) override
    {
        if (fBroken)
            return false;
        const KeySym sym = QtKeyToKeySym(VirtualKeyToQtKey(shortCut & 0xFF));
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(fDisplay, sym);
        if (code == 0) {
            AppendLog(QStringLiteral("热键 %1 在本键盘上没有对应的键").arg(ShortCutToText(shortCut)));
            return false;
        }
        unsigned mods = 0;
        if (shortCut & scShift)
            mods |= ShiftMask;
        if (shortCut & scCtrl)
            mods |= ControlMask;
        if (shortCut & scAlt)
            mods |= fAltMask;
        TErrorTrap trap(fDisplay);
        for (unsigned lock : LockVariants())
            XGrabKey(fDisplay, code, mods | lock, fRoot, False, GrabModeAsync, GrabModeAsync);
        const int error = trap.Finish();
        if (error != Success) {
            // Another client holds the combination: drop the variants we did get.
            Release(code, mods);
            if (error != BadAccess)
                AppendLog(QStringLiteral("热键 %1 无法登记（X 错误 %2）").arg(ShortCutToText(shortCut)).arg(error));
            return false;
        }
        fGrabs.insert(key, {code, mods});
        ReadQueuedEvents();
        return true;
    }

    void Ungrab(TQXHotKey* key) override
    {
        const auto it = fGrabs.find(key);
        if (it == fGrabs.end())
            return;
        const TGrab grab = *it;
        fGrabs.erase(it);
        if (!fBroken)
            Release(grab.code, grab.mods);
    }

private:
    struct TGrab {
        KeyCode code;
        unsigned mods;
    };

    static void ConnectionLost(Display*, void* self)
    {
        auto* grabber = static_cast<TX11HotKeys*>(self);
        grabber->fBroken = true;
        grabber->fNotifier->setEnabled(false);
        grabber->fGrabs.clear();
        AppendLog(QStringLiteral("与 X 显示的连接已断开，全局热键不再起作用"));
    }

    // Num Lock sits on whichever modifier the keyboard map puts it; Alt is
    // almost always Mod1, but the map says.
    void FindModifierMasks()
    {
        XModifierKeymap* map = XGetModifierMapping(fDisplay);
        if (!map)
            return;
        const KeyCode numLock = XKeysymToKeycode(fDisplay, XK_Num_Lock);
        const KeyCode altL = XKeysymToKeycode(fDisplay, XK_Alt_L);
        for (int mod = Mod1MapIndex; mod <= Mod5MapIndex; ++mod) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                const KeyCode code = map->modifiermap[mod * map->max_keypermod + k];
                if (code == 0)
                    continue;
                if (code == numLock)
                    fNumLockMask = 1u << mod;
                if (code == altL)
                    fAltMask = 1u << mod;
            }
        }
        XFreeModifiermap(map);
    }

    QList<unsigned> LockVariants() const
    {
        QList<unsigned> variants{0, LockMask};
        if (fNumLockMask)
            variants << fNumLockMask << (LockMask | fNumLockMask);
        return variants;
    }

    void Release(KeyCode code, unsigned mods)
    {
        TErrorTrap trap(fDisplay);
        for (unsigned lock : LockVariants())
            XUngrabKey(fDisplay, code, mods | lock, fRoot);
        trap.Finish();
        ReadQueuedEvents();
    }

    // XSync may have read events off the socket into Xlib's queue, where the
    // notifier would not see them.
    void ReadQueuedEvents()
    {
        if (!fBroken && XEventsQueued(fDisplay, QueuedAlready) > 0)
            QTimer::singleShot(0, fNotifier, [this] { ReadEvents(); });
    }

    void ReadEvents()
    {
        while (!fBroken && XPending(fDisplay) > 0) {
            XEvent event;
            XNextEvent(fDisplay, &event);
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
            } else if (event.type == KeyPress) {
                const unsigned mods = event.xkey.state & (ShiftMask | ControlMask | fAltMask | Mod4Mask);
                for (auto it = fGrabs.begin(); it != fGrabs.end(); ++it) {
                    if (it->code != event.xkey.keycode || it->mods != mods)
                        continue;
                    // Raised from the event loop, as a window message would be:
                    // the handler may free the key or this grabber.
                    QPointer<TQXHotKey> key(it.key());
                    QTimer::singleShot(0, key, [key] {
                        if (key)
                            key->Pressed();
                    });
                    break;
                }
            }
        }
    }

    Display* fDisplay;
    Window fRoot;
    QSocketNotifier* fNotifier = nullptr;
    bool fBroken = false;
    unsigned fNumLockMask = 0;
    unsigned fAltMask = Mod1Mask;
    QHash<TQXHotKey*, TGrab> fGrabs;
};

}  // namespace

std::unique_ptr<THotKeyGrabber> THotKeyGrabber::OpenX11(const QByteArray& display)
{
    Display* connection = XOpenDisplay(display.isEmpty() ? nullptr : display.constData());
    if (!connection)
        return nullptr;
    return std::make_unique<TX11HotKeys>(connection);
}

#else

std::unique_ptr<THotKeyGrabber> THotKeyGrabber::OpenX11(const QByteArray&)
{
    return nullptr;
}

#endif
