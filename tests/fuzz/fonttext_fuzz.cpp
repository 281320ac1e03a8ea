// Font texts come from peers: reading any text must stay inside it, and
// whatever font it yields must write and read back as the same font.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"

#include "suite/text/FontText.h"

// Seeds: font texts as the writer makes them.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const QString seeds = qxfuzz::SeedFolder(*argc, *argv);
    if (seeds.isEmpty())
        return 0;
    TFontRec plain;
    TFontRec styled;
    styled.Name = QStringLiteral("Arial");
    styled.Size = 12;
    styled.Style = TFontStyles(3);
    styled.Color = 0x0000FF;
    qxfuzz::WriteSeed(seeds, QStringLiteral("plain"), FontToString(plain).toUtf8());
    qxfuzz::WriteSeed(seeds, QStringLiteral("styled"), FontToString(styled).toUtf8());
    qxfuzz::WriteSeed(seeds, QStringLiteral("no-colour"), FontToString(styled, false).toUtf8());
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (bool withColor : {true, false}) {
        TFontRec font;
        StringToFont(text, font, withColor);
        TFontRec again;
        again.Name = QStringLiteral("other");
        StringToFont(FontToString(font), again);
        if (!(again == font))
            std::abort();
    }
    return 0;
}
