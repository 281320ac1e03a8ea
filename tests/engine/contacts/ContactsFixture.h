#pragma once
// The login fixture plus the contact service of the stand-in and its web
// server of head images, with accounts for each friend-validation type.
#include "engine/login/LoginFixture.h"
#include "standin/handlers/ContactService.h"
#include "standin/http/StandinHttpServer.h"
#include "standin/store/ContactStore.h"

class ContactsTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        fHttp = std::make_unique<TStandinHttpServer>(fTemp.path() + QStringLiteral("/http"));
        ASSERT_TRUE(fHttp->Listen(0));
        fContacts = std::make_unique<TContactStore>(*fStore);
        fContactService = std::make_unique<TContactService>(*fServer, *fService, *fStore, *fContacts, fHttp.get());
        for (const char* login : {"dave", "erin", "frank", "gina"})
            AddAccount(QString::fromLatin1(login), QStringLiteral("pw"));
        // erin gets type 0 and frank type 2, while dave and gina keep whatever AddAccount gives
        // them.
        fContacts->SetValidateType(QStringLiteral("erin"), QStringLiteral("0"));
        fContacts->SetValidateType(QStringLiteral("frank"), QStringLiteral("2"));
    }

    void TearDown() override
    {
        LoginTest::TearDown();
        fContactService.reset();
    }

    // Uses EXPECT rather than ASSERT because a gtest ASSERT can only return from a void function;
    // a failed login is reported and the client is still returned.
    TQuorvixClient& LoggedIn(const QString& login, const QString& password)
    {
        TQuorvixClient& c = NewClient();
        EXPECT_TRUE(LoginAndWait(c, login, password));
        return c;
    }

    std::unique_ptr<TStandinHttpServer> fHttp;
    std::unique_ptr<TContactStore> fContacts;
    std::unique_ptr<TContactService> fContactService;
};
