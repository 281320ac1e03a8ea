// qxdemologin: stores a demo account's login with its saved password and
// auto-login in an installed messenger's ClientConfig.XML, so that the local
// demo starts the messenger logged in. The password is enciphered with this
// machine's key, as the messenger itself stores it.
#include "engine/settings/ClientSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: qxdemologin <messenger folder> <login> <password>\n");
        return 2;
    }
    try {
        TClientSettings settings(QDir(args[1]).absolutePath());
        settings.LoadSettings();
        settings.LoginName = args[2];
        settings.Password = args[3];
        settings.SavePasswordRequested = true;
        settings.SaveLoginSettings();
        settings.SetAutoLogin(true);
        settings.SaveAutoLogin();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qxdemologin: %s\n", e.what());
        return 1;
    }
    return 0;
}
