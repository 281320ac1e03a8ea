#pragma once
// The main window's side of files and pictures in chat windows: it hands the
// engine's transfer events to the right window, answers a contact's request
// for a picture, and keeps the placeholders of pictures still on their way.
#include "chat/transfer/Pictures.h"

#include <QString>

class ITalkingHost;
class TChatDisplay;

// Binds the engine's file, offline-file and picture events to the host's
// chat windows (the main window calls it once per engine).
void InstallTalkingFileHandlers(ITalkingHost* host);

QString ReceivedFacesFolder(ITalkingHost* host);
// The stored picture of a code (32 hex digits) in the received-faces folder,
// empty when there is none or the code is not one.
QString FindFaceFile(ITalkingHost* host, const QString& code);

// The bus "show in folder" asks the file manager on: empty for the session
// bus, else a bus address (tests run a private bus).
QString& FileManagerBusAddress();
