/*
 * Fills TWebHosts from the installation's ini files. HostConfig gives the comment hosts and the
 * login hosts, UserHostConfig gives the comment hosts again, and GXQM/OtherIMProtocl.ini gives the
 * IM link templates. Each host file that exists is repaired before it is read. Both loaders call
 * LoadCommentHosts, so whichever runs last decides every [OnlineCommentHost] value, and keys
 * missing from that file fall back to their defaults.
 */
#include "WebHosts.h"

#include "platform/Logs.h"
#include "suite/links/GXDownLoadHosts.h"
#include "suite/links/GXUtils.h"

#include <QFileInfo>

namespace {

// A damaged host file is set aside and replaced by the installed one, as the
// messenger does before its host query. A missing one leaves the defaults:
// there is nothing to set aside, and the browser makes no host query at start.
void RepairIfPresent(const QString& folder, const QString& file)
{
    // A dangling symlink does not pass exists() but does pass isSymLink(), so it still counts as
    // present and is repaired.
    const QFileInfo info(file);
    QString why;
    // Only a failed repair is logged, with its reason, under the installation folder.
    if ((info.exists() || info.isSymLink()) && !RepairHostFile(file, &why))
        AppendLog(why, folder);
}

void LoadCommentHosts(TWebHosts& h, const QString& file)
{
    const QString section = QStringLiteral("OnlineCommentHost");
    const QString blank = QStringLiteral("about:blank");
    // The two ad hosts fall back to about:blank, as the struct's defaults do. The other hosts fall
    // back to empty.
    h.OnlineAdHost = ReadIniString(file, section, QStringLiteral("OnlineAdHost"), blank);
    h.OnlineViewBaseHost = ReadIniString(file, section, QStringLiteral("OnlineViewBaseHost"), QString());
    h.OnlineAddBaseHost = ReadIniString(file, section, QStringLiteral("OnlineAddBaseHost"), QString());
    h.CommentAdHost = ReadIniString(file, section, QStringLiteral("CommentAdHost"), blank);
    h.CommentViewBaseHost = ReadIniString(file, section, QStringLiteral("CommentViewBaseHost"), QString());
    h.CommentAddBaseHost = ReadIniString(file, section, QStringLiteral("CommentAddBaseHost"), QString());
    h.WebCommentHost = ReadIniString(file, section, QStringLiteral("WebCommentHost"), QString());
    h.WebNoteHost = ReadIniString(file, section, QStringLiteral("WebNoteHost"), QString());
    h.WebIntroduceHost = ReadIniString(file, section, QStringLiteral("WebIntroduceHost"), QString());
    h.SuportHost = ReadIniString(file, section, QStringLiteral("SuportHost"), QString());
    h.UnSuportHost = ReadIniString(file, section, QStringLiteral("UnSuportHost"), QString());
}

}  // namespace

void TWebHosts::LoadHostConfig(const QString& folder)
{
    const QString file = folder + QStringLiteral("HostConfig");
    // The repair runs before any read, so the values below come from the repaired file.
    RepairIfPresent(folder, file);
    LoadCommentHosts(*this, file);
    const QString section = QStringLiteral("LoginHosts");
    RegisterHost = ReadIniString(file, section, QStringLiteral("RegisterHost"), QString());
    ModifyInforHost = ReadIniString(file, section, QStringLiteral("ModifyInforHost"), QString());
    GetPSWHost = ReadIniString(file, section, QStringLiteral("GetPSWHost"), QString());
}

void TWebHosts::LoadUserHostConfig(const QString& folder)
{
    const QString file = folder + QStringLiteral("UserHostConfig");
    RepairIfPresent(folder, file);
    // Only the comment hosts are replaced here. The login hosts and IM templates keep their
    // values.
    LoadCommentHosts(*this, file);
}

void TWebHosts::LoadOtherIMProtocols(const QString& folder)
{
    // This file is not repaired. A missing file or key sets the template to empty.
    const QString file = folder + QStringLiteral("GXQM/OtherIMProtocl.ini");
    QQLinkTemplate = ReadIniString(file, QStringLiteral("IMs"), QStringLiteral("QQ"), QString());
    MSNLinkTemplate = ReadIniString(file, QStringLiteral("IMs"), QStringLiteral("MSN"), QString());
    AliWLinkTemplate = ReadIniString(file, QStringLiteral("IMs"), QStringLiteral("AliW"), QString());
}

QString ProductWebAddress(const QString& folder)
{
    // The file is read as it stands, with no repair.
    return ReadIniString(folder + QStringLiteral("HostConfig"), QStringLiteral("WebHost"), QStringLiteral("QXWEB"),
                         QString());
}
