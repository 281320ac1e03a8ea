/*
 * Loads, saves, creates and repairs settings XML files, and reads and writes attributes of one
 * parent element's children through TSection. Each failure raised here is an ESettingsError
 * carrying the file name, so a caller can tell which copy is damaged. EnsureSettingsFile and
 * ReplaceSettingsFile set a missing or unloadable file aside and copy template bytes in its place.
 * TSection then works on an already loaded document: its getters fail on anything missing, Set
 * methods add what is missing, and Update methods refuse to.
 */
#include "engine/settings/SettingsSection.h"

#include "platform/AtomicFile.h"
#include "platform/FileSetAside.h"
#include "platform/XmlFile.h"

#include <QFile>
#include <QFileInfo>

const QString TSection::ValueAttr = QStringLiteral("Value");

void SettingsFail(const QString& fileName, const QString& what)
{
    throw ESettingsError(QStringLiteral("读取配置文件 %1 失败：%2").arg(fileName, what), fileName);
}

// A file that parses but has no root element is rejected too, so a TSection built on the result
// can rely on documentElement.
QDomDocument LoadSettingsDocument(const QString& fileName)
{
    QDomDocument doc;
    QString error;
    if (!LoadXmlFile(fileName, doc, &error))
        SettingsFail(fileName, error);
    if (doc.documentElement().isNull())
        SettingsFail(fileName, QStringLiteral("没有根元素"));
    return doc;
}

void SaveSettingsDocument(const QString& fileName, const QDomDocument& doc)
{
    QString error;
    if (!SaveXmlFile(fileName, doc, &error))
        throw ESettingsError(QStringLiteral("保存配置文件 %1 失败：%2").arg(fileName, error), fileName);
}

// Without replaceUnloadable any existing file is kept, even one that no longer parses. With it,
// the file is probed the same way LoadSettingsDocument checks it and is replaced only when that
// check would fail.
void EnsureSettingsFile(const QString& fileName, const QString& templateFile, bool replaceUnloadable)
{
    if (QFile::exists(fileName)) {
        QDomDocument probe;
        if (!replaceUnloadable || (LoadXmlFile(fileName, probe) && !probe.documentElement().isNull()))
            return;
    }
    ReplaceSettingsFile(fileName, templateFile);
}

QString BuiltInTemplate(const QString& name)
{
    return QStringLiteral(":/templates/") + name;
}

// The template is read in full before anything is touched, so a missing template leaves the
// current file in place, and the message says whether that file was damaged or absent.
void ReplaceSettingsFile(const QString& fileName, const QString& templateFile, int firstCopy)
{
    QFile source(templateFile);
    if (!source.open(QIODevice::ReadOnly)) {
        if (QFile::exists(fileName))
            SettingsFail(fileName, QStringLiteral("文件已损坏，且没有模板 %1 可以恢复").arg(templateFile));
        SettingsFail(fileName, QStringLiteral("文件和模板 %1 都不存在").arg(templateFile));
    }
    const QByteArray bytes = source.readAll();
    // QFileInfo::exists follows links, so a dangling symbolic link reports false; isSymLink
    // catches that case so the link is set aside as well.
    if (QFileInfo(fileName).exists() || QFileInfo(fileName).isSymLink()) {
        QString why;
        // An empty result from SetFileAsideAndTell counts as failure: the template is then not
        // written, and why explains the failure in the message.
        if (SetFileAsideAndTell(fileName, QString(), &why, firstCopy).isEmpty())
            throw ESettingsError(QStringLiteral("%1 已损坏，%2").arg(fileName, why), fileName);
    }
    QString error;
    if (!WriteFileAtomically(fileName, bytes, &error))
        throw ESettingsError(QStringLiteral("无法创建 %1：%2").arg(fileName, error), fileName);
}

QString TSection::Text(const QString& element, const QString& attr) const
{
    const QDomElement e = fParent.firstChildElement(element);
    if (e.isNull())
        SettingsFail(fFile, QStringLiteral("缺少元素 %1").arg(element));
    if (!e.hasAttribute(attr))
        SettingsFail(fFile, QStringLiteral("元素 %1 缺少属性 %2").arg(element, attr));
    return e.attribute(attr);
}

int TSection::Int(const QString& element, const QString& attr) const
{
    bool ok = false;
    // Surrounding spaces are allowed: " 42 " gives 42, while "4.2" or an empty attribute fails.
    const int v = Text(element, attr).trimmed().toInt(&ok);
    if (!ok)
        SettingsFail(fFile, QStringLiteral("%1/%2 不是整数").arg(element, attr));
    return v;
}

bool TSection::Bool(const QString& element, const QString& attr) const
{
    // For example, "TRUE" gives true, " 0 " gives false, "2" gives true, and "yes" fails.
    const QString t = Text(element, attr).trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        SettingsFail(fFile, QStringLiteral("%1/%2 不是布尔值").arg(element, attr));
    return v != 0;
}

QDomElement TSection::Existing(const QString& element) const
{
    const QDomElement e = fParent.firstChildElement(element);
    if (e.isNull())
        SettingsFail(fFile, QStringLiteral("缺少元素 %1").arg(element));
    return e;
}

// Only the first child of that name is looked at, and a new one is appended at the end of the
// parent. The document changes only in memory until it is saved.
QDomElement TSection::Element(const QString& element)
{
    QDomElement e = fParent.firstChildElement(element);
    if (e.isNull()) {
        e = fDoc.createElement(element);
        fParent.appendChild(e);
    }
    return e;
}

void TSection::Set(const QString& element, const QString& value, const QString& attr)
{
    Element(element).setAttribute(attr, value);
}

void TSection::Set(const QString& element, int value, const QString& attr)
{
    Set(element, QString::number(value), attr);
}

void TSection::SetBool(const QString& element, bool value, const QString& attr)
{
    Set(element, value ? QStringLiteral("true") : QStringLiteral("false"), attr);
}

void TSection::Update(const QString& element, const QString& value, const QString& attr)
{
    Text(element, attr);  // fails when the element or the attribute is missing
    // The value goes to the same first child whose attribute Text has just checked.
    fParent.firstChildElement(element).setAttribute(attr, value);
}

void TSection::Update(const QString& element, int value, const QString& attr)
{
    Update(element, QString::number(value), attr);
}

void TSection::UpdateBool(const QString& element, bool value, const QString& attr)
{
    Update(element, value ? QStringLiteral("true") : QStringLiteral("false"), attr);
}
