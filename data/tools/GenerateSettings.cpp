// The program folder's settings files: the machine-wide DefaultConfig.XML and
// HeadImagesConfig.XML, the templates that every user's copy starts from, the
// engine's own files, the failed-login record and the other-messenger links.
// XML files go through the same writer the programs save with, so loading and
// saving an installed file unchanged gives the same bytes.
#include "Generate.h"

#include "platform/AnsiText.h"
#include "platform/XmlFile.h"
#include "shell/config/LoginRecord.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <cstdio>
#include <cstdlib>

// Each entry is a shortcut, a display name and an image path. WriteUserTemplates writes one Face
// element per entry, in table order. The names are UTF-8 source text and are read with fromUtf8;
// the shortcuts and paths are plain ASCII.
const TDefaultFaceData kDefaultFaces[kDefaultFaceCount] = {
    {"/:wx", "微笑", "Faces/00.gif"}, {"/:dx", "大笑", "Faces/01.gif"}, {"/:ng", "难过", "Faces/02.gif"},
    {"/:jy", "惊讶", "Faces/03.gif"}, {"/:sq", "生气", "Faces/04.gif"}, {"/:zy", "眨眼", "Faces/05.gif"},
    {"/:hx", "害羞", "Faces/06.gif"}, {"/:ku", "酷", "Faces/07.gif"},   {"/:ll", "流泪", "Faces/08.gif"},
    {"/:sj", "睡觉", "Faces/09.gif"}, {"/:ax", "爱心", "Faces/10.gif"}, {"/:mg", "玫瑰", "Faces/11.gif"},
};

// Makes any missing parent folders first, then opens the file for writing, which empties an
// existing file. A failed open or a short write prints the path to stderr and exits the process
// with status 1, so a run never goes on after a lost file. The QFile closes when f goes out of
// scope.
void WriteFileOrDie(const QString& path, const QByteArray& bytes)
{
    // The result is ignored: if the folder cannot be made, the open below fails and reports the
    // path.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

namespace {

// Main colour of a fresh installation (0x00BBGGRR): the blue of the default skin.
const char* const kMainColor = "12480050";
// The same skin name goes into DefaultConfig.XML and into the StyleConfig.XML template, so a new
// user starts with the machine's look.
const char* const kMainSkin = "qxMainForm";
// Ctrl+Alt+Z and Ctrl+Alt+A as 16-bit shortcut codes (0x4000 Ctrl, 0x8000 Alt).
const int kViewMsgHotKey = 0xC000 | 'Z';
// Worked value: 0xC000 | 'A' is 0xC000 | 0x41 = 0xC041, which QString::number writes as 49217. The
// Z key gives 0xC05A, written as 49242.
const int kScreenHotKey = 0xC000 | 'A';

// body: the document element and its children, without declaration.
void WriteXml(const QString& path, const QString& body)
{
    QDomDocument doc;
    QString error;
    // The declaration and the body are turned into bytes together by ToAnsi, so the parser reads
    // them the way it reads an installed file.
    const QByteArray bytes = ToAnsi(QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>") + body);
    if (!LoadXmlBytes(bytes, doc, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
        std::exit(1);
    }
    // Writes the re-serialised document, not the input bytes. This is what gives installed files
    // the same bytes the programs produce when they save.
    WriteFileOrDie(path, SaveXmlBytes(doc));
}

// Example: Value("FirstRun", "true") gives <FirstRun Value="true"/>. The value is inserted without
// escaping, so it must not hold a quote, < or &; every caller here passes names and numbers. The
// two-argument arg fills %1 and %2 in one pass, so a % in value is not substituted again.
QString Value(const char* element, const QString& value)
{
    return QStringLiteral("<%1 Value=\"%2\"/>").arg(QLatin1String(element), value);
}

// Writes the two machine-wide files: the defaults (skin, colour, window placement, first-run flag)
// and the head-image count.
void WriteMachineFiles(const QString& dir)
{
    QString d = QStringLiteral("<DefaultConfig>");
    d += Value("SkinName", QLatin1String(kMainSkin));
    d += Value("UIMainColor", QLatin1String(kMainColor));
    d += Value("AlwaysOnTop", QStringLiteral("false"));
    d += Value("ShowMainFormOnStart", QStringLiteral("true"));
    // Main and chat window placement in pixels, given as left/top and width/height pairs.
    d += Value("MainFormLeft", QStringLiteral("0")) + Value("MainFormTop", QStringLiteral("96"));
    d += Value("MainFormWidth", QStringLiteral("238")) + Value("MainFormHeight", QStringLiteral("560"));
    d += Value("TalkingFormLeft", QStringLiteral("120")) + Value("TalkingFormTop", QStringLiteral("90"));
    d += Value("TalkingFormWidth", QStringLiteral("540")) + Value("TalkingFormHeight", QStringLiteral("480"));
    d += Value("FirstRun", QStringLiteral("true"));
    WriteXml(dir + QStringLiteral("/DefaultConfig.XML"), d + QStringLiteral("</DefaultConfig>"));
    // The only setting here is kHeadImageCount, written as a decimal number.
    WriteXml(dir + QStringLiteral("/HeadImagesConfig.XML"),
             QStringLiteral("<HeadImagesConfig>%1</HeadImagesConfig>")
                 .arg(Value("ImagesCount", QString::number(kHeadImageCount))));
}

// Writes the per-user templates: look and shortcuts, groups, safety, received files, hints and
// sounds, faces, the message counter, and the empty background and colour lists.
void WriteUserTemplates(const QString& dir)
{
    QString s = QStringLiteral("<StyleConfig>");
    s += Value("SkinName", QLatin1String(kMainSkin)) + Value("UIMainColor", QLatin1String(kMainColor));
    s += Value("ShowTree", QStringLiteral("true")) + Value("LVStyle", QStringLiteral("1"));
    s += Value("LVCaptionStyle", QStringLiteral("0"));
    // All six display switches start on. The elements appear in the order of this list.
    for (const char* shown : {"ShowStrangers", "ShowBlacklists", "ShowTeams", "ShowLatests", "ShowGIFInMailForm",
                              "ShowGIFInTalkingForm"})
        s += Value(shown, QStringLiteral("true"));
    s += Value("TalkingFormAlwaysOnTop", QStringLiteral("false"));
    s += Value("CtrlEnterSendMessage", QStringLiteral("false"));
    // Both hot keys are stored as the decimal value of their 16-bit code.
    s += Value("ViewMsgHotKey", QString::number(kViewMsgHotKey));
    s += Value("ScreenHotKey", QString::number(kScreenHotKey));
    s += Value("ShowShareComment", QStringLiteral("true"));
    WriteXml(dir + QStringLiteral("/StyleConfig.XML"), s + QStringLiteral("</StyleConfig>"));

    // Groups start hidden, with an empty Groups list.
    WriteXml(dir + QStringLiteral("/GroupConfig.XML"),
             QStringLiteral("<GroupConfig>%1<Groups/></GroupConfig>").arg(Value("ShowGroup", QStringLiteral("false"))));

    WriteXml(dir + QStringLiteral("/SafeConfig.XML"),
             QStringLiteral("<SafeConfig>") + Value("RecvFileSafeLevel", QStringLiteral("1")) +
                 Value("AllowURL", QStringLiteral("true")) + Value("ShowHistoryInNewWindow", QStringLiteral("true")) +
                 Value("AutoSaveMessage", QStringLiteral("true")) + QStringLiteral("</SafeConfig>"));

    // Empty folders: the messenger settles them below the user folder at login.
    WriteXml(dir + QStringLiteral("/ReceiveFileConfig.XML"),
             QStringLiteral("<ReceiveFileConfig>"
                            "<RecvFileDir Value=\"\"/>"
                            "<UseCacheDir Value=\"true\"/>"
                            "<CacheDir Value=\"\"/>"
                            "<LimitCacheDirSize Value=\"true\" MaxSize=\"500\"/>"
                            "<AudoDeleteCacheFile Value=\"true\" Date=\"30\"/>"
                            "<ScanVirus Value=\"false\" Program=\"\"/>"
                            "<DontUseCacheFileOnBigFile Value=\"true\" Size=\"100\"/>"
                            "</ReceiveFileConfig>"));

    // The sound paths are relative. Offline sounds and offline hints start off, while online and
    // message hints are on.
    WriteXml(dir + QStringLiteral("/HintAndSoundConfig.XML"),
             QStringLiteral("<HintAndSoundConfig>"
                            "<FlashCaptionOnOnline Value=\"true\"/>"
                            "<ShowHintOnOnline Value=\"true\"/>"
                            "<ShowHintOnOffline Value=\"false\"/>"
                            "<DontShowHintOnBusy Value=\"true\"/>"
                            "<PlaySoundOnOnline Value=\"true\" File=\"Sound/Online.wav\"/>"
                            "<PlaySoundOnOffline Value=\"false\" File=\"Sound/Offline.wav\"/>"
                            "<PlaySoundOnGetMessage Value=\"true\" File=\"Sound/Message.wav\"/>"
                            "<PlaySoundOnGetSystemMessage Value=\"true\" File=\"Sound/SystemMessage.wav\"/>"
                            "<FlashImageOnGetMessage Value=\"true\"/>"
                            "</HintAndSoundConfig>"));

    // The font line is element text, not attributes. The Faces element is closed after the loop.
    QString faces = QStringLiteral("<FacesConfig><Font>\"宋体\", 9, [], [clBlack]</Font><Faces>");
    // MD5Code stays empty for every face. The name needs fromUtf8 because it is not ASCII.
    for (const TDefaultFaceData& f : kDefaultFaces)
        faces += QStringLiteral("<Face ShortCut=\"%1\" Name=\"%2\" MD5Code=\"\">%3</Face>")
                     .arg(QLatin1String(f.shortCut), QString::fromUtf8(f.name), QLatin1String(f.file));
    WriteXml(dir + QStringLiteral("/FacesConfig.XML"), faces + QStringLiteral("</Faces></FacesConfig>"));

    // The counter starts with a fixed Date attribute and no other content.
    WriteXml(dir + QStringLiteral("/SystemMessagesCounter.XML"),
             QStringLiteral("<SystemMessagesCounter Date=\"2000-01-01\"/>"));
    // Chat windows' own backgrounds and colours: no chat has one yet.
    WriteXml(dir + QStringLiteral("/BackGroundImages.XML"), QStringLiteral("<BackGroundImages/>"));
    // The background and colour lists are written as empty elements so that a reader finds the
    // document element.
    WriteXml(dir + QStringLiteral("/WindowColors.XML"), QStringLiteral("<WindowColors/>"));
}

// The engine's files: no saved login, reconnection on, the local demo server.
void WriteEngineFiles(const QString& dir)
{
    // The empty LoginName and Password mean no saved login. Automatic login and start are off,
    // while AutoConnect is on with a 30 interval and 10 times. The proxy type is 0, with all its
    // fields empty.
    WriteXml(dir + QStringLiteral("/ClientConfig.XML"),
             QStringLiteral("<ClientConfig><Login>"
                            "<LoginName Value=\"\"/><Password Value=\"\"/><LoginState Value=\"1\"/>"
                            "<LeaveMessage Value=\"\"/><LoginedUsers/>"
                            "<AutoLogin Value=\"false\"/><AutoStart Value=\"false\"/>"
                            "<LoginServer Address=\"127.0.0.1\" Port=\"18600\"/>"
                            "<ProxyServer Type=\"0\" Address=\"\" Port=\"0\" UserName=\"\" Password=\"\" Domain=\"\"/>"
                            "<AutoConnect Value=\"true\" Interval=\"30\" Times=\"10\"/>"
                            "</Login><Listener>"
                            "<MainListenPort Value=\"6000\"/><UserPort80 Value=\"false\"/>"
                            "<UserPort443 Value=\"false\"/>"
                            "</Listener></ClientConfig>"));
    // Repeats ClientConfig's LoginServer element; both must match when the server changes. Unlike
    // the other files, its name ends in lower-case .xml, and on case-sensitive file systems the
    // exact name matters.
    WriteXml(dir + QStringLiteral("/LoginHost.xml"),
             QStringLiteral("<LoginHost><LoginServer Address=\"127.0.0.1\" Port=\"18600\"/></LoginHost>"));
    // Automatic leave is on with an interval of 10, and automatic busy is off.
    WriteXml(dir + QStringLiteral("/PersonalConfig.XML"),
             QStringLiteral("<PersonalConfig><AutoLeave Value=\"true\" Interval=\"10\"/><AutoBusy Value=\"false\"/>"
                            "<ShareCamera Value=\"true\"/><ShowRemark Value=\"true\"/></PersonalConfig>"));
    // Each audio and video device starts at DeviceID 0.
    WriteXml(dir + QStringLiteral("/AVSets.XML"),
             QStringLiteral("<AVSets><VideoDevice DeviceID=\"0\"/><MicDevice DeviceID=\"0\"/>"
                            "<SpeakerDevice DeviceID=\"0\"/></AVSets>"));
}

}  // namespace

// Writes the whole set in a fixed order: machine files, user templates, engine files, then the
// login record and the messenger links. The last two are raw bytes written by WriteFileOrDie
// rather than XML. Any failure exits at once and leaves the files already written in place. dir
// need not exist, because WriteFileOrDie creates it.
void WriteTemplates(const QString& dir)
{
    WriteMachineFiles(dir);
    WriteUserTemplates(dir);
    WriteEngineFiles(dir);

    // The failed-login record of a fresh installation: the sentinel alone.
    WriteFileOrDie(dir + u'/' + TLoginRecord::FileName, TLoginRecord::InitialRecord());

    // Links to other messengers' registered protocol handlers or pages.
    WriteFileOrDie(dir + QStringLiteral("/OtherIMProtocl.ini"),
               ToAnsi(QStringLiteral("[IMs]\r\nQQ=tencent://message/?uin=%s\r\n"
                                     "MSN=msnim:chat?contact=%s\r\n"
                                     "AliW=aliim:sendmsg?touid=%s\r\n")));
}
