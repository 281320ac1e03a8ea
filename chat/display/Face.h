#pragma once
// A face or picture of the main window's lists: system faces are keyed by
// their shortcut, custom faces and pictures by the MD5 of their file.
#include <QString>
#include <vector>

struct TFace {
    QString FileName;
    QString ShortCut;
    QString Name;
    QString MD5Code;  // 32 lower-case hex digits
};

// The main window's face list: the system faces first (SystemCount of them),
// then the custom faces; and the picture list of pasted or chosen pictures.
struct TFaceLists {
    std::vector<TFace> Faces;
    int SystemCount = 0;
    std::vector<TFace> Pictures;

    // The file of a custom face or picture with that MD5 code, empty when none.
    QString FileOfCode(const QString& md5) const;
};
