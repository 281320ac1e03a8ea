/*
 * Reads a skin folder's SkinConfig.XML into a TQuorvixSkin. The root's first five element children
 * are taken by position as groups: bitmaps, colours, caption font, metrics with flags, and button
 * offsets. Bitmaps, font, metrics, flags and offsets are required and throw TSkinError when
 * absent; colours are optional and keep the class defaults. Frame thicknesses and button frame
 * sizes are then derived from the loaded bitmap sizes.
 */
#include "ui/skin/QuorvixSkin.h"

#include "platform/XmlFile.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>

// A leading $ means hex, so "$1F" gives 31.
bool ParseSkinInteger(const QString& text, int& value)
{
    const QString t = text.trimmed();
    bool ok = false;
    qlonglong v;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Values up to UINT_MAX are accepted so full 32-bit hex colours fit; the int conversion then
    // keeps the low 32 bits, e.g. $FFFFFFFF yields -1.
    if (!ok || v < INT_MIN || v > qlonglong(UINT_MAX))
        return false;
    value = int(v);
    return true;
}

namespace {

QDomElement Child(const QDomElement& group, const char* name)
{
    return group.firstChildElement(QLatin1String(name));
}

// The file as named, or the entry of the folder that matches it ignoring case.
QString FindFile(const QString& folder, const QString& name)
{
    // Backslashes become slashes so Windows-style names in the XML resolve as relative paths.
    QString rel = name.trimmed();
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = QDir(folder).filePath(rel);
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo fi(path);
    const QDir dir = fi.dir();
    // Only the last path component is matched ignoring case; any folders in the name must exist as
    // written.
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    // When nothing matches, the unfound path is returned so the caller can test it and name it in
    // its error.
    return path;
}

}  // namespace

TQuorvixSkin TQuorvixSkin::Load(const QString& folder)
{
    // FindFile lets the config be found whatever the case of its name on disk.
    const QString configPath = FindFile(folder, QStringLiteral("SkinConfig.XML"));
    if (!QFileInfo::exists(configPath))
        throw TSkinError(NoConfigText() + QStringLiteral("：") + QDir::toNativeSeparators(configPath));
    QDomDocument doc;
    QString xmlError;
    if (!LoadXmlFile(configPath, doc, &xmlError))
        throw TSkinError(DamagedText() + QStringLiteral("（") + configPath + QStringLiteral("：") + xmlError
                         + QStringLiteral("）"));
    // Groups are found by order, not by tag name; a missing group stays a null element, and every
    // lookup in it then finds nothing.
    QDomElement groups[5];
    {
        QDomElement e = doc.documentElement().firstChildElement();
        for (int i = 0; i < 5 && !e.isNull(); ++i, e = e.nextSiblingElement())
            groups[i] = e;
    }

    TQuorvixSkin s;
    struct Bmp { const char* name; QImage* target; };
    const Bmp bitmaps[] = {
        {"BmpIcon", &s.BmpIcon}, {"BmpLeft", &s.BmpLeft}, {"BmpCaption", &s.BmpCaption},
        {"BmpRight", &s.BmpRight}, {"BmpBottom", &s.BmpBottom}, {"BmpMin", &s.BmpMin},
        {"BmpRestore", &s.BmpRestore}, {"BmpMax", &s.BmpMax}, {"BmpClose", &s.BmpClose},
    };
    for (const Bmp& b : bitmaps) {
        const QDomElement e = Child(groups[0], b.name);
        // Bitmap names resolve against the folder where the config was actually found.
        const QString file = e.isNull() ? QString() : FindFile(QFileInfo(configPath).path(), e.text());
        QImage img;
        if (!file.isEmpty())
            img.load(file);
        // A missing element, an unfound file and an undecodable image all end here; the message
        // names the file, or the config when no file name was given.
        if (img.isNull())
            throw TSkinError(DamagedText() + QStringLiteral("（") + QLatin1String(b.name) + QStringLiteral("：")
                             + (file.isEmpty() ? configPath : file) + QStringLiteral("）"));
        *b.target = AsBitmap24(img);
    }
    // Each frame bitmap holds two states, side by side for the edges and stacked for caption and
    // bottom; the first half is the active one, e.g. a 16-pixel-wide BmpLeft gives an 8-pixel
    // active strip and L = 8.
    s.ActiveLeft = s.BmpLeft.copy(0, 0, s.BmpLeft.width() / 2, s.BmpLeft.height());
    s.ActiveCaption = s.BmpCaption.copy(0, 0, s.BmpCaption.width(), s.BmpCaption.height() / 2);
    s.ActiveRight = s.BmpRight.copy(0, 0, s.BmpRight.width() / 2, s.BmpRight.height());
    s.ActiveBottom = s.BmpBottom.copy(0, 0, s.BmpBottom.width(), s.BmpBottom.height() / 2);
    s.L = s.BmpLeft.width() / 2;
    s.T = s.BmpCaption.height() / 2;
    s.R = s.BmpRight.width() / 2;
    s.B = s.BmpBottom.height() / 2;
    // Button strips hold six frames side by side, so a 96-pixel-wide BmpClose gives 16-pixel
    // frames.
    s.MinFrame = QSize(s.BmpMin.width() / 6, s.BmpMin.height());
    s.MaxFrame = QSize(s.BmpMax.width() / 6, s.BmpMax.height());
    s.CloseFrame = QSize(s.BmpClose.width() / 6, s.BmpClose.height());

    struct Colour { const char* name; TColor* target; };
    const Colour colours[] = {
        {"CaptionActiveColor", &s.CaptionActiveColor}, {"CaptionDeActiveColor", &s.CaptionDeActiveColor},
        {"TextColor", &s.TextColor}, {"FormColor", &s.FormColor}, {"TransparentColor", &s.TransparentColor},
    };
    for (const Colour& c : colours) {
        const QDomElement e = Child(groups[1], c.name);
        int v;
        // An absent or unparsable colour leaves the system default set in the class.
        if (!e.isNull() && ParseSkinInteger(e.text(), v))
            *c.target = TColor(v);
    }

    // Only builds the error naming the element; the callers throw it.
    auto fail = [&](const char* name) {
        return TSkinError(QStringLiteral("界面配置文件有误：缺少或无效的项 %1（%2）")
                              .arg(QLatin1String(name), QDir::toNativeSeparators(configPath)));
    };
    auto integer = [&](int group, const char* name) {
        const QDomElement e = Child(groups[group], name);
        int v;
        if (e.isNull() || !ParseSkinInteger(e.text(), v))
            throw fail(name);
        return v;
    };
    // Flags are read from a Value attribute: True or False in any case, or an integer where
    // nonzero means true.
    auto flag = [&](const char* name) {
        const QDomElement e = Child(groups[3], name);
        if (e.isNull() || !e.hasAttribute(QStringLiteral("Value")))
            throw fail(name);
        const QString t = e.attribute(QStringLiteral("Value")).trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        int v;
        if (!ParseSkinInteger(t, v))
            throw fail(name);
        return v != 0;
    };
    {
        // Any text, empty included, is taken as the font name; only a missing element fails.
        const QDomElement font = Child(groups[2], "CaptionFont");
        if (font.isNull())
            throw fail("CaptionFont");
        s.CaptionFont = font.text();
    }
    s.CaptionFontSize = integer(2, "CaptionFontSize");
    s.ImageIconLeft = integer(3, "ImageIconLeft");
    s.ImageIconTop = integer(3, "ImageIconTop");
    s.CaptionTextLeft = integer(3, "CaptionTextLeft");
    s.CaptionTop = integer(3, "CaptionTop");
    s.LeftCaptionWidth = integer(3, "LeftCaptionWidth");
    s.RightCaptionWidth = integer(3, "RightCaptionWidth");
    s.LeftBottomWidth = integer(3, "LeftBottomWidth");
    s.RightBottomWidth = integer(3, "RightBottomWidth");
    s.AllowChangeSkinColor = flag("AllowChangeSkinColor");
    s.AllowChangeFormColor = flag("AllowChangeFormColor");
    s.AllowDeactivateSkin = flag("AllowDeactivateSkin");
    // Button tops are stored as offsets below CaptionTop and made absolute here; the right values
    // stay distances from the window's right edge.
    s.CloseBtnTop = s.CaptionTop + integer(4, "CloseBtnTop");
    s.CloseBtnRight = integer(4, "CloseBtnRight");
    s.MaxAndRestoreBtnTop = s.CaptionTop + integer(4, "MaxAndRestoreBtnTop");
    s.MaxAndRestoreBtnRight = integer(4, "MaxAndRestoreBtnRight");
    s.MinBtnTop = s.CaptionTop + integer(4, "MinBtnTop");
    s.MinBtnRight = integer(4, "MinBtnRight");
    return s;
}
