#pragma once
// Main-window tests that make calls: the stand-in's call relay and test
// cameras are started beside the chat fixture's servers.
#include "ChatFixture.h"

#include "chat/calls/VideoImage.h"
#include "support/CallRig.h"
#include "support/TestSupport.h"

class CallChatTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(fRig.Start(*fServer, *fService, fTemp.path()));
    }

    void TearDown() override
    {
        ChatTest::TearDown();
        fRig.Stop();
    }

    // The picture leans to the camera's colour (each test camera has its own).
    static bool Shows(TVideoImage* image, const QColor& lean)
    {
        return qxtest::WaitFor([&] { return qxtest::ColourLean(image->Image()) == lean; }, 15000);
    }

    TCallRig fRig;
};
