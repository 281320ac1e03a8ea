// Messages from the other programs of the suite, and what the window tells
// the browser when it shows.
#include "MainForm.h"

#include "engine/core/QuorvixClient.h"
#include "engine/settings/ClientSettings.h"
#include "shell/links/GXProcessMessages.h"

#include <QCoreApplication>

void TMainForm::WMCopyData(int code, const QString& text)
{
    switch (code) {
    case CopyDataShowMainForm:
        actOpenMainFormExecute();
        break;
    case CopyDataQuitForUpdate:
        QuitForUpdate();
        break;
    case CopyDataQueryUIColor:
        SendCopyData(FindBrowserWindow(), CopyDataUIColor, QString::number(UIMainColor));
        break;
    case WM_QUERYIMLOGIN: {
        // The text names the asking window; our "handle" is the process id.
        const QString login = QuorvixClient->LoginName();
        if (!login.isEmpty() && !text.isEmpty())
            SendCopyData(text, WM_QUERYIMLOGIN,
                         QString::number(QCoreApplication::applicationPid()) + QLatin1Char('\n') + login);
        break;
    }
    default:
        break;  // codes this window does not handle are ignored
    }
}

void TMainForm::FormShow()
{
    const TWindowHandle browser = FindBrowserWindow();
    if (browser.isEmpty())
        return;
    SendCopyData(browser, CopyDataUIColor, QString::number(UIMainColor));
    if (!QuorvixClient->AutoLogin() || !QuorvixClient->Settings().PasswordSaved)
        SendCopyData(browser, CopyDataAskCredentials, QString());
}
