// The demo seed that scripts/run.sh and the installed tree start the
// stand-in with: every account can file a friend in a group of its own.
#include "standin/store/AccountStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

// Loads the shipped seed into a real store and checks the store against the raw JSON: every listed
// account must end up with at least one group, and every friends entry's group id must be among
// its owner's groups.
TEST(DemoSeed, EveryAccountHasAFriendGroupAndEveryFriendSitsInOne)
{
    QFile file(QStringLiteral(QX_SOURCE_DIR "/data/standin/demo-seed.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray json = file.readAll();
    TAccountStore store;
    // Seeded from the same bytes that are parsed below, so both checks look at exactly what the
    // store read.
    store.SeedJson(json);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    const QJsonArray accounts = root.value(QStringLiteral("accounts")).toArray();
    ASSERT_FALSE(accounts.isEmpty());
    for (const QJsonValue& v : accounts) {
        const QString login = v.toObject().value(QStringLiteral("login")).toString();
        EXPECT_FALSE(store.Groups(login).empty()) << qPrintable(login);
    }
    for (const QJsonValue& v : root.value(QStringLiteral("friends")).toArray()) {
        const QJsonObject f = v.toObject();
        const QString owner = f.value(QStringLiteral("owner")).toString();
        bool known = false;
        for (const auto& g : store.Groups(owner))
            known = known || g.ID == f.value(QStringLiteral("group")).toString();
        EXPECT_TRUE(known) << qPrintable(owner) << " files " << qPrintable(f.value(QStringLiteral("friend")).toString());
    }
}
