#pragma once
// Pictures of chat messages that are not on disk yet: the placeholders that
// wait for them in any display, and what a received picture must be before
// it is shown. Shared by chat and room windows.
#include "chat/display/ChatHtml.h"

#include <QString>
#include <functional>

class TChatDisplay;

// The stored picture of a code (32 hex digits) in the folder, empty when
// there is none or the code is not one.
QString FindFaceFileIn(const QString& folder, const QString& code);
// A placeholder waits for a picture; the first for its code and owner (the
// engine that asks) returns true: the picture is then asked for.
bool AddWaitingFace(TChatDisplay* display, const QString& code, const QString& elementId, const void* owner);
// Whether the owner (any owner for nullptr) waits for the code.
bool IsWaitingFor(const QString& code, const void* owner = nullptr);
// The display goes: its placeholders are forgotten.
void ForgetWaitingFaces(TChatDisplay* display);
// A picture file has arrived: every placeholder of its code shows it.
void FaceImageDownloaded(const QString& fileName);
// A received picture: kept and shown only when its content's MD5 is the
// code it is named after; otherwise deleted.
void PictureReceived(const QString& fileName);
// Received pictures from the folder, and placeholders in the display for
// those still to come; ask is called once per code.
ChatHtml::TPictureLookup MakePictureLookup(TChatDisplay* display, const QString& facesFolder, const void* owner,
                                           const std::function<void(const QString& code)>& ask);
