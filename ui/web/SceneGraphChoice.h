#pragma once
// Web views draw through Qt Quick. On an X server without a graphics card
// (Xvfb, remote desktops) OpenGL is Mesa's software rasterizer, whose
// frames keep memory that is never given back: a chat window with a few
// messages a second grew the messenger by about 0.6 MB a second. There Qt
// Quick's own software renderer draws the views instead, with no OpenGL.
// Call after the application object exists and before the first web view
// (and its web profile) is made; later calls give the first call's answer.
// Returns true when the software renderer was chosen.
bool UseSoftwareScenesWithoutGpu();
