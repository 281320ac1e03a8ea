#include "engine/model/WebTabRecord.h"

#include "engine/settings/ClientSettings.h"

QString TWebTabRecord::GetIconFileName(const TClientSettings& settings) const
{
    return settings.Folders().GetDownloadFilesFolder() + IconFileName;
}
