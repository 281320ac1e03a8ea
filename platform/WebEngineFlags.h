#pragma once
// Chromium refuses to start its sandbox for the root user and ends the whole
// process when a page is first made. A program run as root (the local demo
// on a fresh machine, CI) turns the sandbox off instead; other users keep it.
// Call before the application object exists.
void AllowWebEngineAsRoot();
