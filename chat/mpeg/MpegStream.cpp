/*
 * Packs the encoder's bits, most significant first, into a 4096-byte buffer. Each full buffer goes
 * to the attached QIODevice, and the remainder goes out at Flush. Headers, macroblocks and blocks
 * all pass through PutBits. The picture header resets the three DC predictors to 128 and the two
 * motion predictors to 0. A motion macroblock resets the DC predictors again, and each intra block
 * updates its own component's DC predictor, so blocks must follow their picture header in decoding
 * order. WriteGopHeader restarts the temporal reference, which each picture header then advances.
 */
#include "chat/mpeg/MpegStream.h"

#include "chat/mpeg/MpegError.h"
#include "chat/mpeg/MpegTables.h"

#include <QIODevice>
#include <cstdlib>

namespace {

constexpr uint32_t kSequenceStart = 0x000001B3;
constexpr uint32_t kGroupStart = 0x000001B8;
constexpr uint32_t kPictureStart = 0x00000100;
constexpr uint32_t kFirstSliceStart = 0x00000101;
constexpr uint32_t kSequenceEnd = 0x000001B7;

// Counts significant bits, e.g. 5 (binary 101) gives 3 and 0 gives 0; used as the DC size
// category.
int BitCount(int value)
{
    int n = 0;
    for (; value; value >>= 1)
        ++n;
    return n;
}

}  // namespace

TMpegStream::TMpegStream() = default;

// Resets only the byte buffer; the temporal reference and the predictors keep their values.
void TMpegStream::Attach(QIODevice* output)
{
    fOutput = output;
    fBuffer.fill(0);
    fPosition = 0;
    fMask = 128;
    fBytesOut = 0;
}

// Writes the first count bytes of the buffer. A missing device or a short write throws, and
// BytesOut grows only after a complete write.
void TMpegStream::WriteOut(int count)
{
    if (!fOutput)
        throw EMpegError("MPEGPas: no output stream");
    const qint64 written = fOutput->write(reinterpret_cast<const char*>(fBuffer.data()), count);
    if (written != count)
        throw EMpegError("MPEGPas: cannot write the output: " + fOutput->errorString().toStdString());
    fBytesOut += count;
}

void TMpegStream::PutBit(int bit)
{
    PutBits(uint32_t(bit & 1), 1);
}

// fMask marks the next free bit of the current byte: 128 means empty, 0 means full. Example: mask
// 32 leaves 6 free bits, so 10 bits go as their top 6 into this byte and the low 4 into the next,
// which starts at mask 128. A full last byte sends the whole buffer out before the next bit is
// placed.
void TMpegStream::PutBits(uint32_t value, int n)
{
    while (n > 0) {
        if (fMask == 0) {
            fMask = 128;
            if (fPosition == BufferSize - 1) {
                WriteOut(BufferSize);
                fBuffer.fill(0);
                fPosition = 0;
            } else {
                ++fPosition;
            }
        }
        // As many bits as the current byte still takes.
        int free = 0;
        for (int m = fMask; m; m >>= 1)
            ++free;
        const int take = n < free ? n : free;
        const uint32_t bits = (value >> (n - take)) & ((1u << take) - 1);
        fBuffer[size_t(fPosition)] |= uint8_t(bits << (free - take));
        fMask >>= take;
        n -= take;
    }
}

void TMpegStream::Align()
{
    int free = 0;
    for (int m = fMask; m; m >>= 1)
        ++free;
    if (free < 8)
        PutBits(0, free);
}

// Nothing is written when the current byte at the buffer start is still empty. Otherwise the
// partly filled current byte goes out whole, with its unused low bits zero.
void TMpegStream::Flush()
{
    if (fPosition == 0 && fMask == 128)
        return;
    WriteOut(fPosition + 1);
    fBuffer.fill(0);
    fPosition = 0;
    fMask = 128;
}

void TMpegStream::WriteStartCode(uint32_t code)
{
    PutBits(code, 32);
}

void TMpegStream::WriteSequenceHeader(int width, int height, int pictureRateIndex)
{
    WriteStartCode(kSequenceStart);
    PutBits(uint32_t(width), 12);
    PutBits(uint32_t(height), 12);
    PutBits(1, 4);  // square pels
    PutBits(uint32_t(pictureRateIndex + 1), 4);
    PutBits(0x3FFFF, 18);  // variable bit rate
    PutBits(1, 1);         // marker
    PutBits(32, 10);       // VBV buffer size
    PutBits(0, 1);         // constrained parameters
    PutBits(0, 1);         // default intra matrix
    PutBits(0, 1);         // default non-intra matrix
}

// Splits picture number n into hours, minutes, seconds and picture within the second; e.g. n 100
// at 25 per second gives 0:00:04, picture 0.
void TMpegStream::WriteGopHeader(int n, int framesPerSecond)
{
    const int r = framesPerSecond;
    const int hours = n / (3600 * r);
    const int minutes = (n - 3600 * r * hours) / (60 * r);
    const int rest = n - 3600 * r * hours - 60 * r * minutes;
    Align();
    WriteStartCode(kGroupStart);
    PutBits(0, 1);  // drop frame
    PutBits(uint32_t(hours), 5);
    PutBits(uint32_t(minutes), 6);
    PutBits(1, 1);  // marker
    PutBits(uint32_t(rest / r), 6);
    PutBits(uint32_t(rest % r), 6);
    PutBits(1, 1);  // closed GOP
    PutBits(0, 1);  // broken link
    PutBits(0, 5);
    fTemporalReference = 0;
}

void TMpegStream::WritePictureHeader(bool intra)
{
    fDcPredictor = {128, 128, 128};
    fMotionPredictor = {0, 0};
    Align();
    WriteStartCode(kPictureStart);
    PutBits(uint32_t(fTemporalReference), 10);
    // The temporal reference is 10 bits wide, so it wraps from 1023 back to 0.
    fTemporalReference = (fTemporalReference + 1) & 1023;
    PutBits(intra ? 1 : 2, 3);
    PutBits(0xFFFF, 16);  // VBV delay
    if (!intra) {
        PutBits(1, 1);  // full-pel forward vectors
        PutBits(1, 3);  // forward f_code
    }
    PutBits(0, 1);  // extra_bit_picture
    Align();
}

void TMpegStream::WriteSliceHeader(int quantiserScale)
{
    WriteStartCode(kFirstSliceStart);
    PutBits(uint32_t(quantiserScale), 5);
    PutBits(0, 1);  // extra_bit_slice
}

void TMpegStream::WriteSequenceEnd()
{
    PutBits(0, 32);
    Align();
    WriteStartCode(kSequenceEnd);
}

// Writes address increment 1 and the macroblock type: intra is the 1-bit code 1 in an I-picture
// and 00011 in a P-picture.
void TMpegStream::WriteIntraMacroblock(bool iPicture)
{
    PutBits(1, 1);  // address increment 1
    if (iPicture)
        PutBits(1, 1);
    else
        PutBits(0b00011, 5);
}

void TMpegStream::WriteMotionMacroblock(int dx, int dy)
{
    // After this non-intra macroblock, the next intra block predicts its DC from 128 again.
    fDcPredictor = {128, 128, 128};
    PutBits(1, 1);      // address increment 1
    PutBits(0b001, 3);  // motion compensated, not coded
    WriteMotionVector(0, dx);
    WriteMotionVector(1, dy);
}

void TMpegStream::WriteMotionVector(int component, int value)
{
    // Codes the difference to the previous vector, wrapped by 32 into -16..16; e.g. value 10 after
    // -10 gives 20, which is sent as -12. The magnitude code comes from the table, and a sign bit
    // follows unless the difference is 0.
    int d = value - fMotionPredictor[size_t(component)];
    fMotionPredictor[size_t(component)] = value;
    if (d < -16)
        d += 32;
    else if (d > 16)
        d -= 32;
    const mpegdat::TVlc& vlc = mpegdat::MotionCode[std::abs(d)];
    PutBits(vlc.Code, vlc.Bits);
    if (d != 0)
        PutBits(d < 0 ? 1 : 0, 1);
}

void TMpegStream::WriteBlock(const int16_t levels[64], int component)
{
    if (component < 0 || component > 2)
        throw EMpegError("Wrong block kind");
    // DC difference against the component's predictor.
    const int dc = levels[0];
    const int diff = dc - fDcPredictor[size_t(component)];
    fDcPredictor[size_t(component)] = dc;
    // The DC size codes cover sizes 0..8, so differences beyond ±255 cannot be coded.
    if (diff < -255 || diff > 255)
        throw EMpegError("Invalid DC difference");
    const int size = BitCount(std::abs(diff));
    const mpegdat::TVlc& sizeCode = component == 0 ? mpegdat::DcSizeLuminance[size] : mpegdat::DcSizeChrominance[size];
    PutBits(sizeCode.Code, sizeCode.Bits);
    // A negative difference goes out as diff-1 in size bits; e.g. -5 has size 3, and -6 masked to
    // 3 bits is 010.
    if (size)
        PutBits(uint32_t(diff > 0 ? diff : diff - 1) & ((1u << size) - 1), size);

    // AC as (run, level) pairs in zig-zag order.
    int run = 0;
    // Zero coefficients only lengthen the run. Each nonzero one sends its run and level and
    // restarts the run, and trailing zeros are covered by the end-of-block code.
    for (int pos = 1; pos < 64; ++pos) {
        const int level = levels[mpegdat::ZigZag[pos]];
        if (level == 0) {
            ++run;
            continue;
        }
        const int magnitude = std::abs(level);
        const mpegdat::TVlc vlc = mpegdat::RunLevel(run, magnitude);
        if (vlc.Bits) {
            PutBits(vlc.Code, vlc.Bits);
            PutBits(level < 0 ? 1 : 0, 1);
        } else {
            // Escape sends a 6-bit run, then an 8-bit level for magnitudes up to 127, or 16 bits
            // for 128..255; e.g. -200 goes as 0x8000 | 56 = 0x8038.
            if (magnitude > 255)
                throw EMpegError("Escape level");
            PutBits(mpegdat::Escape, 6);
            PutBits(uint32_t(run), 6);
            if (magnitude <= 127)
                PutBits(uint32_t(level) & 0xFF, 8);
            else if (level > 0)
                PutBits(uint32_t(level), 16);  // "00000000" and the level
            else
                PutBits(0x8000u | uint32_t(256 - magnitude), 16);
        }
        run = 0;
    }
    PutBits(mpegdat::EndOfBlock, 2);
}
