/*
 * Builds a tab icon's path with SafeLeafPath inside the user's download-files folder.
 */
#include "engine/model/WebTabRecord.h"

#include "engine/settings/ClientSettings.h"
#include "platform/SafeLeafName.h"

QString TWebTabRecord::GetIconFileName(const TClientSettings& settings) const
{
    return SafeLeafPath(settings.Folders().GetDownloadFilesFolder(), IconFileName);
}
