/*
 * Builds what the direct and offline file missions of a chat window show alike. The peer's name
 * comes from the engine's user list when an engine exists. The offer block is filled from the
 * window and the mission, then appended to the window's display as HTML.
 */
#include "chat/talking/MissionBlocks.h"

#include "chat/display/ChatDisplay.h"
#include "chat/talking/TalkingForm.h"
#include "chat/transfer/FileTypeIcon.h"
#include "chat/transfer/TransferBlock.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "engine/settings/ClientSettings.h"

#include <QFileInfo>

namespace MissionBlocks {

QString PeerName(const TTalkingForm& window)
{
    const QString login = window.PeerLogin();
    if (TQuorvixClient* c = window.Host()->Client())
        if (const auto u = c->FindUser(login)) {
            const QString name = u->GetShowName();
            // A user whose show name is empty falls back to the record's own LoginName, not to the
            // login string the window holds.
            return name.isEmpty() ? u->LoginName : name;
        }
    return login;
}

void AppendRequestBlock(TTalkingForm& window, const QString& key, bool incoming, QString& iconFile,
                        const QString& fileName, int64_t size, const QString& actionLinks)
{
    TransferBlock::TBlock b;
    b.ProgramFolder = window.Display()->ProgramFolder();
    b.Key = key;
    b.Incoming = incoming;
    b.PeerName = PeerName(window);
    // With no engine, the icon path stays as given, even when it names no file.
    if (iconFile.isEmpty() || !QFileInfo(iconFile).isFile())
        if (TQuorvixClient* c = window.Host()->Client())
            iconFile = FileTypeIcon::IconFile(c->Settings().Folders().GetFileExtImagesFolder(), fileName);
    b.IconFile = iconFile;
    b.FileName = fileName;
    b.Size = size;
    b.ActionLinks = actionLinks;
    window.Display()->Append(TransferBlock::RequestBlockHtml(b));
}

}  // namespace MissionBlocks
