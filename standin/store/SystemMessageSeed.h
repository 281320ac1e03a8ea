#pragma once
// What a seed file (or a push of the running server) says about system
// messages ("systemMessages": each is queued for every user at each session
// start), the advertisement settings ("advertisement") and the web tabs
// ("webTabs"). In addresses "{web}" stands for the stand-in's file server and
// "{site}" for its web service. The demo advertisement page is written into
// the file server's folder.
#include "standin/store/ContactStore.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

struct TSeedAddresses {
    TSeedAddresses(const QString& web = QString(), const QString& site = QString()) : Web(web), Site(site) {}
    QString Web;   // the file server, "http://127.0.0.1:<port>"
    QString Site;  // the web service, empty when it does not run
    QString Expand(const QString& address) const;
};

TContactStore::SystemMessage SystemMessageFromJson(const QJsonObject& o, const TSeedAddresses& at);
TContactStore::Advertisement AdvertisementFromJson(const QJsonObject& o, const TSeedAddresses& at);
TContactStore::WebTab WebTabFromJson(const QJsonObject& o, const TSeedAddresses& at);

std::vector<TContactStore::SystemMessage> ReadSeedSystemMessages(const QString& seedFile, const TSeedAddresses& at);
std::optional<TContactStore::Advertisement> ReadSeedAdvertisement(const QString& seedFile, const TSeedAddresses& at);
std::vector<TContactStore::WebTab> ReadSeedWebTabs(const QString& seedFile, const TSeedAddresses& at);
// The file server and the web service may listen on other ports than in an
// earlier run: the stored addresses follow them. stateFile keeps the
// addresses of the run before.
void KeepStoredAddressesCurrent(TContactStore& store, const QString& stateFile, const TSeedAddresses& at);
// "<web folder>/ads/demo.html"; returns its address below webBaseUrl.
QString WriteDemoAdvertisementPage(const QString& webFolder, const QString& webBaseUrl);
// The icon "<files folder>/<name>" of a web tab of the seed: the picture of
// that name beside seedFile, or, when the seed brings none, a plain 32 by 32
// square so that the tab still has one.
bool WriteDemoTabIcon(const QString& filesFolder, const QString& name, const QString& seedFile = QString());
