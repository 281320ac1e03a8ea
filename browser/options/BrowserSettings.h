#pragma once
// What the browser's settings file decides without any window: the pages to
// open at start, the saved start-page list, the default home page and the
// connection (proxy) settings.
#include <QNetworkProxy>
#include <QString>
#include <QStringList>

struct TStartPagePlan {
    QString FirstPage = QStringLiteral("about:blank");  // the first tab always exists
    QStringList MorePages;                               // each in a new, activated tab
    bool FirstRun = false;                               // DefaultConfig's first-run switch
    QString WelcomePage;  // on the first run, when the installation names its web site
};

namespace BrowserSettings {

// folder: the installation root with a trailing "/".
QString ConfigFile(const QString& folder);
// Reads [StartPageOpenStyle] and its lists, and the first-run switch of DefaultConfig.
TStartPagePlan StartPagePlan(const QString& folder);
// The welcome page was opened: the next start does not open it again.
void FirstRunDone(const QString& folder);
// The maker's home page of HostConfig ([DefaultHomePage] Default), or fallback when missing.
QString DefaultHomePage(const QString& folder, const QString& fallback);
// Rewrites [StartOpenPageList] with the non-empty lines numbered from 0.
void SaveStartPageList(const QString& config, const QStringList& lines);
QStringList StartPageList(const QString& config);

// Connection settings kept in [Connection] of the Config.
enum class TProxyMode { System = 0, None = 1, Http = 2, Socks5 = 3 };
struct TConnection {
    TProxyMode Mode = TProxyMode::System;
    QString Host;
    int Port = 0;
};
TConnection ReadConnection(const QString& config);
void WriteConnection(const QString& config, const TConnection& c);
// The proxy the process uses; a manual mode without host or port falls back to the system's.
QNetworkProxy ProxyFor(const TConnection& c);
void ApplyConnection(const QString& config);

}  // namespace BrowserSettings
