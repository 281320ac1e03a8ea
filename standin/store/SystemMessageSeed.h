#pragma once
// System messages of a seed file ("systemMessages"): each is queued for
// every user at each session start. "{web}" in an address stands for the
// stand-in's web server. The demo advertisement page is written into the web
// server's folder unless it is already there.
#include "standin/store/ContactStore.h"

#include <QString>
#include <vector>

std::vector<TContactStore::SystemMessage> ReadSeedSystemMessages(const QString& seedFile, const QString& webBaseUrl);
// "<web folder>/ads/demo.html"; returns its address below webBaseUrl.
QString WriteDemoAdvertisementPage(const QString& webFolder, const QString& webBaseUrl);
