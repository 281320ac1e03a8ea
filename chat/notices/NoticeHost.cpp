#include "chat/notices/NoticeHost.h"

#include "shell/links/GXProcessMessages.h"

#include <QGuiApplication>
#include <QScreen>

void INoticeHost::OpenInBrowser(const QString& url)
{
    const TWindowHandle browser = FindBrowserWindow();
    if (!browser.isEmpty())
        SendCopyData(browser, CopyDataOpenUrlFront, url);
    else
        RunBrowserWithParams(url);
}

QRect INoticeHost::WorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QString ChildSkinName(const QString& mainSkinName)
{
    QString s = mainSkinName;
    return s.remove(QStringLiteral("MainForm"));
}
