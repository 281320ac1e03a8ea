#include "chat/talking/TalkingHost.h"

#include "suite/links/GXProcessMessages.h"

#include <QApplication>

void ITalkingHost::OpenInBrowser(const QString& url)
{
    OpenAddressInBrowser(GetAppFolder(), url);
}

void ITalkingHost::FlashWindow(QWidget* window)
{
    QApplication::alert(window);
}
