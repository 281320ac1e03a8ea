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

    // Supervision.
    uint32_t HeartbeatInterval = 60000;     // silence on our side before a heartbeat
    uint32_t ReceiveTimeout = 300000;       // silence from the server before giving up
    uint32_t IdleTransmitterTimeout = 180000;
    uint32_t SupervisionRoundPause = 1000;  // before each round
    uint32_t SupervisionStepPause = 100;    // after each step of a round
    uint32_t ResendAge = 10000;             // a pending message is sent again
    uint32_t RelayResendAge = 30000;        // ... and through the server relay
    uint32_t MessageFailAge = 60000;        // ... and given up
    uint32_t AutoLeaveMinute = 60000;       // the unit of AutoLeaveInterval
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

    // Peer-to-peer channels and received messages.
    uint32_t BoxIdRetryDelay = 20;          // a tick count already used as a channel id
    uint32_t ProbePause = 200;              // before each of the probes after a link change
    int ProbeSends = 5;
    uint32_t UDPHelloPause = 20;            // after each UDP hello
    int UDPHelloSends = 5;
    uint32_t HandshakeWaitStep = 10;        // a new outgoing connection waits for its reply
    int HandshakeWaitSteps = 600;
    uint32_t NegotiationWindow = 60000;     // a channel negotiates on its own this long
    uint32_t UDPOfferFrom = 8000;           // offer UDP if not yet done
    uint32_t AddressQueryFrom = 3000;       // ask the server again for the public address
    uint32_t PeerKeepAliveInterval = 10000; // on direct links
    uint32_t PeerConnectTimeout = 15000;    // one direct connect to a peer
    int ReceivedMessagesLimit = 4096;       // received messages kept to spot a second delivery

    // Fast stream transfers (peer-to-peer files).
    uint32_t FastStreamIdleTimeout = 30000;  // no block or acknowledgement, also before the first: failure
    uint32_t FastStreamResendAge = 5000;     // an unacknowledged block is sent again
    uint32_t FastStreamCheckInterval = 1000; // the transfers' time-out check
    uint32_t FastStreamLinkWaitStep = 60;    // the receiver waits for a direct link
    int FastStreamLinkWaitSteps = 100;
    uint32_t FastStreamSpeedInterval = 550;  // between speed reports
    int FastStreamUDPWindow = 64;            // blocks in flight on UDP
};
