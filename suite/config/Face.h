#pragma once
// A face (emoticon image) of the chat input: default faces come with the
// installation and are sent as their shortcut, custom faces are the user's
// images sent by their MD5 digest.
#include <QString>
#include <memory>
#include <vector>

class TFace {
public:
    TFace() = default;
    TFace(const QString& AFileName, const QString& AShortCut, const QString& AName, const QString& AMD5Code)
        : Name(AName), ShortCut(AShortCut), FileName(AFileName), MD5Code(AMD5Code) {}
    void SetFileName(const QString& AFileName) { FileName = AFileName; }

    QString Name;
    QString ShortCut;
    QString FileName;  // full path of the image
    QString MD5Code;   // 32 lower-case hex digits for a custom face; empty for a default one
};

// An entry of the face list: a default face under its shortcut, a custom
// face or a picture under its MD5 digest. Windows may keep a face while the
// list changes, so entries share it.
struct TFaceEntry {
    QString Key;
    std::shared_ptr<TFace> Face;
};
using TFaceList = std::vector<TFaceEntry>;
