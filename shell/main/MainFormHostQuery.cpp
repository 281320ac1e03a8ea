// The server-host query of the login road: start it, store the host table it
// brings, and continue the login with the hosts it names.
#include "MainForm.h"

#include "engine/core/QuorvixClient.h"
#include "engine/settings/ClientSettings.h"
#include "platform/Logs.h"
#include "suite/links/GXDownLoadHosts.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"

#include <QLabel>
#include <QLineEdit>

void TMainForm::StartServerHostQuery(const QString& login)
{
    // Only the newest query goes on: an older one still running is dropped,
    // so its late reply cannot start a second login.
    delete fHostQuery;
    QString repairError;
    if (!RepairHostFile(HostConfigFile(), &repairError))
        AppendLog(repairError, fProgramFolder);
    const QString url = ReadIniString(HostConfigFile(), QStringLiteral("LoginHosts"), QStringLiteral("LonginHost"), QString());
    auto* query = new TGetServerHostExcuter(login, url, this);
    fHostQuery = query;
    connect(query, &TGetServerHostExcuter::ServerHostsReceived, this, [this, query](const QString& reply) {
        if (fHostQuery != query)
            return;
        fHostQuery = nullptr;
        query->deleteLater();
        ServerHostsReceived(reply);
    });
    connect(query, &TGetServerHostExcuter::ServerHostsFailed, this, [this, query](const QString& reason) {
        if (fHostQuery != query)
            return;
        fHostQuery = nullptr;
        query->deleteLater();
        AppendLog(reason, fProgramFolder);
        WMGetServerHostFailed();
    });
    lblGetServerHostState->show();
}

bool TMainForm::StoreServerHosts(const QString& reply, QString* error)
{
    // Everything is checked before the first write: a table that cannot be
    // used leaves the host files, LoginHost.xml and the engine as they were.
    THostTable table;
    if (!table.Parse(reply, error))
        return false;
    const QString loginHostFile = fProgramFolder + TClientSettings::LoginHostFileName;
    if (!CheckLoginHostFile(loginHostFile, error))
        return false;
    FFavoritesFlag = table.FavoritesFlag;
    if (!table.WriteHostFiles(GetParentFolder(fProgramFolder), error))
        return false;
    QuorvixClient->SetServerAddress(table.LoginHost);
    QuorvixClient->SetServerPort(table.Port);
    FWebCookieLoginHost = table.WebCookieLoginHost;
    return WriteLoginHostFile(loginHostFile, table.LoginHost, table.LoginPort, error);
}

void TMainForm::ServerHostsReceived(const QString& reply)
{
    try {
        QString error;
        if (!StoreServerHosts(reply, &error)) {
            AppendLog(QStringLiteral("host table refused: %1").arg(error), fProgramFolder);
            WMGetServerHostFailed();
            return;
        }
        lblGetServerHostState->hide();
        if (FLoginWithSavedPassword)
            QuorvixClient->LoginWithSavedPassword();
        else
            QuorvixClient->Login(edLoginName->text().trimmed(), edPassword->text(), FLoginState, FLeaveMessage,
                                 FSavePassword);
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("login after the host query failed: %1").arg(QString::fromUtf8(e.what())),
                  fProgramFolder);
        WMGetServerHostFailed();
    }
}

void TMainForm::WMGetServerHostFailed()
{
    lblGetServerHostState->hide();
    ShowLoginMessage(QStringLiteral("网络故障，请重新登录！"))->setObjectName(QStringLiteral("HostQueryFailedBox"));
}
