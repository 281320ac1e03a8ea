/*
 * Runs the system's ffprobe and ffmpeg as child processes, each with its own home and config
 * folders, and turns their output into values the encoder tests can check. Probe output is
 * returned as text, frame types as cleaned CSV lines, and decoded video as one luminance plane per
 * picture, cut from raw yuv420p. SourceLuma produces the plane the encoder itself computes from a
 * bitmap, and LumaPsnr compares the two. EncodeFile drives TMpeg in the order it needs: Init once,
 * AddFrame for each frame, then Finish.
 */
#include "FfmpegTools.h"

#include "chat/mpeg/Mpeg.h"
#include "chat/mpeg/MpegImage.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <stdexcept>

namespace mpegtest {

// The temporary folder is static, so it is created on the first call and shared by every later run
// in this process.
TRun Run(const QString& program, const QStringList& arguments)
{
    // Programs run with folders of their own, apart from other runs on this machine.
    static QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        env.insert(QString::fromLatin1(name), home.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    TRun run;
    // If the program cannot be started within 20 seconds, the result keeps ExitCode -1 and empty
    // output.
    if (!p.waitForStarted(20000))
        return run;
    // Closing stdin gives a program that reads its input an immediate end of input instead of a
    // wait.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // A crashed program reports -1, the same as one that never started.
    run.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.Out = p.readAllStandardOutput();
    run.Err = p.readAllStandardError();
    return run;
}

QString ProbeStream(const QString& file, const QStringList& extra)
{
    QStringList args = {"-v", "error"};
    args << extra;
    args << QStringList{"-select_streams", "v:0", "-count_frames", "-show_entries",
                        "stream=codec_name,width,height,r_frame_rate,nb_read_frames", "-of", "default=nw=1", file};
    const TRun run = Run("ffprobe", args);
    // Errors are appended after the normal output so they appear in the failing assertion's
    // message.
    return QString::fromUtf8(run.Out + run.Err).trimmed();
}

QStringList FrameTypes(const QString& file)
{
    const TRun run = Run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pict_type,key_frame",
                                     "-of", "csv=p=0", file});
    QStringList types;
    for (QString line : QString::fromUtf8(run.Out).split('\n', Qt::SkipEmptyParts)) {
        // Empty trailing CSV fields leave commas at the end of a line. These are removed so each
        // entry reads like "1,I".
        while (line.endsWith(','))
            line.chop(1);
        types << line;
    }
    return types;
}

TDecoded Decode(const QString& file, int width, int height)
{
    const TRun run = Run("ffmpeg", {"-hide_banner", "-nostdin", "-v", "error", "-xerror", "-i", file, "-fps_mode",
                                    "passthrough", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
    TDecoded decoded;
    decoded.Errors = QString::fromUtf8(run.Err).trimmed();
    // ffmpeg is run with -xerror, so it stops at the first decoding error. Any stderr text at all
    // counts as a failure, even with exit code 0.
    decoded.Ok = run.ExitCode == 0 && decoded.Errors.isEmpty();
    const qsizetype luma = qsizetype(width) * height;
    // Gives the size of one yuv420p picture: the luma plane plus two chroma planes of half the
    // width and height, rounded up. For 160x120 that is 19200 + 2*80*60 = 28800; for 17x33 it is
    // 561 + 2*9*17 = 867.
    const qsizetype frame = luma + 2 * qsizetype((width + 1) / 2) * ((height + 1) / 2);
    // Only whole pictures are taken, and from each only its first luma bytes, which are the Y
    // plane.
    for (qsizetype at = 0; at + frame <= run.Out.size(); at += frame)
        decoded.Luma.push_back(run.Out.mid(at, luma));
    // A partial picture left over at the end means the byte stream does not match the expected
    // size.
    if (run.Out.size() % frame != 0)
        decoded.Ok = false;
    return decoded;
}

QByteArray SourceLuma(const QImage& bitmap)
{
    TMpegImage image;
    image.LoadFromBitmap(bitmap);
    QByteArray out;
    // Only width bytes are copied from each row, giving a width x height plane laid out like a
    // plane from Decode.
    for (int y = 0; y < bitmap.height(); ++y)
        out.append(reinterpret_cast<const char*>(image.Y.Row(y)), bitmap.width());
    return out;
}

double LumaPsnr(const QByteArray& a, const QByteArray& b)
{
    // Mismatched or empty planes return 0, which fails every quality floor the tests use.
    if (a.size() != b.size() || a.isEmpty())
        return 0;
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const double d = double(uchar(a[i])) - double(uchar(b[i]));
        sum += d * d;
    }
    const double mse = sum / double(a.size());
    // Identical planes return 99 instead of an infinite value. An MSE of 1 gives 10*log10(65025),
    // about 48.1 dB.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

void EncodeFile(const QString& file, const std::vector<QImage>& frames, int rateIndex, int threshold, int quantiser)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot create " + file.toStdString());
    TMpeg mpeg;
    // The picture size comes from the first frame. Every later frame must match it, because
    // AddFrame refuses other sizes.
    mpeg.Init(frames.front().width(), frames.front().height(), &f, rateIndex, threshold, quantiser);
    for (const QImage& frame : frames)
        mpeg.AddFrame(frame);
    // Finish writes the end of the stream; the file is closed when f is destroyed.
    mpeg.Finish();
}

}  // namespace mpegtest
