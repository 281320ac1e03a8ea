#pragma once
// Every wait and period of the messenger's shell in one place; tests shrink
// their own copy.
struct TShellTiming {
    int OSBootWaitMs = 10000;       // start at log-on: let the desktop settle first
    int InstanceWaitMs = 30000;     // a second start waits this long for the first one's window
    int InstancePollMs = 50;
    int QuitWaitStepMs = 100;       // quit: steps of waiting for chat windows to go
    int QuitWaitSteps = 101;        // ... given up after this many
};
