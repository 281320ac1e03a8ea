// The end of the desktop session, suspend and device changes.
#include "MainForm.h"

#include "CookieBrowser.h"
#include "engine/core/QuorvixClient.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QSessionManager>

void TMainForm::WatchSession()
{
    // The session manager asks before the desktop session ends: log out, then go.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { QueryEndSession(); });
    // logind announces a suspend on the system bus; without one there is nothing to watch.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected())
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                    SLOT(PrepareForSleep(bool)));
}

void TMainForm::StartAfterShown()
{
    // The device watch is the mark of a start already done.
    if (findChild<QMediaDevices*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    // The media devices and the web engine take long to start and the login
    // panel needs neither: they start while the user types, so that the
    // pages after the login come quickly.
    auto* devices = new QMediaDevices(this);
    connect(devices, &QMediaDevices::audioInputsChanged, this, &TMainForm::DeviceChange);
    connect(devices, &QMediaDevices::videoInputsChanged, this, &TMainForm::DeviceChange);
    TCookieBrowser::Profile();
}

void TMainForm::PrepareForSleep(bool start)
{
    if (start)
        PowerSuspend();  // nothing on resume
}

void TMainForm::QueryEndSession()
{
    QuitForUpdate();  // logs out while connected, then ends the program
}

void TMainForm::PowerSuspend()
{
    if (QuorvixClient->LoggedIn() && QuorvixClient->Connected())
        QuorvixClient->Logout();
}

void TMainForm::DeviceChange()
{
    QuorvixClient->DetectAVDevices();
}
