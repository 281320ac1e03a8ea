// The session hand-over to the browser and the cookie sign-on of the web
// pages: what the messenger tells the browser about the login, and the
// browser's codes that concern the login.
#include "MainForm.h"

#include "CookieBrowser.h"
#include "engine/core/QuorvixClient.h"
#include "engine/crypto/AesCipher.h"
#include "engine/model/QuorvixUser.h"
#include "suite/links/GXDownLoadHosts.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/WebParams.h"

namespace {

// The key the browser reads the other-IM account list with.
const QString kOtherIMKey = QStringLiteral("QZRQWZRQZRZNHW2508836459720584390-8264719305");

QString HeadImageFileName(const TQuorvixUser& me)
{
    switch (me.HeadImageFileType) {
    case 0:
    case 255:
        return me.HeadImageHashValue + QStringLiteral(".JPG");
    case 1:
        return me.HeadImageHashValue + QStringLiteral(".GIF");
    case 2:
        return me.HeadImageHashValue + QStringLiteral(".BMP");
    default:
        return QString();
    }
}

}  // namespace

void TMainForm::SendLoginToBrowser()
{
    const TWindowHandle browser = FindBrowserWindow();
    SendCopyData(browser, CopyDataUserId, QuorvixClient->LoginName());
    SendCopyData(browser, CopyDataPassword, QuorvixClient->Password());
}

void TMainForm::SendFavoritesFlagToBrowser()
{
    SendCopyData(FindBrowserWindow(), CopyDataFavoritesFlag, QString::number(FFavoritesFlag));
}

void TMainForm::SendDisplayNameToBrowser()
{
    if (const auto me = QuorvixClient->LoginedUser())
        SendCopyData(FindBrowserWindow(), CopyDataDisplayName, me->GetShowName());
}

void TMainForm::SendHeadImageToBrowser()
{
    if (const auto me = QuorvixClient->LoginedUser())
        SendCopyData(FindBrowserWindow(), CopyDataHeadImage, HeadImageFileName(*me));
}

void TMainForm::SendOtherIMAccountsToBrowser()
{
    const auto me = QuorvixClient->LoginedUser();
    if (!me)
        return;
    QString list = QStringLiteral("##");
    if (me->Calling == QLatin1String("1")) {
        QStringList parts;
        for (const QString& account : {me->Branch, me->Company, me->Duty})
            parts << (account.isEmpty() ? QString() : AESEncryptStr(EncodeBase64(account), kOtherIMKey));
        list = parts.join(QLatin1Char('#'));
    }
    SendCopyData(FindBrowserWindow(), CopyDataOtherIMAccounts, list);
}

void TMainForm::ResetBrowserHandOver()
{
    FFavoritesState = 0;
    FSessionFromBrowser = false;
}

void TMainForm::RequestWebCookie(bool signIn)
{
    // The old control goes first, which also ends a load still running in it.
    fCookieBrowser.reset();
    if (FWebCookieLoginHost.isEmpty())
        return;  // no host table stored yet: nothing to sign in or out of
    fCookieBrowser = std::make_shared<TCookieBrowser>();
    auto navigate = [browser = fCookieBrowser.get()](const QUrl& url) { browser->Navigate(url); };
    if (signIn)
        TRequireGetCookieExcuter(QuorvixClient->LoginName(), navigate, FWebCookieLoginHost, QuorvixClient->Password())
            .Request();
    else
        TRequireEraserCookieExcuter(QuorvixClient->LoginName(), navigate, FWebCookieLoginHost, QString()).Request();
}
