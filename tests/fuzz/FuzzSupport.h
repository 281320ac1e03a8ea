#pragma once
// Shared by the fuzz targets: seed corpora written by the real writers, and a
// throw-away folder for targets that read files.
//
// Every target answers "--write-seeds DIR" (checked in LLVMFuzzerInitialize):
// it writes its seeds there and exits, so the corpus always matches what the
// current writers produce.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qxfuzz {

// The folder named after --write-seeds, or empty when fuzzing.
inline QString SeedFolder(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--write-seeds") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return QString();
}

// Writes one seed file; a seed that cannot be written stops the run.
inline void WriteSeed(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write seed %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

// The Qt application a target needs (QGuiApplication or QApplication),
// offscreen; it lives as long as the process.
template <class App>
void StartQt(char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    new App(qtArgc, qtArgv);
}

// Under --write-seeds: writes the seeds and ends the process.
template <class Writer>
void WriteSeedsIfAsked(int argc, char** argv, Writer write)
{
    const QString seeds = SeedFolder(argc, argv);
    if (seeds.isEmpty())
        return;
    write(seeds);
    std::exit(0);
}

// Fails the run with a message: a broken invariant is a finding.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace qxfuzz
