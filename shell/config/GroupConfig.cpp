#include "shell/config/GroupConfig.h"

const QString TGroupConfig::FileName = QStringLiteral("GroupConfig.XML");

void TGroupConfig::SaveShowGroup()
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    file.Root().UpdateBool(QStringLiteral("ShowGroup"), ShowGroup);
    file.Save();
}

void TGroupConfig::SaveGroupConfig(const QList<TCustomGroup>& groups,
                                   const std::function<bool(const QString&)>& isFriend, const QString& ownLogin,
                                   bool enterpriseMode)
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    QDomElement list = file.Root().Existing(QStringLiteral("Groups"));
    while (list.hasChildNodes())
        list.removeChild(list.firstChild());
    QDomDocument& doc = file.Doc();
    for (int i = 0; i < groups.size(); ++i) {
        QDomElement group = doc.createElement(QStringLiteral("Group"));
        group.setAttribute(QStringLiteral("Name"), groups[i].Name);
        group.setAttribute(QStringLiteral("Position"), i);
        for (const QString& login : groups[i].Members) {
            if (!isFriend(login))
                continue;
            if (!enterpriseMode && login.compare(ownLogin, Qt::CaseInsensitive) == 0)
                continue;
            QDomElement member = doc.createElement(QStringLiteral("GroupMember"));
            member.appendChild(doc.createTextNode(login));
            group.appendChild(member);
        }
        list.appendChild(group);
    }
    file.Save();
}
