#pragma once
// Runs Debian's ffprobe and ffmpeg on files the encoder wrote, and compares
// decoded pictures with the luminance the encoder was given.
#include "NoisyPattern.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace mpegtest {

struct TRun {
    int ExitCode = -1;
    QByteArray Out, Err;
};

TRun Run(const QString& program, const QStringList& arguments);

// ffprobe's "key=value" lines for the first video stream (frames counted).
QString ProbeStream(const QString& file, const QStringList& extra = {});
// "key_frame,pict_type" of every frame.
QStringList FrameTypes(const QString& file);

struct TDecoded {
    bool Ok = false;
    QString Errors;                    // what ffmpeg said with -v error -xerror
    std::vector<QByteArray> Luma;      // one width x height plane per picture
};
TDecoded Decode(const QString& file, int width, int height);

// The luminance plane the encoder derives from a bitmap (width x height).
QByteArray SourceLuma(const QImage& bitmap);
double LumaPsnr(const QByteArray& a, const QByteArray& b);

// Encodes the frames with the room's parameters into file.
void EncodeFile(const QString& file, const std::vector<QImage>& frames, int rateIndex = 1, int threshold = 2000,
                int quantiser = 4);

}  // namespace mpegtest
