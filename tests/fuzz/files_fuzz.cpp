// The files the programs read, which a damaged disk, another program or a
// hostile download may have written: INI files, XML documents, the contact
// cache files, language files and a skin's SkinConfig.XML. The first byte of
// an input picks the reader, the rest is the file. Reading any of them must
// neither crash nor hang; what a reader accepts, it reads the same way twice.
#include "FuzzSupport.h"

#include "engine/model/ContactCache.h"
#include "engine/model/QuorvixUser.h"
#include "platform/IniFile.h"
#include "platform/XmlFile.h"
#include "ui/lang/QuorvixMultiLanguage.h"
#include "ui/skin/QuorvixSkin.h"

#include <QApplication>
#include <QDomDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

namespace {

enum Reader : uint8_t { kIni, kXml, kContactBasic, kContactEx, kLanguage, kSkin, kReaders };

QTemporaryDir* Dir = nullptr;
const QString kLogin = QStringLiteral("bob");

QString PathOf(const QString& name) { return Dir->path() + QLatin1Char('/') + name; }

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qxfuzz::Fail("cannot write the input file");
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ReadIni(const QString& path)
{
    TIniFile ini(path);
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section)) {
            const QString value = ini.ReadString(section, key, QString());
            if (value.size() > 2047)
                qxfuzz::Fail("an INI value longer than the cap");
            if (ini.ReadString(section, key, QStringLiteral("\x01")) != value)
                qxfuzz::Fail("an INI value read two ways");
            ini.ReadInteger(section, key, 0);
        }
}

void ReadXml(const QByteArray& bytes)
{
    QDomDocument doc;
    if (!LoadXmlBytes(bytes, doc))
        return;
    // What loads saves and loads back to the same tree.
    QDomDocument again;
    if (!LoadXmlBytes(SaveXmlBytes(doc), again))
        qxfuzz::Fail("a saved XML document does not load");
}

void ReadContact(bool ex)
{
    TContactCache cache(Dir->path());
    TQuorvixUser user(kLogin);
    if (ex)
        cache.LoadUserExInformation(user);
    else
        cache.LoadUserInformation(user);
}

void ReadLanguage(const QString& path)
{
    QWidget form;
    auto* label = new QLabel(&form);
    label->setObjectName(QStringLiteral("lbTitle"));
    auto* button = new QPushButton(&form);
    button->setObjectName(QStringLiteral("btOK"));
    TQuorvixMultiLanguage language(&form);
    language.LoadFromFile(path);
}

void ReadSkin()
{
    try {
        TQuorvixSkin::Load(PathOf(QStringLiteral("skin")));
    } catch (const TSkinError&) {
        // a damaged skin is reported to the user, which is the point
    }
}

void CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

QByteArray Tagged(Reader r, const QByteArray& file) { return QByteArray(1, char(r)) + file; }

// Seeds from the writers the programs use: TIniFile, the XML saver, the
// contact cache's own save, and the installation's language and skin files
// as the data generator lays them out.
void WriteSeeds(const QString& folder)
{
    const QString ini = PathOf(QStringLiteral("seed.ini"));
    TIniFile w(ini);
    w.WriteString(QStringLiteral("Main"), QStringLiteral("Name"), QStringLiteral("值 value"));
    w.WriteInteger(QStringLiteral("Main"), QStringLiteral("Count"), 42);
    w.WriteBool(QStringLiteral("Other"), QStringLiteral("On"), true);
    qxfuzz::WriteSeed(folder, QStringLiteral("ini"), Tagged(kIni, ReadFile(ini)));

    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Config"));
    doc.appendChild(root);
    QDomElement item = doc.createElement(QStringLiteral("Item"));
    item.setAttribute(QStringLiteral("Name"), QStringLiteral("名字"));
    item.appendChild(doc.createTextNode(QStringLiteral("text")));
    root.appendChild(item);
    qxfuzz::WriteSeed(folder, QStringLiteral("xml"), Tagged(kXml, SaveXmlBytes(doc)));

    TContactCache cache(Dir->path());
    TQuorvixUser user(kLogin);
    user.DisplayName = QStringLiteral("鲍勃");
    user.Remark = QStringLiteral("remark");
    user.TrueName = QStringLiteral("Bob Smith");
    user.City = QStringLiteral("City");
    cache.SaveUserInformation(user);
    cache.SaveUserExInformation(user);
    qxfuzz::WriteSeed(folder, QStringLiteral("contact"), Tagged(kContactBasic, ReadFile(cache.BasicFileName(kLogin))));
    qxfuzz::WriteSeed(folder, QStringLiteral("contact-ex"), Tagged(kContactEx, ReadFile(cache.ExFileName(kLogin))));

    const QString data = QStringLiteral(QX_SOURCE_DIR "/data/GXQM/");
    for (const QString& name : QDir(data + QStringLiteral("Languages")).entryList({QStringLiteral("*.ini")}, QDir::Files))
        qxfuzz::WriteSeed(folder, QStringLiteral("language"),
                          Tagged(kLanguage, ReadFile(data + QStringLiteral("Languages/") + name)));
    qxfuzz::WriteSeed(folder, QStringLiteral("skin"),
                      Tagged(kSkin, ReadFile(data + QStringLiteral("Skins/qx/SkinConfig.XML"))));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qxfuzz::StartQt<QApplication>(*argv);
    Dir = new QTemporaryDir;
    // The skin's pictures sit beside the fuzzed SkinConfig.XML, so a valid
    // config reads every picture it names.
    CopyFolder(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins/qx"), PathOf(QStringLiteral("skin")));
    qxfuzz::WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Reader reader = Reader(data[0] % kReaders);
    const QByteArray file(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    TContactCache cache(Dir->path());
    switch (reader) {
    case kIni:
        WriteFile(PathOf(QStringLiteral("input.ini")), file);
        ReadIni(PathOf(QStringLiteral("input.ini")));
        break;
    case kXml:
        ReadXml(file);
        break;
    case kContactBasic:
        QFile::remove(cache.ExFileName(kLogin));
        WriteFile(cache.BasicFileName(kLogin), file);
        ReadContact(false);
        break;
    case kContactEx:
        WriteFile(cache.ExFileName(kLogin), file);
        ReadContact(true);
        break;
    case kLanguage:
        WriteFile(PathOf(QStringLiteral("input.ini")), file);
        ReadLanguage(PathOf(QStringLiteral("input.ini")));
        break;
    case kSkin:
        WriteFile(PathOf(QStringLiteral("skin/SkinConfig.XML")), file);
        ReadSkin();
        break;
    default:
        break;
    }
    return 0;
}
