#pragma once
// Turns picture files into custom faces: each is stored in MyFaces under the
// MD5 of its file with a 22 x 22 thumbnail and (not for GIF) a preview, then
// appended to the face list, which is saved. Bitmaps go in as JPEG; pictures
// above 512 KB, shortcut clashes, faces already there and files that are no
// readable picture are refused and counted.
#include "suite/config/FacesConfig.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct TImportCounts {
    int Conflicts = 0;
    int Existing = 0;
    int TooLarge = 0;
    int Unreadable = 0;
    // The lines of the summary box; empty when nothing was refused.
    QString Summary() const;
};

class TFaceImporter {
public:
    explicit TFaceImporter(TFacesConfig& config) : fConfig(config) {}

    // Lower-case hex MD5 of the file's content; empty when it cannot be read.
    static QString FileMD5(const QString& file);
    // Whether any face of the list has that shortcut, letter case ignored.
    bool ShortCutTaken(const QString& shortCut) const;
    // A new face for the file, or nothing when MyFaces already holds it.
    std::optional<TFace> MakeFace(const QString& file, const QString& shortCut, const QString& name) const;
    // Stores the faces (empty entries count as already existing); refused
    // entries are emptied. Saves the face list, also when nothing was added.
    // progress(i, n) reports each picture being saved.
    TImportCounts ImportFaces(std::vector<std::optional<TFace>>& faces,
                              const std::function<void(int, int)>& progress = {});

private:
    TFacesConfig& fConfig;
};
