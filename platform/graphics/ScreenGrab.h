#pragma once
// The whole primary screen as a picture, for the screen capture window.
#include <QImage>
#include <QString>

struct TScreenGrab {
    QImage Image;                 // device pixels; null when the grab failed
    qreal DevicePixelRatio = 1;   // device pixels per window pixel
    QString Error;                // why there is no picture
};

// Grabs the primary screen now. Needs a QGuiApplication.
TScreenGrab GrabPrimaryScreen();
