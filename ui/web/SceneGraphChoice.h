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

// Before the application object exists: on a machine with no graphics device
// at all (no DRM or NVIDIA device node) OpenGL can only be the software
// rasterizer, so the software renderer is chosen without asking OpenGL, and
// Qt is told to make no OpenGL context. Otherwise the web engine's shared
// context loads the rasterizer at start-up, which costs a noticeable part of
// a second and tens of MB that nothing uses. A backend or GL integration the
// user chose stands. Returns true when OpenGL was turned off.
bool SkipOpenGLWithoutGraphicsDevice();
