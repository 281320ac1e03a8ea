#pragma once
// What the chat and room input boxes send: faces in the input become their
// codes (a system face its shortcut, a custom face or picture "[IMG:md5]"),
// lengths count CP936 bytes as the peers' limits do.
#include "chat/display/Face.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QString>

namespace InputText {

// Index base of the picture list among the input's face indexes.
constexpr int PictureIndexBase = 10000;
// "[IMG:" + 32 hex digits + "]".
constexpr int PictureCodeLength = 38;

// The text without leading and trailing blanks and control characters.
QString TrimmedMessage(const QString& text);

// The length the message will have once its faces are codes.
int MessageLength(const QString& plainText, const TIndexes& faces, const TFaceLists& lists);

// The plain text with each face object replaced by its code (not trimmed);
// hasPicture tells whether a custom face or picture is among them.
QString EncodeFaces(const QString& plainText, const TIndexes& faces, const TFaceLists& lists, bool* hasPicture = nullptr);

}  // namespace InputText
