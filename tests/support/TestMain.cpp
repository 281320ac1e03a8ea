// main() of every test program: a QApplication owns the main thread, so that
// hand-overs to the main thread and widgets behave as in the programs.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test process gets user folders of its own: channels, the web profile,
// the registry file and settings below HOME are per user, and tests run side
// by side would otherwise reach each other's programs. A child a test starts
// inherits its parent's folders, so the two still find each other.
void UseOwnUserFolders(const QTemporaryDir& home)
{
    static const char kMarker[] = "QX_TEST_OWN_FOLDERS";
    if (!qEnvironmentVariableIsEmpty(kMarker) || !home.isValid())
        return;
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"}) {
        const QString dir = home.path() + u'/' + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        // Qt refuses a runtime folder others may enter.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, QFile::encodeName(dir));
    }
    qputenv("QX_REGISTRY_FILE", QFile::encodeName(home.path() + QStringLiteral("/registry.ini")));
    qputenv(kMarker, QFile::encodeName(home.path()));
}

}  // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir home(QDir::tempPath() + QStringLiteral("/qxtest-XXXXXX"));
    UseOwnUserFolders(home);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Web pages in tests: no sandbox for root, no GPU offscreen.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
