#pragma once
// Every wait and period of the messenger's shell in one place; tests shrink
// their own copy.
struct TShellTiming {
    int OSBootWaitMs = 10000;       // start at log-on: let the desktop settle first
    int InstanceWaitMs = 30000;     // a second start waits this long for the first one's window
    int InstancePollMs = 50;
    int QuitWaitStepMs = 100;       // quit: steps of waiting for chat windows to go
    int QuitWaitSteps = 101;        // ... given up after this many
    int SystemMessageTickMs = 1000; // pushed system messages count their delay down in these steps
    int DisplayWaitMs = 10000;      // a chat window's display gets this long to load before events go to it anyway
    int ShareIntervalMs = 5000;     // comment shares and recommendations leave one per interval
};
