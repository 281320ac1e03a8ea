#pragma once
// A contact's offer of a file, passed with OnGettedSendFileRequest; the
// handler of the event owns it.
#include <QString>
#include <cstdint>

class TSendFileRequestInfo {
public:
    QString LoginName;  // the requester
    uint8_t Kind = 0;   // 0 file, 1 face image
    uint32_t OppositeID = 0;  // the requester's transmitter
    int64_t FileSize = 0;
    QString FileName;  // without its folder
    QString HashValue;
    QString ThumbnailFile;  // empty when none came
    QString PublicExponent;
    QString Modulus;
};
