// Messages from the other programs of the suite, and what the window tells
// the browser when it shows.
#include "MainForm.h"
#include "MainFormEvents.h"

#include "engine/core/QuorvixClient.h"
#include "engine/settings/ClientSettings.h"
#include "suite/links/GXProcessMessages.h"

#include "platform/Logs.h"

#include <QCoreApplication>
#include <QLineEdit>

// Dispatches one copy-data message by its code, with text as the payload. Any code not listed
// reaches the default and is ignored.
void TMainForm::WMCopyData(int code, const QString& text)
{
    switch (code) {
    case CopyDataShowMainForm:
        actOpenMainFormExecute();
        break;
    case CopyDataChatWith:
        ChatWithFromBrowser(text);
        break;
    case CopyDataAddFriend:
        AddFriendFromBrowser(text);
        break;
    case CopyDataQuitForUpdate:
        QuitForUpdate();
        break;
    case CopyDataQueryUIColor:
        // Replies with the main colour as a decimal string. FormShow sends the same message when
        // the window appears.
        SendCopyData(FindBrowserWindow(), CopyDataUIColor, QString::number(UIMainColor));
        break;
    case WM_QUERYIMLOGIN: {
        // The text names the asking window; our "handle" is the process id.
        const QString login = QuorvixClient->LoginName();
        // No reply goes out without a login or without a window to answer. The reply is the
        // process id and the login name joined by a newline, for example "1234\nname".
        if (!login.isEmpty() && !text.isEmpty())
            SendCopyData(text, WM_QUERYIMLOGIN,
                         QString::number(QCoreApplication::applicationPid()) + QLatin1Char('\n') + login);
        break;
    }
    case CopyDataQuerySession:
        // A query that arrives before login gets no answer at all.
        if (!IsLoggedIn())
            break;
        SendLoginToBrowser();
        SendDisplayNameToBrowser();
        SendHeadImageToBrowser();
        SendOtherIMAccountsToBrowser();
        // The flag is sent only when it is nonzero and the state is not 1. State 1 is what a
        // credentials login below records. In either other case the browser is told instead that
        // favourites are ready.
        if (FFavoritesFlag != 0 && FFavoritesState != 1)
            SendFavoritesFlagToBrowser();
        else
            SendCopyData(FindBrowserWindow(), CopyDataFavoritesReady, QString());
        break;
    case CopyDataFavoritesState: {
        bool ok = false;
        // Text that is not a number leaves FFavoritesState unchanged; " 2 " is trimmed and stored
        // as 2.
        const int state = text.trimmed().toInt(&ok);
        if (ok)
            FFavoritesState = state;
        break;
    }
    case CopyDataLoginAs:
        edLoginName->setText(text);
        actOpenMainFormExecute();
        break;
    case CopyDataCredentials: {
        // The browser's login: no host query; the engine refuses while busy.
        const QString userId = ExtractAfterKey(QStringLiteral("userid="), text);
        const QString password = ExtractAfterKey(QStringLiteral("psw="), text);
        try {
            // Login is tried only when both fields are present, but state 1 and
            // FSessionFromBrowser are set even when one field is empty. They are skipped only if
            // Login throws.
            if (!userId.isEmpty() && !password.isEmpty())
                QuorvixClient->Login(userId, password, FLoginState, FLeaveMessage, FSavePassword);
            FFavoritesState = 1;
            FSessionFromBrowser = true;
        } catch (const std::exception& e) {
            AppendLog(QStringLiteral("login with the browser's credentials refused: %1").arg(QString::fromUtf8(e.what())),
                      fProgramFolder);
        }
        break;
    }
    case CopyDataCommentNotice:
        fEvents->CommentShare(text);
        break;
    case CopyDataRecommendPage:
        fEvents->IntroduceToFriend(text);
        break;
    default:
        break;  // codes this window does not handle are ignored
    }
}

void TMainForm::FormShow()
{
    const TWindowHandle browser = FindBrowserWindow();
    // With no browser window found, neither the colour nor the credentials request is sent.
    if (browser.isEmpty())
        return;
    SendCopyData(browser, CopyDataUIColor, QString::number(UIMainColor));
    // Credentials are asked for unless the engine logs in by itself with a saved password.
    if (!QuorvixClient->AutoLogin() || !QuorvixClient->Settings().PasswordSaved)
        SendCopyData(browser, CopyDataAskCredentials, QString());
}
