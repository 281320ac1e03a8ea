/*
 * Writes the user's custom groups and the ShowGroup flag into the user's GroupConfig.XML, creating
 * the file through EnsureUserFile when needed. SaveGroupConfig filters the members first and
 * remembers the last list it wrote, so repeated calls with the same result skip the disk.
 */
#include "shell/config/GroupConfig.h"

#include <QFile>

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
    QList<TCustomGroup> kept;
    kept.reserve(groups.size());
    for (const TCustomGroup& g : groups) {
        TCustomGroup k{g.Name, {}};
        k.Members.reserve(g.Members.size());
        // A group whose members are all filtered out is still written, with no GroupMember
        // children.
        for (const QString& login : g.Members)
            if (isFriend(login) && (enterpriseMode || login.compare(ownLogin, Qt::CaseInsensitive) != 0))
                k.Members << login;
        kept << std::move(k);
    }
    // Every friend list and page rebuild asks for a save; most change nothing.
    const QString fileName = fFolders.UserFile(FileName);
    // The remembered list counts only for the same file and only while that file still exists, so
    // a switched user folder or a deleted file forces a write.
    if (fileName == fSavedFile && kept == fSaved && QFile::exists(fileName))
        return;
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    QDomElement list = file.Root().Existing(QStringLiteral("Groups"));
    // Empties the Groups element so that the rewrite holds only the kept groups.
    while (list.hasChildNodes())
        list.removeChild(list.firstChild());
    QDomDocument& doc = file.Doc();
    for (int i = 0; i < kept.size(); ++i) {
        QDomElement group = doc.createElement(QStringLiteral("Group"));
        group.setAttribute(QStringLiteral("Name"), kept[i].Name);
        group.setAttribute(QStringLiteral("Position"), i);
        for (const QString& login : kept[i].Members) {
            QDomElement member = doc.createElement(QStringLiteral("GroupMember"));
            member.appendChild(doc.createTextNode(login));
            group.appendChild(member);
        }
        list.appendChild(group);
    }
    fSavedFile.clear();  // a failed write leaves nothing remembered
    file.Save();
    fSavedFile = fileName;
    fSaved = std::move(kept);
}
