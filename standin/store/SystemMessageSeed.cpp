/*
 * Turns the seed JSON's "systemMessages", "advertisement" and "webTabs" into the contact store's
 * structures, expanding the "{web}" and "{site}" placeholders through TSeedAddresses. Each Read
 * function reopens and parses the seed on its own. A missing or unparsable file reads as an empty
 * object, so it gives an empty list or no advertisement. KeepStoredAddressesCurrent moves
 * addresses saved in an earlier run onto the current ones, and the two Write functions put demo
 * files into the file server's folders.
 */
#include "standin/store/SystemMessageSeed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

namespace {

QJsonObject SeedObject(const QString& seedFile)
{
    QFile file(seedFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file that does not open gives an empty object. Bad JSON also gives one, because fromJson
    // returns a null document whose object() is empty.
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString Text(const QJsonObject& o, const char* key, const TSeedAddresses& at)
{
    // A missing key gives an empty string, which stays empty after expansion.
    return at.Expand(o.value(QLatin1String(key)).toString());
}

}  // namespace

QString TSeedAddresses::Expand(const QString& address) const
{
    return QString(address).replace(QStringLiteral("{web}"), Web).replace(QStringLiteral("{site}"), Site);
}

void KeepStoredAddressesCurrent(TContactStore& store, const QString& stateFile, const TSeedAddresses& at)
{
    QFile file(stateFile);
    if (file.open(QIODevice::ReadOnly)) {
        // The state file holds the previous Web and Site, each ended by a newline, so split gives
        // three items with the last one empty. Fewer than two items means no usable earlier run.
        const QStringList before = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        file.close();
        if (before.size() >= 2) {
            store.RebaseAddresses(before.at(0), at.Web);
            // The site prefix is moved only when the web service runs now.
            if (!at.Site.isEmpty())
                store.RebaseAddresses(before.at(1), at.Site);
        }
    }
    // The current addresses are written whether or not an earlier state was read, so the next run
    // rebases from these.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write((at.Web + QLatin1Char('\n') + at.Site + QLatin1Char('\n')).toUtf8());
}

TContactStore::SystemMessage SystemMessageFromJson(const QJsonObject& o, const TSeedAddresses& at)
{
    TContactStore::SystemMessage m;
    // Absent keys fall back to defaults: atOnce true, mode 1, width 300, height 180, and 0 for the
    // rest. The int16_t and uint8_t casts wrap out-of-range numbers, so a width of 70000 becomes
    // 4464.
    m.MessageID = o.value(QStringLiteral("id")).toInt();
    m.ShowUrl = uint8_t(o.value(QStringLiteral("showUrl")).toInt());
    m.ShowAtOnce = o.value(QStringLiteral("atOnce")).toBool(true);
    m.DisplayMode = uint8_t(o.value(QStringLiteral("mode")).toInt(1));
    m.Left = int16_t(o.value(QStringLiteral("left")).toInt());
    m.Top = int16_t(o.value(QStringLiteral("top")).toInt());
    m.Width = int16_t(o.value(QStringLiteral("width")).toInt(300));
    m.Height = int16_t(o.value(QStringLiteral("height")).toInt(180));
    m.Delay = int16_t(o.value(QStringLiteral("delay")).toInt());
    m.AutoClose = int16_t(o.value(QStringLiteral("autoClose")).toInt());
    m.MaxShowCount = uint8_t(o.value(QStringLiteral("maxShow")).toInt());
    m.Title = o.value(QStringLiteral("title")).toString();
    m.Content = o.value(QStringLiteral("content")).toString();
    // Only the url is expanded; title and content are stored as written.
    m.Url = Text(o, "url", at);
    return m;
}

TContactStore::Advertisement AdvertisementFromJson(const QJsonObject& o, const TSeedAddresses& at)
{
    TContactStore::Advertisement a;
    a.MainUrl = Text(o, "mainUrl", at);
    // Each area is shown only when its expanded address is not empty, so leaving out mainUrl hides
    // the main area. Heights default to 60.
    a.MainVisible = !a.MainUrl.isEmpty();
    a.MainHeight = int16_t(o.value(QStringLiteral("mainHeight")).toInt(60));
    a.ChatUrl = Text(o, "chatUrl", at);
    a.ChatVisible = !a.ChatUrl.isEmpty();
    a.ChatHeight = int16_t(o.value(QStringLiteral("chatHeight")).toInt(60));
    a.SearchUrl = Text(o, "searchUrl", at);
    a.SearchVisible = !a.SearchUrl.isEmpty();
    a.SearchHint = o.value(QStringLiteral("searchHint")).toString();
    return a;
}

TContactStore::WebTab WebTabFromJson(const QJsonObject& o, const TSeedAddresses& at)
{
    TContactStore::WebTab t;
    t.Caption = o.value(QStringLiteral("caption")).toString();
    t.IconFileName = o.value(QStringLiteral("icon")).toString();
    // The method is "get" when the key is absent.
    t.Method = o.value(QStringLiteral("method")).toString(QStringLiteral("get"));
    t.PostFields = o.value(QStringLiteral("fields")).toString();
    t.URL = Text(o, "url", at);
    return t;
}

std::vector<TContactStore::SystemMessage> ReadSeedSystemMessages(const QString& seedFile, const TSeedAddresses& at)
{
    std::vector<TContactStore::SystemMessage> messages;
    for (const QJsonValue& v : SeedObject(seedFile).value(QStringLiteral("systemMessages")).toArray())
        messages.push_back(SystemMessageFromJson(v.toObject(), at));
    return messages;
}

std::optional<TContactStore::Advertisement> ReadSeedAdvertisement(const QString& seedFile, const TSeedAddresses& at)
{
    const QJsonValue v = SeedObject(seedFile).value(QStringLiteral("advertisement"));
    if (!v.isObject())
        return std::nullopt;
    return AdvertisementFromJson(v.toObject(), at);
}

std::vector<TContactStore::WebTab> ReadSeedWebTabs(const QString& seedFile, const TSeedAddresses& at)
{
    std::vector<TContactStore::WebTab> tabs;
    for (const QJsonValue& v : SeedObject(seedFile).value(QStringLiteral("webTabs")).toArray()) {
        const TContactStore::WebTab tab = WebTabFromJson(v.toObject(), at);
        // A page of the web service is only there when the service runs.
        if (!(at.Site.isEmpty() && v.toObject().value(QStringLiteral("url")).toString().contains(QStringLiteral("{site}"))))
            tabs.push_back(tab);
    }
    return tabs;
}

QString WriteDemoAdvertisementPage(const QString& webFolder, const QString& webBaseUrl)
{
    // The folder is created when missing, and the page is rewritten on every call.
    const QString folder = QDir(webFolder).filePath(QStringLiteral("ads"));
    const QString page = QDir(folder).filePath(QStringLiteral("demo.html"));
    // Links relative to the page: the file server's port changes from run to run.
    if (QDir().mkpath(folder)) {
        QFile out(page);
        if (out.open(QIODevice::WriteOnly))
            out.write(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>广告</title></head>"
                                     "<body style=\"font-size:9pt;background:#ffffff\"><b>欢迎使用</b> 这是演示服务器的广告页。"
                                     "<a href=\"/ads/demo.html?more\" target=\"_blank\">了解更多</a> "
                                     "<button id=\"open\" onclick=\"window.open('/ads/demo.html?window')\">打开</button>"
                                     "</body></html>")
                          .toUtf8());
    }
    // The address is returned even when the folder or the page could not be written.
    return webBaseUrl + QStringLiteral("/ads/demo.html");
}

bool WriteDemoTabIcon(const QString& filesFolder, const QString& name, const QString& seedFile)
{
    const QString path = QDir(filesFolder).filePath(name);
    if (!QDir().mkpath(filesFolder))
        return false;
    // The picture that comes with the seed, as the seed has it now.
    const QString picture = QFileInfo(seedFile).dir().filePath(name);
    // The empty check is needed because QFileInfo of an empty path names the current directory,
    // which would pick up a file of that name there.
    if (!seedFile.isEmpty() && QFileInfo::exists(picture)) {
        QFile in(picture);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = in.readAll();
        QFile current(path);
        // An icon already equal to the seed's picture is left alone, so it is not rewritten on
        // every start.
        if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
            return true;
        // The read handle is closed before the same path is opened for writing.
        current.close();
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }
    // Without a seed picture, any existing icon is kept, whether an earlier seed's or a generated
    // one.
    if (QFile::exists(path))
        return true;
    // A 24-bit bottom-up bitmap: a blue square with a white frame.
    constexpr int kSide = 32, kRow = kSide * 3, kPixels = kRow * kSide, kHeaders = 14 + 40;
    QByteArray bmp(kHeaders + kPixels, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, bmp.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, bmp.data() + at); };
    // These are little-endian BMP header fields: file size at 2, pixel offset at 10, info header
    // size at 14, width at 18, height at 22 (positive, so rows run bottom-up), planes at 26, bits
    // per pixel at 28 and image size at 34. Compression at 30 stays zero from the zero-filled
    // buffer, which means uncompressed.
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, kHeaders + kPixels);
    put32(10, kHeaders);
    put32(14, 40);
    put32(18, kSide);
    put32(22, kSide);
    put16(26, 1);
    put16(28, 24);
    put32(34, kPixels);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The frame is the outer two pixels on each side; all three bytes at 0xFF give its
            // white.
            const bool frame = x < 2 || y < 2 || x >= kSide - 2 || y >= kSide - 2;
            char* p = bmp.data() + kHeaders + y * kRow + x * 3;
            p[0] = char(frame ? 0xFF : 0xC0);  // blue, green, red
            p[1] = char(frame ? 0xFF : 0x80);
            p[2] = char(frame ? 0xFF : 0x20);
        }
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bmp) == bmp.size();
}
