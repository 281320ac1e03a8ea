#pragma once
// The texts of the message manager: the preview's message wrapper, the plain
// form of picture tags in the list, and its date and time columns.
#include "chat/display/Face.h"

#include <QString>

class TFacesConfig;

namespace ManagerHtml {

// The message HTML in a DIV styled from the sender's font text. The font's
// face name is written as a quoted CSS string, so a hostile name adds no
// markup or style.
QString MessageToHTMLDiv(const QString& html, const QString& fontText);
// Each "[IMG:" + 32 hex digits + "]" becomes "[图片]".
QString PlainPictureTags(const QString& text);
// The whole preview of a message: escaped text (links when allowUrl),
// pictures and system faces as images (a picture that is in no list is
// looked for in the received-faces folder), wrapped in the sender's font.
QString MessagePreview(const QString& message, const QString& fontText, bool allowUrl, const TFaceLists& faces,
                       const QString& receivedFacesFolder);
// The chat display's view of the settings' face list.
TFaceLists ChatFaceLists(const TFacesConfig* config);
// A stored day count as the system's short date and long time.
QString DateText(double days);
QString TimeText(double days);

}  // namespace ManagerHtml
