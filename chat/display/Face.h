#pragma once
#include "suite/config/Face.h"

#include <QString>
#include <vector>

// The main window's face list: the system faces first (SystemCount of them),
// then the custom faces; and the picture list of pasted or chosen pictures.
struct TFaceLists {
    std::vector<TFace> Faces;
    int SystemCount = 0;
    std::vector<TFace> Pictures;

    // The file of a custom face or picture with that MD5 code, empty when none.
    QString FileOfCode(const QString& md5) const;
};
