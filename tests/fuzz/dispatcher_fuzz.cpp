// libFuzzer target for the frame dispatcher and reader: any byte stream, cut
// anywhere, must neither crash nor hang nor read past a frame, and must give
// the same calls whether it arrives whole or in pieces.
#include "FuzzSupport.h"

#include "engine/protocol/FrameDispatcher.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Reads fields in an order chosen by the code, to exercise every reader call.
std::string ReadSome(TPacketReader& r)
{
    std::string out;
    const uint8_t code = r.Code();
    for (int step = 0; step < 6 && !r.AtEnd(); ++step) {
        switch ((code + step) % 9) {
        case 0: out += std::to_string(r.ReadByte()); break;
        case 1: out += std::to_string(r.ReadWord()); break;
        case 2: out += std::to_string(r.ReadCardinal()); break;
        case 3: out += std::to_string(r.ReadInt64()); break;
        case 4: out += r.ReadShortText().toStdString(); break;
        case 5: out += r.ReadLongText().toStdString(); break;
        case 6: out += std::to_string(r.ReadTime() == 0.0); break;
        case 7: out += std::to_string(r.ReadSmallInt()); break;
        default: out += r.ReadTextToEnd().toStdString(); break;
        }
        if (r.Position() > r.Size() || r.Remaining() < 0)
            std::abort();  // read past the frame
        out += '|';
    }
    return out;
}

std::vector<std::string> Run(TCommandDirection dir, const uint8_t* data, size_t size, const std::vector<size_t>& cuts)
{
    std::vector<std::string> log;
    TFrameDispatcher d(dir);
    for (int code = 0; code < 256; ++code)
        if (code % 3 != 0)  // leave some known codes without a handler
            d.SetHandler(uint8_t(code), [&log](TPacketReader& r) { log.push_back("H" + ReadSome(r)); });
    d.OnUnknownCommand = [&log](uint8_t code, int length) { log.push_back("U" + std::to_string(code) + "/" + std::to_string(length)); };
    d.OnHandlerError = [&log](uint8_t code, const QString&) { log.push_back("E" + std::to_string(code)); };
    d.OnProtocolError = [&log](const QString&) { log.push_back("P"); };
    size_t at = 0;
    for (size_t cut : cuts) {
        if (cut <= at || cut > size)
            continue;
        d.Feed(reinterpret_cast<const char*>(data) + at, int(cut - at));
        at = cut;
        if (d.Buffered() > 32767)
            std::abort();  // more than one incomplete frame held back
    }
    d.Feed(reinterpret_cast<const char*>(data) + at, int(size - at));
    return log;
}

}  // namespace

// Seeds: a cut byte, then frames from the frame writer with every field kind.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const QString seeds = qxfuzz::SeedFolder(*argc, *argv);
    if (seeds.isEmpty())
        return 0;
    TPacketWriter a(0x21);
    a.WriteShortText(QStringLiteral("bob"), "login").WriteCardinal(7).WriteTime(46000.5);
    a.WriteLongText(QStringLiteral("你好, world"), "text");
    TPacketWriter b(0x32);
    b.WriteByte(1).WriteWord(80).WriteInteger(-5, "n").WriteInt64(1234567890123);
    TPacketWriter c(0x05);
    qxfuzz::WriteSeed(seeds, QStringLiteral("one"), QByteArray(1, '\x03') + a.Frame());
    qxfuzz::WriteSeed(seeds, QStringLiteral("three"), QByteArray(1, '\x11') + a.Frame() + b.Frame() + c.Frame());
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte seeds where the stream is cut.
    const uint8_t seed = data[0];
    ++data;
    --size;
    std::vector<size_t> cuts;
    for (size_t at = 1 + seed % 7; at < size; at += 1 + (at * 31 + seed) % 97)
        cuts.push_back(at);
    for (TCommandDirection dir : {TCommandDirection::Down, TCommandDirection::Up}) {
        if (Run(dir, data, size, {}) != Run(dir, data, size, cuts))
            std::abort();  // the cut changed what was dispatched
    }
    return 0;
}
