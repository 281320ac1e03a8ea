#pragma once
// XML settings files. Bytes are decoded by the encoding the file declares
// ("gb2312"/"gbk" read as GB18030, "utf-8" as UTF-8); saving writes CP936 with
// the declaration encoding="gb2312", atomically (temporary file, then rename).
#include <QDomDocument>
#include <QString>

// Loads fileName into doc. On failure returns false and, when error is given,
// says what went wrong (missing file, parse error with line and column).
bool LoadXmlFile(const QString& fileName, QDomDocument& doc, QString* error = nullptr);
bool LoadXmlBytes(const QByteArray& bytes, QDomDocument& doc, QString* error = nullptr);
// Saves doc to fileName as CP936 with an encoding="gb2312" declaration.
bool SaveXmlFile(const QString& fileName, const QDomDocument& doc, QString* error = nullptr);
QByteArray SaveXmlBytes(const QDomDocument& doc);
// The same as UTF-8 with an encoding="utf-8" declaration (files shared with web pages).
bool SaveXmlFileUtf8(const QString& fileName, const QDomDocument& doc, QString* error = nullptr);
QByteArray SaveXmlBytesUtf8(const QDomDocument& doc);

// As LoadXmlFile, with namespace processing: elements and attributes carry
// their namespace URI and local name.
bool LoadXmlFileNS(const QString& fileName, QDomDocument& doc, QString* error = nullptr);
// Saves a document with namespaces as UTF-8 with an encoding="utf-8"
// declaration, atomically; each element's namespace is declared where it
// changes.
bool SaveXmlFileNS(const QString& fileName, const QDomDocument& doc, QString* error = nullptr);
