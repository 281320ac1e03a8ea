#pragma once
// What the file missions of a chat window (direct and offline files) show
// alike: the peer's name in their notices and the offer block.
#include <QString>
#include <cstdint>

class TTalkingForm;

namespace MissionBlocks {

// The peer's show name, or its login when the engine has no name for it.
QString PeerName(const TTalkingForm& window);
// Appends a file's offer block to the window's display; a mission without a
// usable icon file gets its file type's icon (remembered in iconFile).
void AppendRequestBlock(TTalkingForm& window, const QString& key, bool incoming, QString& iconFile,
                        const QString& fileName, int64_t size, const QString& actionLinks);

}  // namespace MissionBlocks
