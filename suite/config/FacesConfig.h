#pragma once
// FacesConfig.XML: the program folder's file lists the default faces and the
// default chat font and is the template of the user's file, which holds the
// user's chat font and custom faces. The face list is the default faces, then
// the custom ones; its custom part and the user's file agree after every save.
#include "suite/text/FontText.h"
#include "suite/config/ConfigDocument.h"
#include "suite/config/Face.h"

#include <functional>

class TFacesConfig {
public:
    static const QString FileName;  // "FacesConfig.XML"

    explicit TFacesConfig(TConfigFolders folders) : fFolders(std::move(folders)) {}
    void SetFolders(const TConfigFolders& folders) { fFolders = folders; }

    TFontRec WindowFont;   // the main window's own font: used where no Font element is
    TFontRec MessageFont;  // the chat font
    TFaceList FaceList;
    int DefaultFaceCount = 0;
    TFaceList PictureList;  // pictures put into the chat input; never saved
    // Called by SaveFacesConfig before saving: the open face picker starts
    // again from its first page.
    std::function<void()> OnFacesSaved;

    // The user's face folders: user folder + "MyFaces/" and its "CacheFaces/".
    QString MyFacesFolder() const;
    QString CacheFacesFolder() const;

    // Rebuilds the list and the chat font from the program folder's file, then
    // the user's (made from the template, with no faces, when missing). A Font
    // text is read as far as it parses. Throws ESettingsError naming the file
    // at fault; the list then holds the faces read so far.
    void LoadFacesConfig();
    // Rewrites the user's Faces from the custom part of the list (bare file
    // names), empties the thumbnail cache. Nothing is saved on a fault.
    void SaveFacesConfig();
    void SaveMessageFont();
    void SetMessageFont(const TFontRec& font);

    // A new custom face appended under its digest; the caller saves.
    void AddCustomFace(const QString& fileName, const QString& shortCut, const QString& name, const QString& md5);
    // Custom face i (0 = first custom face) moved one place up or down, or
    // deleted; false when there is no such move. The caller saves.
    bool MoveCustomFace(int i, int delta);
    bool DeleteCustomFace(int i);

private:
    QString OpenUserFile() const;
    void ReadFont(const TSection& section);

    TConfigFolders fFolders;
};
