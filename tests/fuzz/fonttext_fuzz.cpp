// Font texts come from peers: reading any text must stay inside it, and
// whatever font it yields must write and read back as the same font.
#include <cstdint>
#include <cstdlib>

#include "chat/text/FontText.h"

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
