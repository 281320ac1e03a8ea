#pragma once
// Which file answers a peer's request for a face picture (and names a team
// face to upload). The code comes from the peer, so only a face code (32 hex
// digits) is looked up: anything else could name a path outside the faces.
#include <QString>
#include <functional>

namespace FaceRequests {

bool IsFaceCode(const QString& code);
// The received face of that code with extension .BMP, .JPG, .JPEG or .GIF
// (letter case ignored) in folder; empty when none.
QString FindFaceFile(const QString& folder, const QString& code);
// The face list's file first (lookup), then the received faces; empty for a
// code that is no face code or that nothing holds.
QString FaceFileFor(const QString& code, const std::function<QString(const QString&)>& lookup,
                    const QString& receivedFacesFolder);

}  // namespace FaceRequests
