#pragma once
// Helpers shared by the tests: waiting on a condition with a deadline (never a
// fixed sleep), temporary folders, fixture paths and free loopback ports.
#include <QByteArray>
#include <QString>
#include <functional>

class QColor;
class QImage;

namespace qxtest {

// Processes events until pred() holds or timeoutMs passes; returns pred().
bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 10000);

// Absolute path of a file below tests/fixtures.
QString FixturePath(const QString& relative);

// Makes an engine's program folder (it may exist) and copies the four settings
// files into it from fromFolder, or from the fixtures' settings/ when that is
// empty; false (with the file named on stderr) when one could not be copied.
bool SeedSettingsFiles(const QString& folder, const QString& fromFolder = QString());

// Installs the build into prefix as cmake --install lays it out; false, with
// what the install said in log, when it fails.
bool InstallTree(const QString& prefix, QByteArray* log = nullptr);

// Writes size random bytes to path (its folder is made); returns whether it could.
bool MakeRandomFile(const QString& path, qint64 size);

// The whole file; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Replaces the file's content; false when it cannot be written.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

// While alive, no file this process writes can grow past maxFileBytes: each
// write beyond fails as on a full disk (EFBIG), for every thread. Lets a test
// fill the disk without mounting one.
class TFullDisk {
public:
    explicit TFullDisk(qint64 maxFileBytes = 0);
    ~TFullDisk();
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

private:
    qint64 fOldLimit;
    void (*fOldHandler)(int);
};

// A real small file system (tmpfs) mounted on folder while alive, for tests
// that need a disk that really fills up. Mounting needs root (as CI runs);
// where it fails, Mounted() is false and Why() says why, for a skip.
class TSmallDisk {
public:
    // readOnly: mounted read-only, as an installation on a read-only medium.
    TSmallDisk(const QString& folder, qint64 bytes, bool readOnly = false);
    ~TSmallDisk();
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    bool Mounted() const { return fMounted; }
    const QString& Why() const { return fWhy; }
    // Takes every free byte with a filler file; true when the disk is full.
    bool Fill();
    // Removes the filler: the space is back.
    void Free();

private:
    QString fFolder;
    QString fWhy;
    bool fMounted = false;
    int fFillers = 0;
};

// Overwrites pages first..last (1-based) of a SQLite file with garbage,
// leaving its header page whole, as a damaged disk does; false when the file
// is shorter or cannot be written.
bool DamageSqlitePages(const QString& file, int first, int last);

// A loopback TCP port that was free a moment ago.
quint16 FreeTcpPort();

// Which of red, green and blue clearly leads in the picture's mean colour (a
// tinted test camera); gray when none does, invalid for a null picture.
QColor ColourLean(const QImage& picture);

// A w×h picture of one colour.
QImage Solid(int w, int h, const QColor& c);

}  // namespace qxtest
