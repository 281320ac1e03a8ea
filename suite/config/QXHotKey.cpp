#include "suite/config/QXHotKey.h"

#include "platform/Logs.h"


namespace {

class TNoHotKeys : public THotKeyGrabber {
public:
    bool Available() const override { return false; }
    bool Grab(TQXHotKey*, int) override { return false; }
    void Ungrab(TQXHotKey*) override {}
};

THotKeyGrabber* gInjected = nullptr;

THotKeyGrabber& Desktop()
{
    // Lives for the whole run: keys are let go when the connection closes at exit.
    static THotKeyGrabber* grabber = [] {
        std::unique_ptr<THotKeyGrabber> x11 = THotKeyGrabber::OpenX11();
        return x11 ? x11.release() : static_cast<THotKeyGrabber*>(new TNoHotKeys);
    }();
    return *grabber;
}

}  // namespace

THotKeyGrabber& THotKeyGrabber::Instance()
{
    return gInjected ? *gInjected : Desktop();
}

void THotKeyGrabber::SetInstance(THotKeyGrabber* grabber)
{
    gInjected = grabber;
}

TQXHotKey::TQXHotKey(QObject* owner) : QObject(owner) {}

TQXHotKey::~TQXHotKey()
{
    UnregisterKey();
}

void TQXHotKey::SetEnabled(bool value)
{
    fEnabled = value;
    if (value)
        RegisterKey();
    else
        UnregisterKey();
}

void TQXHotKey::SetKey(int value)
{
    if (value == fKey)
        return;
    fKey = value;
    // The old code is released before the new one is grabbed.
    UnregisterKey();
    if (fEnabled)
        RegisterKey();
}

void TQXHotKey::RegisterKey()
{
    if (fRegistered || fKey == 0)
        return;
    fRegistered = THotKeyGrabber::Instance().Grab(this, fKey);
}

void TQXHotKey::UnregisterKey()
{
    if (!fRegistered)
        return;
    THotKeyGrabber::Instance().Ungrab(this);
    fRegistered = false;
}

void TQXHotKey::Pressed()
{
    if (OnHotKey)
        OnHotKey(this);
}

bool TQXHotKey::Available()
{
    if (THotKeyGrabber::Instance().Available())
        return true;
    // Static, so one message serves every key in the process.
    static bool logged = false;
    if (!logged) {
        logged = true;
        AppendLog(QStringLiteral("无法连接 X 显示（DISPLAY=%1），没有全局热键：提取消息和截屏热键不起作用")
                      .arg(QString::fromLocal8Bit(qgetenv("DISPLAY"))));
    }
    return false;
}
