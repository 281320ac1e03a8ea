/*
 * Tracks chat-display placeholders for pictures not yet on disk, in one process-wide list.
 * MakePictureLookup gives the HTML builder a file finder and a Missing handler. The handler emits
 * a progress image with a unique id and registers it through AddWaitingFace, asking for the
 * picture only for the first placeholder of a code and owner. When a file arrives, PictureReceived
 * checks its content hash against its name, and FaceImageDownloaded points every matching
 * placeholder at it and drops them. ForgetWaitingFaces drops the placeholders of a closing
 * display.
 */
#include "chat/transfer/Pictures.h"

#include "chat/display/ChatDisplay.h"
#include "chat/transfer/TransferBlock.h"
#include "chat/transfer/TransferRules.h"
#include "engine/crypto/Md5.h"
#include "platform/TickCount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace {

struct TWaitingFace {
    // A QPointer turns null when the display is destroyed; FaceImageDownloaded and
    // ForgetWaitingFaces both test this.
    QPointer<TChatDisplay> Browser;
    QString FaceName;
    QString ElementId;
    const void* Owner = nullptr;
};

std::vector<TWaitingFace>& WaitingFaceList()
{
    static std::vector<TWaitingFace> list;
    return list;
}

}  // namespace

QString FindFaceFileIn(const QString& folder, const QString& code)
{
    // The code reaches a file pattern: only a real code may.
    if (!TransferRules::IsPictureCode(code) || folder.isEmpty())
        return {};
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // Matches any extension of the code, sorted by name. The first name with a picture extension
    // wins, so "<code>.txt" is skipped in favour of "<code>.gif".
    const QStringList found = QDir(dir).entryList({code + QStringLiteral(".*")}, QDir::Files, QDir::Name);
    for (const QString& name : found)
        if (TransferRules::IsPictureFileName(name))
            return dir + name;
    return {};
}

bool AddWaitingFace(TChatDisplay* display, const QString& code, const QString& elementId, const void* owner)
{
    // Checked before the push, so the new entry does not count itself.
    const bool first = !IsWaitingFor(code, owner);
    WaitingFaceList().push_back({display, code, elementId, owner});
    return first;
}

bool IsWaitingFor(const QString& code, const void* owner)
{
    for (const TWaitingFace& w : WaitingFaceList())
        if (w.FaceName.compare(code, Qt::CaseInsensitive) == 0 && (!owner || w.Owner == owner))
            return true;
    return false;
}

void ForgetWaitingFaces(TChatDisplay* display)
{
    auto& list = WaitingFaceList();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [display](const TWaitingFace& w) { return !w.Browser || w.Browser == display; }),
               list.end());
}

void FaceImageDownloaded(const QString& fileName)
{
    const QString upper = fileName.toUpper();
    auto& list = WaitingFaceList();
    // Walks backwards. erase returns the element after the removed one, which was already visited,
    // so the next decrement reaches an unvisited one.
    for (auto it = list.end(); it != list.begin();) {
        --it;
        // A substring match, made case-insensitive through toUpper: the code only needs to appear
        // somewhere in the file name.
        if (!upper.contains(it->FaceName.toUpper()))
            continue;
        if (it->Browser)
            it->Browser->Evaluate(TransferBlock::ReplacePictureScript(it->ElementId, fileName), [](const QVariant&) {});
        // The entry is removed even when its display is gone.
        it = list.erase(it);
    }
}

void PictureReceived(const QString& fileName)
{
    const QString code = QFileInfo(fileName).completeBaseName();
    // completeBaseName drops only the last suffix. A file whose name is not the MD5 of its own
    // bytes is deleted, and no placeholder changes.
    if (!TransferRules::IsPictureCode(code) || Md5HexOfFile(fileName).compare(code, Qt::CaseInsensitive) != 0) {
        QFile::remove(fileName);
        return;
    }
    FaceImageDownloaded(fileName);
}

ChatHtml::TPictureLookup MakePictureLookup(TChatDisplay* display, const QString& facesFolder, const void* owner,
                                           const std::function<void(const QString& code)>& ask)
{
    ChatHtml::TPictureLookup lookup;
    lookup.FindFile = [facesFolder](const QString& code) { return FindFaceFileIn(facesFolder, code); };
    lookup.Missing = [display, owner, ask](const QString& code, int position) {
        // Shared by every lookup. Together with the tick count and position, it keeps ids distinct
        // even within one tick.
        static int counter = 0;
        const QString id = code + QString::number(TickCount()) + QString::number(++counter) + QString::number(position);
        // The first placeholder of a code asks for the picture; the others wait with it.
        if (AddWaitingFace(display, code, id, owner) && ask)
            ask(code);
        return QStringLiteral("<img %1 ID = \"%2\" src=\"%3\" align=\"absBottom\" hspace=\"1\" >")
            .arg(ChatHtml::FaceMenuAttribute(code), id,
                 ChatHtml::FileUrl(display->ProgramFolder() + QStringLiteral("Images/progress.gif")));
    };
    return lookup;
}
