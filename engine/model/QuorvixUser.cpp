#include "engine/model/QuorvixUser.h"

#include "engine/crypto/Md5.h"
#include "engine/settings/ClientSettings.h"
#include "engine/settings/SettingsError.h"
#include "platform/SafeLeafName.h"

#include <QFile>

TQuorvixUser::TQuorvixUser(const QString& ALoginName, TQuorvixClient* AClient,
                           std::weak_ptr<const TClientSettings> settings)
    : LoginName(ALoginName), Client(AClient), fSettings(std::move(settings))
{
}

const QString& TQuorvixUser::ShowName() const
{
    if (Remark.isEmpty())
        return DisplayName;  // the common case needs no settings lookup
    const auto settings = Settings();
    const bool showRemark = settings ? settings->ShowRemark() : true;
    return showRemark ? Remark : DisplayName;
}

QString TQuorvixUser::GetHeadImageFileName() const
{
    // The hash comes from the server: it names a file in the head images
    // folder or nothing at all.
    const QString name = SafeLeafName(HeadImageHashValue + QStringLiteral(".JPG"));
    if (name.isEmpty())
        return QString();
    QString folder;
    try {
        if (const auto settings = Settings())
            folder = settings->Folders().GetHeadImagesFolder();
    } catch (const ESettingsError&) {
        // no user folder yet (not logged in): nothing on disk can match
    }
    if (folder.isEmpty())
        return name;
    const QString fileName = folder + name;
    if (QFile::exists(fileName) &&
        Md5HexOfFile(fileName).compare(HeadImageHashValue, Qt::CaseInsensitive) != 0)
        QFile::remove(fileName);  // a stale or damaged picture: fetch it again
    return fileName;
}

void TQuorvixUser::SetCardInformation(const QString& ATrueName, const QString& ACompany,
                                      const QString& ABranch, const QString& ADuty, const QString& ATel,
                                      const QString& AMobile, const QString& AEmail)
{
    TrueName = ATrueName;
    Company = ACompany;
    Branch = ABranch;
    Duty = ADuty;
    Tel = ATel;
    Mobile = AMobile;
    Email = AEmail;
}
