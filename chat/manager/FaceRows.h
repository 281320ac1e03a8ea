#pragma once
// The settings' face list as plain rows. The settings and the chat display
// each have a face type of their own under the same name; this keeps the two
// apart so that one file never needs both.
#include <QString>
#include <vector>

class TFacesConfig;

struct TFaceRow {
    QString FileName, ShortCut, Name, MD5Code;
};

struct TFaceRows {
    std::vector<TFaceRow> Faces;
    int SystemCount = 0;
    std::vector<TFaceRow> Pictures;
};

TFaceRows FaceRowsOf(const TFacesConfig* config);
