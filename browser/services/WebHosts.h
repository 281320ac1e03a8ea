#pragma once
// The addresses of the service's web pages and web services, read from the
// installation's HostConfig, the per-login UserHostConfig and the messenger's
// OtherIMProtocl.ini. Nothing is hard-coded but the defaults.
#include <QString>

struct TWebHosts {
    // [OnlineCommentHost], from HostConfig and after each login from UserHostConfig.
    QString OnlineAdHost = QStringLiteral("about:blank");
    QString OnlineViewBaseHost, OnlineAddBaseHost;
    QString CommentAdHost = QStringLiteral("about:blank");
    QString CommentViewBaseHost, CommentAddBaseHost, WebCommentHost, WebNoteHost, WebIntroduceHost, SuportHost,
        UnSuportHost;
    // [LoginHosts], from HostConfig only.
    QString RegisterHost, ModifyInforHost, GetPSWHost;
    // [IMs] of GXQM/OtherIMProtocl.ini.
    QString QQLinkTemplate, MSNLinkTemplate, AliWLinkTemplate;

    // folder: the installation root with a trailing "/".
    void LoadHostConfig(const QString& folder);
    void LoadUserHostConfig(const QString& folder);
    void LoadOtherIMProtocols(const QString& folder);
};

// The product's home page ([WebHost] QXWEB of HostConfig); empty when the
// installation names none (no address is made up).
QString ProductWebAddress(const QString& folder);
