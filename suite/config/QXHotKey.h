#pragma once
// One system-wide hot key: raises OnHotKey when the user presses its shortcut,
// whatever program is in front. Keys are grabbed on the X11 display of
// $DISPLAY over a connection of our own, whatever Qt draws on; without a
// reachable X server hot keys are unavailable and nothing registers.
#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

class TQXHotKey;

// The desktop's hot-key service, one per process.
class THotKeyGrabber {
public:
    virtual ~THotKeyGrabber() = default;
    virtual bool Available() const = 0;
    // False when the desktop refuses the shortcut (another program holds it).
    virtual bool Grab(TQXHotKey* key, int shortCut) = 0;
    virtual void Ungrab(TQXHotKey* key) = 0;

    // The grabber of this desktop: X11 key grabs on an X11 display, otherwise
    // one that has no hot keys.
    static THotKeyGrabber& Instance();
    // Key grabs on the X display named (":3"; empty: $DISPLAY) over a
    // connection of its own, its events read on the calling thread's loop;
    // null when the display cannot be opened or X11 was not built in.
    static std::unique_ptr<THotKeyGrabber> OpenX11(const QByteArray& display = {});
    // Tests put their own in; nullptr goes back to the desktop's.
    static void SetInstance(THotKeyGrabber* grabber);
};

class TQXHotKey : public QObject {
public:
    explicit TQXHotKey(QObject* owner = nullptr);
    ~TQXHotKey() override;

    bool Enabled() const { return fEnabled; }
    // True registers, false unregisters.
    void SetEnabled(bool value);
    int Key() const { return fKey; }
    // A new shortcut code re-registers when enabled; the same one does nothing.
    void SetKey(int value);
    bool Registered() const { return fRegistered; }

    std::function<void(TQXHotKey* sender)> OnHotKey;

    void RegisterKey();
    void UnregisterKey();
    // Called by the grabber when the shortcut is pressed.
    void Pressed();

    // Whether this desktop has global hot keys; the first "no" is logged once,
    // so the caller can leave out conflict messages that would only repeat it.
    static bool Available();

private:
    bool fEnabled = true;
    int fKey = 0;
    bool fRegistered = false;
};
