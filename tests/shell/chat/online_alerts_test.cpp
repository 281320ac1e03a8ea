// A friend coming online and going offline shows the toast the messenger
// raises for it, once each change (the offline one when the user asked for it).
#include "ChatFixture.h"

#include "chat/notices/AlertForm.h"
#include "suite/config/UserSettings.h"

#include <QLabel>

namespace {

QStringList AlertTexts()
{
    QStringList texts;
    for (TAlertForm* alert : TAlertForm::Alerts())
        if (auto* toast = dynamic_cast<TOnlineOfflineAlertForm*>(alert))
            texts << toast->lblMsg->text();
    return texts;
}

}  // namespace

TEST_F(ChatTest, AFriendsLoginAndLogoutEachShowTheirToast)
{
    const TAlertTiming usual = TAlertForm::Timing();
    TAlertForm::Timing().WaitCycles = 100000;  // the toasts stay while the test reads them
    Alice().UserConfig->HintAndSound.ShowHintOnOffline = true;
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    EXPECT_TRUE(qxtest::WaitFor([] { return AlertTexts().contains(QStringLiteral("刚刚上线")); }))
        << qPrintable(AlertTexts().join(QLatin1Char(',')));
    bob.Logout();
    EXPECT_TRUE(qxtest::WaitFor([] { return AlertTexts().contains(QStringLiteral("刚刚下线")); }))
        << qPrintable(AlertTexts().join(QLatin1Char(',')));
    EXPECT_EQ(AlertTexts().count(QStringLiteral("刚刚上线")), 1);
    TAlertForm::FreeAll();
    TAlertForm::Timing() = usual;
}
