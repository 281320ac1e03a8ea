// The encoder's refusals and the stream syntax, read back from its output.
#include "chat/mpeg/Mpeg.h"
#include "chat/mpeg/MpegStream.h"
#include "chat/mpeg/MpegTables.h"
#include "engine/media/TestMediaDevices.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// This is the exact what() text of a refused Init, with a carriage return between the two
// sentences.
const char* const kInitFailed = "MPEGPas initialization failed.\rCheck the input parameters.";

// Returns the message of an EMpegError thrown by f, or the fixed text "(no failure)". Other
// exception types are not caught and reach the test runner.
std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EMpegError& e) {
        return e.what();
    }
    return "(no failure)";
}

// Spells out bits from the most significant one down, so byte 0xA0 becomes "10100000".
QString Bits(const QByteArray& bytes)
{
    QString out;
    for (const char c : bytes)
        for (int b = 7; b >= 0; --b)
            out += (uchar(c) >> b) & 1 ? '1' : '0';
    return out;
}

// Positions just after each picture start code.
std::vector<qsizetype> PictureStarts(const QByteArray& bytes)
{
    std::vector<qsizetype> starts;
    const QByteArray code = QByteArray::fromHex("00000100");
    // Each search resumes past the four code bytes just found, so one start code is never counted
    // twice.
    for (qsizetype at = bytes.indexOf(code); at >= 0; at = bytes.indexOf(code, at + 4))
        starts.push_back(at + 4);
    return starts;
}

// A device that notes the size of every write and can be made to fail.
class TWriteLog : public QIODevice {
public:
    // Records the length of every writeData call in order; Data holds all the bytes accepted.
    std::vector<qint64> Writes;
    bool Fail = false;
    QByteArray Data;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        // While Fail is set, every write returns -1 with this error string, which the encoder is
        // expected to carry into its exception message.
        if (Fail) {
            setErrorString("disk full");
            return -1;
        }
        Writes.push_back(len);
        Data.append(data, len);
        return len;
    }
};

}  // namespace

TEST(MpegSyntax, RefusesBadParametersAndBitmaps)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    struct Case {
        int Width, Height, Rate, Quantiser;
        bool Accepted;
    };
    // The accepted rows mark the edges: sizes up to 4095, quantiser 1 to 31, rate index 0 or 1.
    // The refused rows step one past each of those edges, or use zero.
    const Case cases[] = {
        {4095, 4095, 1, 31, true}, {1, 1, 0, 1, true},    {0, 120, 1, 4, false}, {160, 0, 1, 4, false},
        {4096, 16, 1, 4, false},   {16, 4096, 1, 4, false}, {16, 16, 1, 0, false}, {16, 16, 1, 32, false},
        {16, 16, 8, 4, false},     {16, 16, -1, 4, false},
    };
    for (const Case& c : cases) {
        TMpeg mpeg;
        const std::string message = MessageOf([&] { mpeg.Init(c.Width, c.Height, &out, c.Rate, 2000, c.Quantiser); });
        EXPECT_EQ(message, c.Accepted ? "(no failure)" : kInitFailed) << c.Width << "x" << c.Height << " q" << c.Quantiser;
        // A refused Init leaves the encoder uninitialised.
        EXPECT_EQ(mpeg.Initialised(), c.Accepted);
    }

    TMpeg mpeg;
    // AddFrame before Init throws.
    EXPECT_EQ(MessageOf([&] { mpeg.AddFrame(QImage(160, 120, QImage::Format_RGB888)); }), "MPEGPas not initialized");
    mpeg.Init(160, 120, &out, 1, 2000, 4);
    // Calling Init on an encoder that is already initialised is refused with the same text as bad
    // parameters.
    EXPECT_EQ(MessageOf([&] { mpeg.Init(160, 120, &out, 1, 2000, 4); }), kInitFailed);
    // Size is looked at before the pixel format.
    EXPECT_EQ(MessageOf([&] { mpeg.AddFrame(QImage(160, 121, QImage::Format_RGB16)); }), "MPEGPas: Bitmap has different size");
    EXPECT_EQ(MessageOf([&] { mpeg.AddFrame(QImage(161, 120, QImage::Format_RGB888)); }), "MPEGPas: Bitmap has different size");
    // These formats all get the same refusal, including a 32-bit premultiplied one.
    for (const QImage::Format format : {QImage::Format_RGB16, QImage::Format_Indexed8, QImage::Format_Grayscale8,
                                         QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA64})
        EXPECT_EQ(MessageOf([&] { mpeg.AddFrame(QImage(160, 120, format)); }), "MPEGPas: Bitmap must be 24 or 32 bit")
            << format;
    // Refused frames are not counted.
    EXPECT_EQ(mpeg.FrameCount(), 0);
    mpeg.Finish();
    const qint64 size = out.size();
    // A second Finish writes nothing more.
    mpeg.Finish();
    EXPECT_EQ(out.size(), size);
    // After Finish, the encoder refuses frames just as it does before Init.
    EXPECT_EQ(MessageOf([&] { mpeg.AddFrame(QImage(160, 120, QImage::Format_RGB888)); }), "MPEGPas not initialized");
    // A finished encoder starts again.
    EXPECT_EQ(MessageOf([&] { mpeg.Init(160, 120, &out, 1, 2000, 4); }), "(no failure)");
}

TEST(MpegSyntax, EveryPixelFormatReadsItsOwnChannelOrder)
{
    const QImage picture = TTestMediaDevices::Pattern(5, 48, 32, false);
    QByteArray first;
    // The same picture stored in five pixel layouts must give byte-identical streams.
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_BGR888, QImage::Format_RGB32,
                                         QImage::Format_ARGB32, QImage::Format_RGBX8888}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        TMpeg mpeg;
        mpeg.Init(48, 32, &out, 1, 2000, 4);
        mpeg.AddFrame(picture.convertToFormat(format));
        mpeg.Finish();
        if (first.isEmpty()) {
            first = out.data();
        } else {
            EXPECT_EQ(out.data(), first) << format;
        }
    }
    // A different picture gives a different stream, so the comparison above means something.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TMpeg mpeg;
    mpeg.Init(48, 32, &out, 1, 2000, 4);
    // Swapping red and blue stands in for a reader that gets the channel order wrong, and it must
    // change the output.
    mpeg.AddFrame(picture.rgbSwapped());
    mpeg.Finish();
    EXPECT_NE(out.data(), first);
}

TEST(MpegSyntax, PictureHeadersIThenPWithWrappingTemporalReference)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TMpeg mpeg;
    // 1026 pictures carry the 10-bit temporal reference past its wrap at 1024.
    mpeg.Init(16, 16, &out, 0, 2000, 4);
    const QImage picture = TTestMediaDevices::Pattern(1, 16, 16, false);
    for (int i = 0; i < 1026; ++i)
        mpeg.AddFrame(picture);
    mpeg.Finish();
    const QByteArray bytes = out.data();
    const std::vector<qsizetype> starts = PictureStarts(bytes);
    ASSERT_EQ(starts.size(), 1026u);
    for (size_t i = 0; i < starts.size(); ++i) {
        // The 40 bits after the start code hold a 10-bit temporal reference and a 3-bit picture
        // type (1 for I, 2 for P). Next comes the 16-bit vbv_delay, then, in a P-picture, the
        // full-pel flag and a 3-bit forward f_code.
        const QString bits = Bits(bytes.mid(starts[i], 5));
        const int reference = bits.left(10).toInt(nullptr, 2);
        const int type = bits.mid(10, 3).toInt(nullptr, 2);
        // Picture 1024 has reference 0 and picture 1025 has reference 1.
        ASSERT_EQ(reference, int(i % 1024)) << "picture " << i;
        ASSERT_EQ(type, i == 0 ? 1 : 2) << "picture " << i;
        // vbv_delay all ones; a P-picture then has full-pel vectors with f_code 1.
        ASSERT_EQ(bits.mid(13, 16), QString(16, '1'));
        if (i > 0) {
            ASSERT_EQ(bits.mid(29, 4), "1001");
        }
    }
    // Slice 1 with the quantiser scale follows each picture header.
    EXPECT_EQ(bytes.mid(starts[0] + 4, 4), QByteArray::fromHex("00000101"));
    EXPECT_EQ(bytes.mid(starts[1] + 5, 4), QByteArray::fromHex("00000101"));
    // The slice begins with a 5-bit quantiser scale of 4, written "00100".
    EXPECT_TRUE(Bits(bytes.mid(starts[1] + 9, 1)).startsWith("00100"));
}

TEST(MpegSyntax, BlockCodesDcDifferencesAndEscapes)
{
    struct Case {
        const char* What;
        int Component;
        std::vector<std::pair<int, int>> Levels;  // (zig-zag position, level); position 0 is DC
        const char* Expected;
    };
    // DC predictors start at 128 at every picture header.
    const Case cases[] = {
        {"luminance DC +1", 0, {{0, 129}}, "00" "1" "10"},
        {"luminance DC -1", 0, {{0, 127}}, "00" "0" "10"},
        {"chrominance DC -1", 1, {{0, 127}}, "01" "0" "10"},
        {"luminance DC +0", 0, {{0, 128}}, "100" "10"},
        {"luminance DC -128", 0, {{0, 0}}, "1111110" "01111111" "10"},
        {"run 0 level 127", 0, {{0, 128}, {1, 127}}, "100" "000001" "000000" "01111111" "10"},
        {"run 0 level -127", 0, {{0, 128}, {1, -127}}, "100" "000001" "000000" "10000001" "10"},
        {"run 0 level 128", 0, {{0, 128}, {1, 128}}, "100" "000001" "000000" "00000000" "10000000" "10"},
        {"run 0 level -128", 0, {{0, 128}, {1, -128}}, "100" "000001" "000000" "10000000" "10000000" "10"},
        {"run 0 level -255", 0, {{0, 128}, {1, -255}}, "100" "000001" "000000" "10000000" "00000001" "10"},
        {"run 0 level 31 from the table", 0, {{0, 128}, {1, 31}}, "100" "00000000010000" "0" "10"},
        {"run 0 level 32 escaped", 0, {{0, 128}, {1, 32}}, "100" "000001" "000000" "00100000" "10"},
        {"run 1 level 8 escaped", 0, {{0, 128}, {2, 8}}, "100" "000001" "000001" "00001000" "10"},
        {"run 26 level -1 from the table", 0, {{0, 128}, {27, -1}}, "100" "0000000011011" "1" "10"},
        {"run 27 level 1 escaped", 0, {{0, 128}, {28, 1}}, "100" "000001" "011011" "00000001" "10"},
        {"runs in zig-zag order", 0, {{0, 128}, {1, 1}, {3, -2}}, "100" "11" "0" "000110" "1" "10"},
    };
    // The cases use the MPEG-1 codes. A DC size code comes first (size 1 is "00"), then the
    // difference bits, where negatives are offset so that -128 becomes 127. An escape is "000001",
    // then a 6-bit run, then an 8-bit level. Levels of 128 and above in size are written as 16
    // bits: for example -255 becomes "10000000" "00000001". Every block ends with "10".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        TMpegStream stream;
        stream.Attach(&out);
        stream.WritePictureHeader(true);  // predictors reset; 4 aligned bytes after the start code
        stream.WriteSliceHeader(4);
        int16_t levels[64] = {};
        for (const auto& [position, level] : c.Levels)
            levels[mpegdat::ZigZag[position]] = int16_t(level);
        stream.WriteBlock(levels, c.Component);
        stream.Flush();
        // Skips the picture start code and header (8 bytes), the slice start code (4 bytes), then
        // 5 quantiser bits and 1 extra bit, which is 102 bits in all.
        const QString bits = Bits(out.data()).mid((8 + 4) * 8 + 6);
        EXPECT_TRUE(bits.startsWith(c.Expected)) << qPrintable(bits);
        // After the expected codes only zero padding from Flush may follow, so nothing extra was
        // written.
        EXPECT_FALSE(bits.mid(int(strlen(c.Expected))).contains('1')) << qPrintable(bits);
    }
}

TEST(MpegSyntax, OutputGoesOutIn4096ByteWritesAndFailuresAreReported)
{
    TWriteLog log;
    log.open(QIODevice::WriteOnly);
    TMpeg mpeg;
    mpeg.Init(160, 120, &log, 1, 2000, 4);
    for (int n = 0; n < 20; ++n)
        mpeg.AddFrame(TTestMediaDevices::Pattern(n, 160, 120, true));
    // Bytes reach the device before Finish, so output is written while encoding, not held back
    // until the end.
    EXPECT_TRUE(log.Data.startsWith(QByteArray::fromHex("000001B3")));
    mpeg.Finish();
    ASSERT_GE(log.Writes.size(), 2u);
    // Every write except the last is exactly 4096 bytes; the last holds what remains.
    for (size_t i = 0; i + 1 < log.Writes.size(); ++i)
        EXPECT_EQ(log.Writes[i], 4096) << "write " << i;
    EXPECT_LE(log.Writes.back(), 4096);
    EXPECT_TRUE(log.Data.endsWith(QByteArray::fromHex("000001B7")));

    TWriteLog failing;
    failing.open(QIODevice::WriteOnly);
    failing.Fail = true;
    TMpeg broken;
    broken.Init(160, 120, &failing, 1, 2000, 4);
    // The device's failure must come out of AddFrame as an EMpegError carrying the device's error
    // string. MessageOf catches only that type.
    const std::string message = MessageOf([&] {
        for (int n = 0; n < 20; ++n)
            broken.AddFrame(TTestMediaDevices::Pattern(n, 160, 120, true));
    });
    EXPECT_NE(message.find("disk full"), std::string::npos) << message;
}

TEST(MpegSyntax, IdenticalFramesCopyEveryMacroblockWhoseBlockLiesInside)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TMpeg mpeg;
    mpeg.Init(160, 120, &out, 1, 2000, 4);
    const QImage picture = TTestMediaDevices::Pattern(2, 160, 120, false);
    mpeg.AddFrame(picture);
    mpeg.AddFrame(picture);
    mpeg.Finish();
    const QByteArray bytes = out.data();
    const std::vector<qsizetype> starts = PictureStarts(bytes);
    ASSERT_EQ(starts.size(), 2u);
    // After the P-picture header (5 bytes), slice 1 (4 bytes) and its 6 bits:
    // 7 rows of 10 macroblocks "1" "001" (motion copy) with a vector of at
    // most a pixel (the reference is the decoded I-picture, not the source);
    // the last row's blocks reach below the picture, so it starts intra.
    const QString bits = Bits(bytes.mid(starts[1] + 9, 200)).mid(6);
    qsizetype at = 0;
    // Matches one motion code from the table, trying magnitudes 0 to 16. It moves past the code,
    // and past the sign bit for non-zero magnitudes, and returns the magnitude, or -1 if nothing
    // matches.
    auto motionCode = [&]() {
        for (int v = 0; v <= 16; ++v) {
            const mpegdat::TVlc& vlc = mpegdat::MotionCode[v];
            const QString code = QString::number(vlc.Code, 2).rightJustified(vlc.Bits, '0');
            if (bits.mid(at, vlc.Bits) == code) {
                at += vlc.Bits + (v ? 1 : 0);
                return v;
            }
        }
        return -1;
    };
    // A 160x120 picture has 10 macroblocks across; the 7 full rows give 70, and an eighth row only
    // partly inside the picture follows.
    for (int mb = 0; mb < 70; ++mb) {
        ASSERT_EQ(bits.mid(at, 4), "1001") << "macroblock " << mb;
        at += 4;
        const int dx = motionCode(), dy = motionCode();
        // Each vector component is accepted only with a magnitude from 0 to 2.
        ASSERT_TRUE(dx >= 0 && dx <= 2 && dy >= 0 && dy <= 2) << "macroblock " << mb;
    }
    // The next code must be an address increment of 1 followed by the intra macroblock type
    // "00011".
    EXPECT_EQ(bits.mid(at, 6), "100011");
}
