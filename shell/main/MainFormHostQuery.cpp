// The server-host query of the login road: start it, store the host table it
// brings, and continue the login with the hosts it names.
#include "MainForm.h"

#include "engine/core/QuorvixClient.h"
#include "engine/settings/ClientSettings.h"
#include "platform/AtomicFile.h"
#include "platform/Logs.h"
#include "suite/links/GXDownLoadHosts.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"

#include <QDir>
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

bool TMainForm::StoreServerHosts(const QString& reply, QString* error, bool* unsaved)
{
    if (unsaved)
        *unsaved = false;
    // Everything is checked before the first write: a table that cannot be
    // used leaves the host files, LoginHost.xml and the engine as they were.
    THostTable table;
    if (!table.Parse(reply, error))
        return false;
    const QString loginHostFile = fProgramFolder + TClientSettings::LoginHostFileName;
    if (!CheckLoginHostFile(loginHostFile, error))
        return false;
    FFavoritesFlag = table.FavoritesFlag;
    if (!table.WriteHostFiles(GetParentFolder(fProgramFolder), error)) {
        if (unsaved)
            *unsaved = true;
        return false;
    }
    QuorvixClient->SetServerAddress(table.LoginHost);
    QuorvixClient->SetServerPort(table.Port);
    FWebCookieLoginHost = table.WebCookieLoginHost;
    if (WriteLoginHostFile(loginHostFile, table.LoginHost, table.LoginPort, error))
        return true;
    if (unsaved)
        *unsaved = true;
    return false;
}

void TMainForm::ServerHostsReceived(const QString& reply)
{
    try {
        QString error;
        bool unsaved = false;
        if (!StoreServerHosts(reply, &error, &unsaved)) {
            AppendLog(QStringLiteral("host table refused: %1").arg(error), fProgramFolder);
            if (!unsaved) {
                WMGetServerHostFailed();
                return;
            }
            // The network answered: the user's own disk or folder is the cause.
            lblGetServerHostState->hide();
            const QString root = GetParentFolder(fProgramFolder);
            ShowLoginMessage(NoSpaceLeftAt(root)
                                 ? QStringLiteral("磁盘空间不足，无法保存服务器列表（HostConfig），请清理磁盘后重新登录！")
                                 : QStringLiteral("无法保存服务器列表（%1），请检查安装目录是否可写，然后重新登录！")
                                       .arg(QDir::toNativeSeparators(root)))
                ->setObjectName(QStringLiteral("HostTableUnsavedBox"));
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
