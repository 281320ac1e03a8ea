#pragma once
// Three engines (alice, bob, carol) logged in to an in-process stand-in server
// that runs the login, team and room services.
#include "engine/login/LoginFixture.h"
#include "engine/model/Room.h"
#include "engine/model/SearchTeamResultRecord.h"
#include "engine/protocol/QuorvixException.h"
#include "standin/handlers/RoomService.h"
#include "standin/handlers/TeamService.h"

class TeamsTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        fTeams = std::make_unique<TTeamService>(*fServer, *fStore, *fService);
        fRooms = std::make_unique<TRoomService>(*fServer, *fStore, *fService);
    }

    void TearDown() override
    {
        LoginTest::TearDown();
        fRooms.reset();
        fTeams.reset();
    }

    // Logs the three in and returns them as A, B, C.
    void LoginThree()
    {
        A = &NewClient();
        B = &NewClient();
        C = &NewClient();
        ASSERT_TRUE(LoginAndWait(*A, QStringLiteral("alice"), QStringLiteral("secret")));
        ASSERT_TRUE(LoginAndWait(*B, QStringLiteral("bob"), QStringLiteral("bobpw")));
        ASSERT_TRUE(LoginAndWait(*C, QStringLiteral("carol"), QStringLiteral("carolpw")));
    }

    static bool Listed(const TQuorvixClient& c, int32_t id) { return bool(c.FindTeam(id)); }

    std::unique_ptr<TTeamService> fTeams;
    std::unique_ptr<TRoomService> fRooms;
    TQuorvixClient* A = nullptr;
    TQuorvixClient* B = nullptr;
    TQuorvixClient* C = nullptr;
};
