// Hot keys on an X11 display: a passive grab of the key on the root window,
// once for each state of Caps Lock and Num Lock, and the key presses taken
// from Qt's xcb event stream.
#include "shell/config/QXHotKey.h"

#ifdef QX_HAVE_XCB_HOTKEYS

#include "shell/config/ShortCut.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

// The four modifier states each grab is repeated with: none, Caps Lock, Mod2 (Num Lock) and both.
// X matches a passive grab only on the exact modifier state, so without these a hot key would not
// fire while a lock is on.
const quint16 kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// The X keysym of a Qt key: letters and digits are their lower-case ASCII
// codes, the rest comes from a table.
KeySym QtKeyToKeySym(Qt::Key key)
{
    // Relies on the Qt and X ranges running in the same order, so Qt::Key_C maps to XK_a + 2,
    // which is XK_c; Shift is carried by the modifier mask, not by the keysym.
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
    // Asterisk and Plus map to the keypad keysyms, so the grab lands on the keypad key's keycode.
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
    // NoSymbol makes Grab refuse the shortcut.
    default: return NoSymbol;
    }
}

// One grabber serves every hot key. Grab records each key's keycode and modifiers in fGrabs, and
// the same object, installed as a native event filter, turns a matching key press into that key's
// Pressed call.
class TX11HotKeys : public THotKeyGrabber, public QAbstractNativeEventFilter {
public:
    TX11HotKeys(Display* display, xcb_connection_t* connection)
        : fDisplay(display), fConnection(connection),
          fRoot(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root)
    {
        qApp->installNativeEventFilter(this);
    }

    bool Available() const override { return true; }

    bool Grab(TQXHotKey* key, int shortCut) override
    {
        // The low byte is taken as the virtual key; scShift, scCtrl and scAlt are tested as flags
        // below.
        const Qt::Key qtKey = VirtualKeyToQtKey(shortCut & 0xFF);
        const KeySym sym = QtKeyToKeySym(qtKey);
        if (sym == NoSymbol)
            return false;
        // Keycode 0 means no key of the current keymap produces the keysym.
        const xcb_keycode_t code = xcb_keycode_t(XKeysymToKeycode(fDisplay, sym));
        if (code == 0)
            return false;
        quint16 mods = 0;
        if (shortCut & scShift)
            mods |= XCB_MOD_MASK_SHIFT;
        if (shortCut & scCtrl)
            mods |= XCB_MOD_MASK_CONTROL;
        if (shortCut & scAlt)
            mods |= XCB_MOD_MASK_1;
        for (quint16 lock : kLockVariants) {
            // A checked request waits for the server's reply, so a conflict is known before the
            // next lock variant is tried.
            xcb_generic_error_t* error = xcb_request_check(
                fConnection, xcb_grab_key_checked(fConnection, 1, fRoot, mods | lock, code, XCB_GRAB_MODE_ASYNC,
                                                  XCB_GRAB_MODE_ASYNC));
            if (error) {  // another client holds it
                free(error);
                // Ungrabs only the variants grabbed before the failing one, stopping at it, so a
                // failed Grab leaves no partial grab behind.
                for (quint16 done : kLockVariants) {
                    if (done == lock)
                        break;
                    xcb_ungrab_key(fConnection, code, fRoot, mods | done);
                }
                xcb_flush(fConnection);
                return false;
            }
        }
        fGrabs.insert(key, {code, mods});
        return true;
    }

    // A key that was never grabbed is ignored.
    void Ungrab(TQXHotKey* key) override
    {
        const auto it = fGrabs.find(key);
        if (it == fGrabs.end())
            return;
        for (quint16 lock : kLockVariants)
            xcb_ungrab_key(fConnection, it->code, fRoot, it->mods | lock);
        xcb_flush(fConnection);
        fGrabs.erase(it);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of response_type marks events sent by another client; masking it lets those
        // presses match too.
        if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
            return false;
        const auto* press = static_cast<const xcb_key_press_event_t*>(message);
        // Only Shift, Control, Mod1 and Mod4 are compared, so the lock states drop out: Ctrl with
        // Caps Lock on arrives as Control|Lock and is masked to Control. Grab never sets Mod4, so
        // a press with it held matches no grab.
        const quint16 mods =
            press->state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
        for (auto it = fGrabs.begin(); it != fGrabs.end(); ++it) {
            if (it->code == press->detail && it->mods == mods) {
                // Raised after the event is done with, as a window message would be.
                QPointer<TQXHotKey> key(it.key());
                QTimer::singleShot(0, key, [key] {
                    if (key)
                        key->Pressed();
                });
                // Returning true keeps Qt from delivering the grabbed press anywhere else.
                return true;
            }
        }
        return false;
    }

private:
    struct TGrab {
        xcb_keycode_t code;
        quint16 mods;
    };
    Display* fDisplay;
    xcb_connection_t* fConnection;
    xcb_window_t fRoot;
    QHash<TQXHotKey*, TGrab> fGrabs;
};

}  // namespace

THotKeyGrabber* CreateX11HotKeyGrabber()
{
    // Without an application or an X11 native interface there is no grabber.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display() || !x11->connection())
        return nullptr;
    return new TX11HotKeys(x11->display(), x11->connection());
}

#else

// Built without xcb support there is never a grabber.
THotKeyGrabber* CreateX11HotKeyGrabber()
{
    return nullptr;
}

#endif
