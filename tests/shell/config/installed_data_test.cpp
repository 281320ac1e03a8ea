// The checked-in installation data: the generator reproduces it, and what it
// holds is what the readers and the other windows need.
#include "ConfigFixture.h"

#include "engine/settings/SettingsSection.h"
#include "platform/IniFile.h"
#include "platform/XmlFile.h"
#include "shell/config/DefaultConfig.h"
#include "shell/config/LoginRecord.h"

#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Every path the tests below read is relative to this checked-in data folder. The trailing slash
// lets names be appended directly.
const QString Data = QStringLiteral(QX_SOURCE_DIR "/data/GXQM/");

// Parses through LoadSettingsDocument, the same loader the settings readers use, so any file that
// loads here is one those readers can load too.
QDomDocument Load(const QString& name)
{
    return LoadSettingsDocument(Data + name);
}

// A PCM WAVE file whose data chunk fills the rest of the file.
void ExpectPcmWave(const QString& file)
{
    // Expects the plain 44-byte header: "RIFF" at 0, "WAVE" and "fmt " at 8 to 15, the format tag
    // at 20, and the data size at 40 to 43. A file with a longer fmt chunk or an extra chunk
    // before the data fails.
    QFile wav(Data + file);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly)) << qPrintable(file);
    const QByteArray bytes = wav.readAll();
    // The whole header must be present before bytes[43] is read. A file of exactly 44 bytes also
    // fails, so an empty data chunk is rejected.
    ASSERT_GT(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    // Only the low byte of the little-endian format tag is checked, and 1 is PCM.
    EXPECT_EQ(bytes[20], 1);  // PCM
    // The size is little-endian, so bytes 10 27 00 00 give 0x2710 = 10000, and the file must then
    // be 10044 bytes. The top byte is widened to quint32 before the shift by 24, so the result
    // stays unsigned.
    const quint32 dataSize = quint8(bytes[40]) | quint8(bytes[41]) << 8 | quint8(bytes[42]) << 16 |
                             quint32(quint8(bytes[43])) << 24;
    EXPECT_EQ(qint64(dataSize), bytes.size() - 44) << qPrintable(file);
}

}  // namespace

#ifdef QX_DATAGEN_PROGRAM
// Compiled only when the build defines the generator's path.
TEST(InstalledData, GeneratorRerunReproducesTheCheckedInFiles)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess gen;
    // The generator writes its tree into a GXQM folder under the temporary directory.
    gen.start(QStringLiteral(QX_DATAGEN_PROGRAM), {out.path() + QStringLiteral("/GXQM")});
    // waitForFinished returns false both on a timeout after 60 seconds and when the program never
    // started.
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().constData();

    int compared = 0;
    QDirIterator it(out.path() + QStringLiteral("/GXQM"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString made = it.next();
        // The mid cuts off the temporary path and the six characters of "/GXQM/". For example,
        // out/GXQM/Faces/00.gif becomes Faces/00.gif, a path relative to Data.
        const QString relative = made.mid(out.path().size() + 6);
        QFile mine(made), checkedIn(Data + relative);
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
        // Only generated files are walked. A generated file that is not checked in fails here, but
        // a checked-in file the generator no longer makes goes unnoticed.
        ASSERT_TRUE(checkedIn.open(QIODevice::ReadOnly)) << "not checked in: " << qPrintable(relative);
        EXPECT_TRUE(mine.readAll() == checkedIn.readAll()) << "differs from the generator's: " << qPrintable(relative);
        ++compared;
    }
    // Without this lower bound, a generator that wrote somewhere else would compare nothing and
    // the test would still pass.
    EXPECT_GT(compared, 60);  // skins, pictures, templates, faces, head images, sounds

    // The demo server's web-tab pictures beside its seed: drawn, not plain squares.
    for (const char* name : {"tab-news.bmp", "tab-post.bmp"}) {
        // The generator also writes a standin folder beside GXQM. Its two pictures are compared
        // with the copies under data/standin.
        const QString made = out.path() + QStringLiteral("/standin/") + QLatin1String(name);
        const QString checkedIn = QStringLiteral(QX_SOURCE_DIR "/data/standin/") + QLatin1String(name);
        EXPECT_EQ(qxtest::ReadFileBytes(made), qxtest::ReadFileBytes(checkedIn)) << name;
        const QImage picture(checkedIn);
        ASSERT_EQ(picture.size(), QSize(32, 32)) << name;
        QSet<QRgb> colours;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                colours.insert(picture.pixel(x, y));
        // More than four distinct colours among the 1024 pixels tells a drawn picture from a flat
        // or simply outlined square.
        EXPECT_GT(colours.size(), 4) << name;
    }
}
#endif

TEST(InstalledData, MachineFilesAndTemplatesHoldWhatTheReadersNeed)
{
    const QDomDocument def = Load(QStringLiteral("DefaultConfig.XML"));
    const QDomElement root = def.documentElement();
    EXPECT_EQ(root.firstChildElement(QStringLiteral("FirstRun")).attribute(QStringLiteral("Value")),
              QStringLiteral("true"));
    const QString skin = root.firstChildElement(QStringLiteral("SkinName")).attribute(QStringLiteral("Value"));
    // The skin named by SkinName must have its own SkinConfig.XML. Otherwise the first run would
    // start with a skin that cannot be loaded.
    EXPECT_TRUE(QFileInfo(Data + QStringLiteral("Skins/") + skin + QStringLiteral("/SkinConfig.XML")).isFile())
        << qPrintable(skin);

    // Every head image the count offers is a picture Qt reads.
    const int count = TDefaultConfig(Data).LoadHeadImagesConfig();
    // The offered count must equal the number of files. Together with the loop, the files must be
    // exactly 0.gif through (count-1).gif.
    EXPECT_EQ(QDir(Data + QStringLiteral("HeadImages")).entryList(QDir::Files).size(), count);
    for (int n = 0; n < count; ++n) {
        QImage img(Data + QStringLiteral("HeadImages/%1.gif").arg(n));
        EXPECT_FALSE(img.isNull()) << n;
    }
    EXPECT_FALSE(QImage(Data + QStringLiteral("Images/SysMsg/SimpleMessage.bmp")).isNull());

    // The system-message counter: a Date and no children.
    const QDomElement counter = Load(QStringLiteral("SystemMessagesCounter.XML")).documentElement();
    // The Date must parse in the yyyy-MM-dd form; any other form gives an invalid QDate.
    EXPECT_TRUE(QDate::fromString(counter.attribute(QStringLiteral("Date")), QStringLiteral("yyyy-MM-dd")).isValid());
    EXPECT_FALSE(counter.hasChildNodes());

    // Group template: ShowGroup and an empty Groups.
    const QDomElement groups = Load(QStringLiteral("GroupConfig.XML")).documentElement();
    EXPECT_FALSE(groups.firstChildElement(QStringLiteral("ShowGroup")).isNull());
    const QDomElement list = groups.firstChildElement(QStringLiteral("Groups"));
    ASSERT_FALSE(list.isNull());
    EXPECT_FALSE(list.hasChildNodes());

    // Other messengers: one "%s" in each template.
    TIniFile ims(Data + QStringLiteral("OtherIMProtocl.ini"));
    // count returns the number of occurrences, so a template with no "%s" or with two fails.
    for (const char* key : {"QQ", "MSN", "AliW"})
        EXPECT_EQ(ims.ReadString(QStringLiteral("IMs"), QLatin1String(key), QString()).count(QStringLiteral("%s")), 1)
            << key;

    // The engine's files: nothing saved from a login, reconnection on.
    const QDomElement login =
        Load(QStringLiteral("ClientConfig.XML")).documentElement().firstChildElement(QStringLiteral("Login"));
    // Empty login name and password and no remembered users: the installed file carries nothing
    // over from any earlier login.
    EXPECT_TRUE(login.firstChildElement(QStringLiteral("LoginName")).attribute(QStringLiteral("Value")).isEmpty());
    EXPECT_TRUE(login.firstChildElement(QStringLiteral("Password")).attribute(QStringLiteral("Value")).isEmpty());
    EXPECT_FALSE(login.firstChildElement(QStringLiteral("LoginedUsers")).hasChildNodes());
    const QDomElement reconnect = login.firstChildElement(QStringLiteral("AutoConnect"));
    EXPECT_EQ(reconnect.attribute(QStringLiteral("Value")), QStringLiteral("true"));
    // Interval and Times must both be positive. A missing attribute converts to 0 and fails.
    EXPECT_GT(reconnect.attribute(QStringLiteral("Interval")).toInt(), 0);
    EXPECT_GT(reconnect.attribute(QStringLiteral("Times")).toInt(), 0);
}

TEST(InstalledData, SoundsArePcmWaveFilesNamedByTheTemplate)
{
    const QDomElement hints = Load(QStringLiteral("HintAndSoundConfig.XML")).documentElement();
    int sounds = 0;
    // Only elements that carry a File attribute count as sounds; the template's other settings are
    // skipped.
    for (QDomElement e = hints.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!e.hasAttribute(QStringLiteral("File")))
            continue;
        const QString file = e.attribute(QStringLiteral("File"));
        EXPECT_TRUE(file.startsWith(QLatin1String("Sound/"))) << qPrintable(file);
        ExpectPcmWave(file);
        ++sounds;
    }
    // Exactly four sound entries. Adding or removing one in the template makes this count fail.
    EXPECT_EQ(sounds, 4);
    // No File attribute in the template names call.wav, so it is checked on its own.
    ExpectPcmWave(QStringLiteral("Sound/call.wav"));  // the call's ring
}

TEST(InstalledData, CallStillsScenesAndLooksTemplatesAreThere)
{
    // The stills fill the call panel's contact picture and its own-picture corner.
    EXPECT_EQ(QImage(Data + QStringLiteral("Images/worldCam.bmp")).size(), QSize(320, 240));
    EXPECT_EQ(QImage(Data + QStringLiteral("Images/myWorldCam.bmp")).size(), QSize(80, 60));
    for (int n = 1; n <= 6; ++n) {
        EXPECT_FALSE(QImage(Data + QStringLiteral("Back/%1.jpg").arg(n)).isNull()) << n;
        // Each of the six backgrounds must load, and each must have a 120×53 thumbnail under
        // Back/Small.
        EXPECT_EQ(QImage(Data + QStringLiteral("Back/Small/%1.jpg").arg(n)).size(), QSize(120, 53)) << n;
    }
    // No chat has its own background or colour in a fresh installation.
    for (const char* name : {"BackGroundImages", "WindowColors"}) {
        // The root's tag must equal the file's base name, and the root must have no children at
        // all, not even whitespace.
        const QDomElement root = Load(QLatin1String(name) + QStringLiteral(".XML")).documentElement();
        EXPECT_EQ(root.tagName(), QLatin1String(name));
        EXPECT_FALSE(root.hasChildNodes()) << name;
    }
}

TEST(InstalledData, DefaultFaceShortcutsCannotBeMistakenForEachOtherOrForText)
{
    const QDomDocument doc = Load(QStringLiteral("FacesConfig.XML"));
    const QDomElement faces = doc.documentElement().firstChildElement(QStringLiteral("Faces"));
    QStringList cuts;
    for (QDomElement f = faces.firstChildElement(); !f.isNull(); f = f.nextSiblingElement()) {
        cuts << f.attribute(QStringLiteral("ShortCut"));
        EXPECT_FALSE(f.attribute(QStringLiteral("Name")).isEmpty());
        // The element's text is the face picture's path relative to Data.
        EXPECT_FALSE(QImage(Data + f.text()).isNull()) << qPrintable(f.text());
    }
    // Fewer than eight shortcuts fails, which also catches a Faces element that is missing or
    // empty.
    ASSERT_GE(cuts.size(), 8);
    for (const QString& a : cuts) {
        // Not ordinary text: a mark that words, numbers and addresses never hold.
        EXPECT_TRUE(a.startsWith(QLatin1String("/:"))) << qPrintable(a);
        EXPECT_FALSE(a.contains(u' '));
        for (const QString& b : cuts) {
            // Comparing addresses skips only an entry matched with itself. Two equal entries at
            // different positions still contain each other and fail.
            if (&a != &b) {
                // Containment is case-insensitive. "/:wx" beside "/:WXx" would fail, because text
                // holding the longer shortcut also holds the shorter one.
                EXPECT_FALSE(a.contains(b, Qt::CaseInsensitive)) << qPrintable(a) << " holds " << qPrintable(b);
            }
        }
    }
    const QString font = doc.documentElement().firstChildElement(QStringLiteral("Font")).text();
    // Checks the font line's shape: a quoted name, a size in digits, a bracketed style list of
    // letters and bars, and a bracketed colour. The installed "\"宋体\", 9, [], [clBlack]" matches.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\"[^\"]+\", \\d+, \\[[A-Za-z|]*\\], \\[[^\\]]+\\]$"))
                    .match(font)
                    .hasMatch())
        << qPrintable(font);
}

TEST(InstalledData, FailedLoginRecordPassesTheIntegrityTestAndSurvivesARewrite)
{
    TLoginRecord record(Data);
    // The installed record must already pass the integrity test without being rebuilt.
    EXPECT_TRUE(record.CheckLoginRecordFile());
    // Loading and saving it unchanged gives the same bytes.
    QDomDocument doc;
    QFile f(Data + TLoginRecord::FileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(LoadXmlBytes(bytes, doc));
    // Loading and saving the bytes unchanged must reproduce them exactly. Otherwise the first
    // write after installation would alter parts of the file it did not mean to change.
    EXPECT_EQ(SaveXmlBytes(doc), bytes);
    // The installed file equals InitialRecord, so a record rebuilt after damage is the same as a
    // fresh installation's.
    EXPECT_EQ(TLoginRecord::InitialRecord(), bytes);
}
