/*
 * Flattens the settings' face and picture lists into rows of four strings, in list order, skipping
 * entries without a face; a null config gives empty lists and SystemCount 0.
 */
#include "chat/manager/FaceRows.h"

#include "suite/config/FacesConfig.h"

TFaceRows FaceRowsOf(const TFacesConfig* config)
{
    TFaceRows rows;
    if (!config)
        return rows;
    for (const TFaceEntry& e : config->FaceList)
        if (e.Face)
            rows.Faces.push_back({e.Face->FileName, e.Face->ShortCut, e.Face->Name, e.Face->MD5Code});
    for (const TFaceEntry& e : config->PictureList)
        if (e.Face)
            rows.Pictures.push_back({e.Face->FileName, e.Face->ShortCut, e.Face->Name, e.Face->MD5Code});
    rows.SystemCount = config->DefaultFaceCount;
    return rows;
}
