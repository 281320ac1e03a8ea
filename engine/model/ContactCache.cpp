/*
 * Reads and writes the two per-contact cache files through a DOM document each. Loading collects
 * every required element before it touches the record. Saving starts from the existing file or a
 * template and overwrites element texts in place, so elements this code does not know survive a
 * save. Text, Number and the deciphering helper throw ReadStop at the first element that is absent
 * or unreadable, and each reader catches it in one place to end the reading. TContactCacheIndex
 * lists the folder once, so lookups need no file-system call per login.
 */
#include "engine/model/ContactCache.h"

#include "engine/crypto/DesCipher.h"
#include "engine/model/QuorvixUser.h"
#include "engine/settings/SettingsError.h"
#include "engine/util/GeneralHelpers.h"
#include "platform/XmlFile.h"

#include <QDomDocument>
#include <QFile>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Starting document for a new basic file; it already holds every element the save fills.
const char* const BasicTemplate =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?><UserInformation><LoginName></LoginName>"
    "<DisplayName></DisplayName><Remark></Remark><RemarkTel></RemarkTel><RemarkMobile></RemarkMobile>"
    "<Watchword></Watchword><HeadImageHashValue></HeadImageHashValue>"
    "<HeadImageFileType></HeadImageFileType></UserInformation>";

// Starting document for a new extended file. It has no Sex element, so SetText appends one on the
// first save.
const char* const ExTemplate =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?><UserExInformation><TrueName/><Company/><Branch/>"
    "<Duty/><Calling/><Country/><Province/><City/><Tel/><Mobile/><Email/><Post/><Address/><URL/>"
    "<Intro/><RegisterDate/><LastLoginDate/><LoginIP/><OnlineTime/><MemberType/><Secret>0</Secret>"
    "<Version>0</Version></UserExInformation>";

// The enciphered text fields of the extended file, in the reader's order
// (Secret and Version sit between Intro and RegisterDate).
struct ExField {
    const char* Name;
    // A pointer to the QString member of TQuorvixUser, so one loop can read or write every field
    // through user.*Field.
    QString TQuorvixUser::*Field;
};
// These fields are read in this order. The reading stops at the first entry that fails, so the
// entries before it are already set on the record.
const ExField ExTextsBefore[] = {
    {"TrueName", &TQuorvixUser::TrueName}, {"Company", &TQuorvixUser::Company},
    {"Branch", &TQuorvixUser::Branch},     {"Duty", &TQuorvixUser::Duty},
    {"Calling", &TQuorvixUser::Calling},   {"Country", &TQuorvixUser::Country},
    {"City", &TQuorvixUser::City},         {"Tel", &TQuorvixUser::Tel},
    {"Mobile", &TQuorvixUser::Mobile},     {"Email", &TQuorvixUser::Email},
    {"Post", &TQuorvixUser::Post},         {"Address", &TQuorvixUser::Address},
    {"URL", &TQuorvixUser::URL},           {"Intro", &TQuorvixUser::Intro},
};
const ExField ExTextsAfter[] = {
    {"RegisterDate", &TQuorvixUser::RegisterDate}, {"LastLoginDate", &TQuorvixUser::LastLoginDate},
    {"LoginIP", &TQuorvixUser::LoginIP},           {"OnlineTime", &TQuorvixUser::OnlineTime},
    {"MemberType", &TQuorvixUser::MemberType},
};

struct ReadStop {};  // an element missing or unreadable: the reading ends there

// Only the first direct child with that tag counts; a duplicate further on is ignored.
QDomElement Child(const QDomElement& root, const QString& name)
{
    return root.firstChildElement(name);
}

QString Text(const QDomElement& root, const QString& name)
{
    const QDomElement e = Child(root, name);
    if (e.isNull())
        throw ReadStop{};
    return e.text();
}

// Blanks around the number are allowed, so " 12 " gives 12. An empty or non-numeric text throws
// ReadStop.
int Number(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ReadStop{};
    return value;
}

// Sets the text of root's child name, adding the child when it is missing.
void SetText(QDomDocument& doc, QDomElement& root, const QString& name, const QString& value)
{
    QDomElement e = Child(root, name);
    if (e.isNull()) {
        e = doc.createElement(name);
        root.appendChild(e);
    }
    // Every existing child is removed first, so no stale text or nested node stays beside the new
    // value. An empty value leaves the element empty.
    while (e.hasChildNodes())
        e.removeChild(e.firstChild());
    if (!value.isEmpty())
        e.appendChild(doc.createTextNode(value));
}

// The file when it loads and has the expected root, else the fresh template.
QDomDocument LoadOrNew(const QString& fileName, const char* templ, const QString& rootName)
{
    QDomDocument doc;
    // A file that fails to load, or whose root has another tag, is replaced by the template rather
    // than extended.
    if (QFile::exists(fileName) && LoadXmlFile(fileName, doc) &&
        doc.documentElement().tagName() == rootName)
        return doc;
    LoadXmlBytes(QByteArray(templ), doc);
    return doc;
}

}  // namespace

TContactCache::TContactCache(const QString& userInformationsFolder) : fFolder(userInformationsFolder) {}

QString TContactCache::ContactKey(const QString& loginName) { return StringMD5Hex(loginName); }

namespace {
const QString kBasicSuffix = QStringLiteral(".XML");
const QString kExSuffix = QStringLiteral("Ex.XML");
}  // namespace

QString TContactCache::BasicFileName(const QString& loginName) const
{
    // The folder text is prefixed without a separator, so it must already end in one for the file
    // to land inside it.
    return fFolder + ContactKey(loginName) + kBasicSuffix;
}

QString TContactCache::ExFileName(const QString& loginName) const
{
    return fFolder + ContactKey(loginName) + kExSuffix;
}

TContactCacheIndex::TContactCacheIndex(const QString& userInformationsFolder)
{
    // Read straight from the directory: it is listed for every packet of a
    // friend list, and is usually empty or holds one pair of files per contact.
    const QByteArray path = QFile::encodeName(userInformationsFolder);
    // A missing or unreadable folder leaves the index empty, and Has then answers false for every
    // login.
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;  // ".", ".." and hidden files, which a listing of files leaves out too
        // d_type comes from the directory entry itself. Links, and entries whose file system
        // reports no type, are checked with fstatat, which follows a link. A link to a regular
        // file therefore counts as a file.
        bool file = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st{};
            file = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        // Case folding here and in Has makes "ABC.XML" and "abc.xml" the same name.
        if (file)
            fNames.insert(QFile::decodeName(e->d_name).toCaseFolded());
    }
    ::closedir(dir);
}

bool TContactCacheIndex::Has(const QString& loginName) const
{
    // Returning here skips the MD5, so an empty folder costs nothing per login.
    if (fNames.isEmpty())
        return false;
    const QString key = TContactCache::ContactKey(loginName).toCaseFolded();
    // Either file alone is enough, as with the loader, which reads the extended file even when
    // there is no basic one.
    return fNames.contains(key + kBasicSuffix.toCaseFolded()) || fNames.contains(key + kExSuffix.toCaseFolded());
}

bool TContactCache::LoadUserInformation(TQuorvixUser& user, QString* error) const
{
    bool ok = true;
    const QString fileName = BasicFileName(user.LoginName);
    if (QFile::exists(fileName)) {
        QDomDocument doc;
        QString why;
        if (!LoadXmlFile(fileName, doc, &why)) {
            ok = false;
        } else {
            // Read everything first, so a damaged file changes nothing.
            const QDomElement root = doc.documentElement();
            try {
                // DisplayName, Watchword, HeadImageHashValue and HeadImageFileType are required.
                // The three remark elements are optional and replace the record's values only when
                // present.
                const QString displayName = Text(root, QStringLiteral("DisplayName"));
                const QString watchword = Text(root, QStringLiteral("Watchword"));
                const QString hash = Text(root, QStringLiteral("HeadImageHashValue"));
                const int type = Number(Text(root, QStringLiteral("HeadImageFileType")));
                // The type is stored in a byte, so a value such as 300 is refused rather than
                // wrapped to 44.
                if (type < 0 || type > 255)
                    throw ReadStop{};
                // Assignment starts only after every required read has succeeded, so a throw above
                // leaves the record untouched.
                user.DisplayName = displayName;
                const QDomElement remark = Child(root, QStringLiteral("Remark"));
                const QDomElement remarkTel = Child(root, QStringLiteral("RemarkTel"));
                const QDomElement remarkMobile = Child(root, QStringLiteral("RemarkMobile"));
                if (!remark.isNull())
                    user.Remark = remark.text();
                if (!remarkTel.isNull())
                    user.RemarkTel = remarkTel.text();
                if (!remarkMobile.isNull())
                    user.RemarkMobile = remarkMobile.text();
                user.Watchword = watchword;
                user.HeadImageHashValue = hash;
                user.HeadImageFileType = std::uint8_t(type);
            } catch (const ReadStop&) {
                ok = false;
                why = QStringLiteral("an element is missing or not a number");
            }
        }
        if (!ok && error)
            *error = QStringLiteral("联系人缓存文件已损坏，已忽略：%1（%2）").arg(fileName, why);
    }
    // The extended file is read whatever happened to the basic one, and its result does not change
    // the return value.
    LoadUserExInformation(user);
    return ok;
}

void TContactCache::SaveUserInformation(const TQuorvixUser& user) const
{
    const QString fileName = BasicFileName(user.LoginName);
    // An existing file keeps its other elements; only the eight below are rewritten.
    QDomDocument doc = LoadOrNew(fileName, BasicTemplate, QStringLiteral("UserInformation"));
    QDomElement root = doc.documentElement();
    SetText(doc, root, QStringLiteral("LoginName"), user.LoginName);
    SetText(doc, root, QStringLiteral("DisplayName"), user.DisplayName);
    SetText(doc, root, QStringLiteral("Remark"), user.Remark);
    SetText(doc, root, QStringLiteral("RemarkTel"), user.RemarkTel);
    SetText(doc, root, QStringLiteral("RemarkMobile"), user.RemarkMobile);
    SetText(doc, root, QStringLiteral("Watchword"), user.Watchword);
    SetText(doc, root, QStringLiteral("HeadImageHashValue"), user.HeadImageHashValue);
    SetText(doc, root, QStringLiteral("HeadImageFileType"), QString::number(user.HeadImageFileType));
    QString why;
    if (!SaveXmlFile(fileName, doc, &why))
        throw ESettingsError(QStringLiteral("无法保存联系人缓存文件 %1：%2").arg(fileName, why));
}

bool TContactCache::LoadUserExInformation(TQuorvixUser& user) const
{
    const QString fileName = ExFileName(user.LoginName);
    if (!QFile::exists(fileName))
        return false;
    QDomDocument doc;
    if (!LoadXmlFile(fileName, doc))
        return false;
    const QDomElement root = doc.documentElement();
    // The same MD5 text that names the file is the key for every enciphered field.
    const QString key = ContactKey(user.LoginName);
    auto decipher = [&](const char* name) {
        try {
            return DecryptHexToStr(Text(root, QString::fromLatin1(name)), key);
        } catch (const std::exception&) {
            // Any std::exception from deciphering becomes ReadStop, so it ends the reading like a
            // missing element.
            throw ReadStop{};
        }
    };
    try {
        for (const ExField& f : ExTextsBefore)
            user.*f.Field = decipher(f.Name);
        // Secret is deciphered and then parsed. Version is stored as plain text and must parse as
        // an unsigned number.
        const int secret = Number(decipher("Secret"));
        user.Secret = std::uint8_t(secret);
        bool ok = false;
        const uint version = Text(root, QStringLiteral("Version")).trimmed().toUInt(&ok);
        if (!ok)
            throw ReadStop{};
        user.Version = version;
        for (const ExField& f : ExTextsAfter)
            user.*f.Field = decipher(f.Name);
    } catch (const ReadStop&) {
        return false;
    }
    // Sex is optional and is read only after the required fields. A missing, non-numeric or
    // out-of-range value becomes 2; for example, 300 gives 2.
    bool sexOk = false;
    const int sex = Child(root, QStringLiteral("Sex")).text().trimmed().toInt(&sexOk);
    user.Sex = (sexOk && sex >= 0 && sex <= 255) ? std::uint8_t(sex) : 2;
    try {
        // A Province element that is absent or fails to decipher leaves the province empty rather
        // than failing the load.
        user.Province = Child(root, QStringLiteral("Province")).isNull() ? QString() : decipher("Province");
    } catch (const ReadStop&) {
        user.Province.clear();
    }
    return true;
}

bool TContactCache::SaveUserExInformation(const TQuorvixUser& user) const
{
    // The whole save runs inside the try, so any std::exception from enciphering or the DOM calls
    // turns into false.
    try {
        const QString fileName = ExFileName(user.LoginName);
        QDomDocument doc = LoadOrNew(fileName, ExTemplate, QStringLiteral("UserExInformation"));
        QDomElement root = doc.documentElement();
        const QString key = ContactKey(user.LoginName);
        for (const ExField& f : ExTextsBefore)
            SetText(doc, root, QString::fromLatin1(f.Name), EncryptStrToHex(user.*f.Field, key));
        SetText(doc, root, QStringLiteral("Secret"), EncryptStrToHex(QString::number(user.Secret), key));
        SetText(doc, root, QStringLiteral("Version"), QString::number(user.Version));
        for (const ExField& f : ExTextsAfter)
            SetText(doc, root, QString::fromLatin1(f.Name), EncryptStrToHex(user.*f.Field, key));
        // Sex and Province are written from the first write on, so a profile
        // that arrives once is not read back as "not disclosed" and no province.
        SetText(doc, root, QStringLiteral("Sex"), QString::number(user.Sex));
        SetText(doc, root, QStringLiteral("Province"), EncryptStrToHex(user.Province, key));
        return SaveXmlFile(fileName, doc);
    } catch (const std::exception&) {
        return false;
    }
}

void TContactCache::DeleteUserFiles(const QString& loginName) const
{
    // The results of QFile::remove are ignored, so a missing file is not an error.
    QFile::remove(BasicFileName(loginName));
    QFile::remove(ExFileName(loginName));
}
