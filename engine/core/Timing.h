#pragma once
// Every time-out and period of the engine, in milliseconds unless the name
// says otherwise, with the system's values. Tests shrink a copy instead of
// waiting minutes; each engine carries its own (TQuorvixClient::Times()).
#include <cstdint>

struct Timing {
    // Connecting and logging in.
    uint32_t ConnectTimeout = 60000;        // wait for the login or registration result
    uint32_t ConnectPollInterval = 10;      // the connect thread's look at the flags
    uint32_t KeyPairRetryDelay = 1000;      // after the RSA self-test raised
    uint32_t ConfigReadRetryDelay = 1000;   // after ClientConfig.XML could not be read
    int ConfigReadTries = 30;

    // Supervision.
    uint32_t HeartbeatInterval = 60000;     // silence on our side before a heartbeat
    uint32_t ReceiveTimeout = 300000;       // silence from the server before giving up
    uint32_t IdleTransmitterTimeout = 180000;
    uint32_t SupervisionRoundPause = 1000;  // before each round
    uint32_t SupervisionStepPause = 100;    // after each step of a round
    uint32_t ResendAge = 10000;             // a pending message is sent again
    uint32_t RelayResendAge = 30000;        // ... and through the server relay
    uint32_t MessageFailAge = 60000;        // ... and given up
    uint32_t LeaveReturnWindow = 10000;     // activity that ends an automatic leave
    int CursorActivityPixels = 5;
    uint32_t SupervisionEndWaitStep = 100;  // the clean-up waits for the supervision
    int SupervisionEndWaitSteps = 101;

    // Automatic reconnection.
    uint32_t ReconnectCountdownStep = 1000; // one "second" of the countdown
    uint32_t ReconnectConnectWaitStep = 100;
    uint32_t ReconnectConnectAbandon = 120000;  // a hung connect thread is given up

    // Pending messages.
    uint32_t MessageIDRetryDelay = 100;     // a tick count already used as an id
};
