/*
 * Loads and saves the chat input's faces and message font. Default faces come from the program
 * folder's FacesConfig.XML, and custom faces come from the user's copy of it, which is made on
 * first use. FaceList holds the DefaultFaceCount default faces first and the custom faces after
 * them. The custom-face index used by MoveCustomFace and DeleteCustomFace counts from the end of
 * the defaults, and SaveFacesConfig writes only that tail. Each call reopens the file, so nothing
 * stays loaded between calls.
 */
#include "suite/config/FacesConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString TFacesConfig::FileName = QStringLiteral("FacesConfig.XML");

namespace {

const QString FontTag = QStringLiteral("Font");
const QString FacesTag = QStringLiteral("Faces");
const QString FaceTag = QStringLiteral("Face");
const QString ShortCutAttr = QStringLiteral("ShortCut");
const QString NameAttr = QStringLiteral("Name");
const QString MD5Attr = QStringLiteral("MD5Code");

QString Attribute(const QDomElement& e, const QString& attr, const QString& fileName)
{
    // A face without the attribute is reported through SettingsFail, naming the file.
    if (!e.hasAttribute(attr))
        SettingsFail(fileName, QStringLiteral("表情缺少属性 %1").arg(attr));
    return e.attribute(attr);
}

void RemoveChildren(QDomElement e)
{
    while (e.hasChildNodes())
        e.removeChild(e.firstChild());
}

}  // namespace

QString TFacesConfig::MyFacesFolder() const
{
    return fFolders.UserFolder + QStringLiteral("MyFaces/");
}

QString TFacesConfig::CacheFacesFolder() const
{
    return MyFacesFolder() + QStringLiteral("CacheFaces/");
}

QString TFacesConfig::OpenUserFile() const
{
    // An existing user file is used as it stands; only a missing one is copied and emptied.
    const QString fileName = fFolders.UserFile(FileName);
    if (QFile::exists(fileName))
        return fileName;
    TConfigDocument::EnsureUserFile(fFolders, FileName);
    // The copy lists no faces: the default ones come from the program folder.
    TConfigDocument copy(fileName);
    // Without this step the defaults would be loaded a second time as custom faces.
    RemoveChildren(copy.Root().Existing(FacesTag));
    copy.Save();
    return fileName;
}

void TFacesConfig::ReadFont(const TSection& section)
{
    if (section.Has(FontTag))
        StringToFont(section.Existing(FontTag).text(), MessageFont, true);
    else
        MessageFont = WindowFont;
}

void TFacesConfig::LoadFacesConfig()
{
    // Reset first so a reload never appends to an old list.
    MessageFont = WindowFont;
    FaceList.clear();
    DefaultFaceCount = 0;

    TConfigDocument program(fFolders.ProgramFile(FileName));
    const TSection defaults = program.Root();
    ReadFont(defaults);
    const QDomElement defaultFaces = defaults.Existing(FacesTag);
    for (QDomElement f = defaultFaces.firstChildElement(); !f.isNull(); f = f.nextSiblingElement()) {
        const QString shortCut = Attribute(f, ShortCutAttr, program.FileName());
        const QString name = Attribute(f, NameAttr, program.FileName());
        const QString file = fFolders.ProgramFolder + NormalisePathText(f.text());
        FaceList.push_back({shortCut, std::make_shared<TFace>(file, shortCut, name, QString())});
        ++DefaultFaceCount;
    }

    TConfigDocument user(OpenUserFile());
    const TSection mine = user.Root();
    // The user's file is read second, so its Font wins; a user file without Font sets MessageFont
    // back to WindowFont, even over the program's font.
    ReadFont(mine);
    const QDomElement customFaces = mine.Existing(FacesTag);
    for (QDomElement f = customFaces.firstChildElement(); !f.isNull(); f = f.nextSiblingElement()) {
        const QString shortCut = Attribute(f, ShortCutAttr, user.FileName());
        const QString name = Attribute(f, NameAttr, user.FileName());
        const QString md5 = Attribute(f, MD5Attr, user.FileName());
        const QString file = MyFacesFolder() + NormalisePathText(f.text());
        // Custom faces are keyed by their MD5 and default faces by their shortcut; image paths
        // resolve against MyFaces/ and the program folder respectively.
        FaceList.push_back({md5, std::make_shared<TFace>(file, shortCut, name, md5)});
    }
}

void TFacesConfig::SaveFacesConfig()
{
    TConfigDocument user(OpenUserFile());
    QDomElement faces = user.Root().Existing(FacesTag);
    RemoveChildren(faces);
    QDomDocument& doc = user.Doc();
    // qMax guards a negative count; entries before DefaultFaceCount are defaults and are never
    // written to the user's file.
    for (size_t i = size_t(qMax(DefaultFaceCount, 0)); i < FaceList.size(); ++i) {
        const TFace& face = *FaceList[i].Face;
        QDomElement e = doc.createElement(FaceTag);
        e.setAttribute(ShortCutAttr, face.ShortCut);
        e.setAttribute(NameAttr, face.Name);
        e.setAttribute(MD5Attr, face.MD5Code);
        // Stores only the file name, since LoadFacesConfig puts MyFaces/ in front of it.
        e.appendChild(doc.createTextNode(QFileInfo(NormalisePathText(face.FileName)).fileName()));
        faces.appendChild(e);
    }
    // Thumbnails are made again by the pickers.
    QDir cache(CacheFacesFolder());
    for (const QString& bmp : cache.entryList({QStringLiteral("*.BMP")}, QDir::Files))
        cache.remove(bmp);
    // Runs before the user file is written.
    if (OnFacesSaved)
        OnFacesSaved();
    user.Save();
}

void TFacesConfig::SaveMessageFont()
{
    TConfigDocument user(OpenUserFile());
    QDomElement font = user.Root().Existing(FontTag);
    RemoveChildren(font);
    font.appendChild(user.Doc().createTextNode(FontToString(MessageFont, true)));
    user.Save();
}

void TFacesConfig::SetMessageFont(const TFontRec& font)
{
    MessageFont = font;
    SaveMessageFont();
}

void TFacesConfig::AddCustomFace(const QString& fileName, const QString& shortCut, const QString& name,
                                 const QString& md5)
{
    FaceList.push_back({md5, std::make_shared<TFace>(fileName, shortCut, name, md5)});
}

bool TFacesConfig::MoveCustomFace(int i, int delta)
{
    // i counts custom faces only. With 10 defaults and 13 entries, i=2 and delta=1 give from 12
    // and to 13, which is out of range, so the move is refused.
    const int from = DefaultFaceCount + i, to = from + delta;
    const int count = int(FaceList.size());
    if (i < 0 || from >= count || to < DefaultFaceCount || to >= count)
        return false;
    std::swap(FaceList[size_t(from)], FaceList[size_t(to)]);
    return true;
}

bool TFacesConfig::DeleteCustomFace(int i)
{
    // Refuses negative indexes and any index past the last custom face, so a default face can
    // never be erased.
    const int at = DefaultFaceCount + i;
    if (i < 0 || at >= int(FaceList.size()))
        return false;
    FaceList.erase(FaceList.begin() + at);
    return true;
}
