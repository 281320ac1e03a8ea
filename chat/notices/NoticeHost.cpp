/*
 * Provides the default host services: opening the browser, the screen work area and the child skin
 * name.
 */
#include "chat/notices/NoticeHost.h"

#include "suite/links/GXProcessMessages.h"

#include <QGuiApplication>
#include <QScreen>

void INoticeHost::OpenInBrowser(const QString& url)
{
    OpenAddressInBrowser(GetAppFolder(), url);
}

QRect INoticeHost::WorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1024x768 area is assumed.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QString ChildSkinName(const QString& mainSkinName)
{
    QString s = mainSkinName;
    return s.remove(QStringLiteral("MainForm"));
}
