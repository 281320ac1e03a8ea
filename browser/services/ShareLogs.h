#pragma once
// Per-user logs of the pages a user shared or introduced today and voted on,
// below "onlineshare/<user>/" of the installation root. They keep a user from
// sending the same page twice. A page is an "Item" element whose namespace
// (its xmlns attribute) is the Base64 of the address's CP936 bytes.
#include <QDate>
#include <QString>

QString GetShareLogFileName(const QString& root, const QString& userId, const QDate& day = QDate::currentDate());
QString GetIntroduceLogFileName(const QString& root, const QString& userId, const QDate& day = QDate::currentDate());
QString GetSupportLogFileName(const QString& root, const QString& userId);
QString GetUnSupportLogFileName(const QString& root, const QString& userId);

// A missing file: false. A file that cannot be read or parsed counts every page
// as logged (true), so a damaged log never lets a page be sent twice.
bool UrlLogHasItem(const QString& file, const QString& address);
// Adds the page (creating the file with the root element the log's name
// calls for). Only the user's folder is created: without "onlineshare" itself
// nothing is written. A damaged file is left alone. Returns whether it wrote.
bool AppendUrlLogItem(const QString& file, const QString& address);

bool IsUrlSharedToday(const QString& root, const QString& userId, const QString& address);
bool IsUrlIntroducedToday(const QString& root, const QString& userId, const QString& address);
bool IsUrlSupported(const QString& root, const QString& userId, const QString& address);
bool IsUrlUnSupported(const QString& root, const QString& userId, const QString& address);
void AddSharedUrl(const QString& root, const QString& userId, const QString& address);
void AddIntroducedUrl(const QString& root, const QString& userId, const QString& address);
void AddSupportedUrl(const QString& root, const QString& userId, const QString& address);
void AddUnSupportedUrl(const QString& root, const QString& userId, const QString& address);
