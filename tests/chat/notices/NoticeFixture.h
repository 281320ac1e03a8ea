/*
 * NoticeTest::SetUp redirects the XDG config, data and runtime folders into one temporary folder,
 * seeds the settings files and two default head pictures, then builds the client on that folder
 * and hands it to the host. Tests then pass &fHost to the windows under test; the host answers
 * their questions from its plain fields and records what they ask for. OpenHistory is optional and
 * must come after SetUp, since it writes below fTemp and sets fHost.HistoryPtr. AddUser creates
 * users through the client's model, so it too needs SetUp to have run first.
 */
#pragma once
// A main window stand-in for the notice, manager and face windows: a real
// engine on a temporary program folder (not logged in unless a test logs it
// in), a history store, the settings' face list, and a record of what the
// windows asked of the main window.
#include "chat/history/QuorvixDBHistory.h"
#include "chat/manager/ManagerHost.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/settings/ClientSettings.h"
#include "support/TestSupport.h"
#include "ui/skin/QuorvixSkinForm.h"
#include "support/PageScript.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// Runs a script in the view's page and waits for its result.
inline QVariant RunScript(QWebEngineView* view, const QString& script)
{
    // Waits up to 10000 ms for the script's result.
    return qxtest::RunScript(view->page(), script, nullptr, 10000);
}

// Each override returns one of the public fields below, which tests set directly; OpenInBrowser
// and OpenTalkingForm only record their argument so tests can check what the windows asked for.
class TRecordingHost : public IManagerHost {
public:
    TQuorvixClient* Client() override { return ClientPtr; }
    QString ProgramFolder() override { return Folder; }
    QString SkinName() override { return QStringLiteral("qxMainForm"); }
    TColor UIColor() override { return RGBColor(0x40, 0x80, 0xC0); }
    QWidget* HostWindow() override { return Main; }
    bool FriendListBuilt() override { return ListBuilt; }
    void OpenInBrowser(const QString& url) override { BrowserUrls << url; }
    QRect WorkArea() override { return Area; }
    TQuorvixDBHistory* History() override { return HistoryPtr; }
    TFacesConfig* FacesConfig() override { return Faces; }
    bool ShowGroup() override { return Groups; }
    void OpenTalkingForm(const QString& login) override { Talked << login; }

    TQuorvixClient* ClientPtr = nullptr;
    TQuorvixDBHistory* HistoryPtr = nullptr;
    TFacesConfig* Faces = nullptr;
    QWidget* Main = nullptr;
    QString Folder;
    // A 1280 x 1000 work area; toast positions follow from it, so a toast starts at x 1281, just
    // outside the right edge, and stacks up from y 1000.
    QRect Area{0, 0, 1280, 1000};
    // True by default; tests set it false to check that nothing pops up while the friend list is
    // still being built.
    bool ListBuilt = true;
    bool Groups = true;
    QStringList BrowserUrls;
    QStringList Talked;
};

class NoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        // Points the settings and data folders at the temporary folder so that nothing outside it
        // is read or written.
        qputenv("XDG_CONFIG_HOME", (fTemp.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (fTemp.path() + QStringLiteral("/data")).toUtf8());
        TQuorvixSkinForm::SetSkinsFolder(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins"));
        fProgram = fTemp.path() + QStringLiteral("/GXQM/");
        QDir().mkpath(fProgram + QStringLiteral("Images/Small"));
        ASSERT_TRUE(qxtest::SeedSettingsFiles(fProgram));
        const QString runtime = fTemp.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        // Qt expects the runtime folder to be private to its owner, so it is given owner-only
        // read, write and execute rights.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        // Plain red head pictures at 60 and 100 pixels; a coloured source is what lets the alert
        // tests tell a greyed picture from a normal one.
        for (int size : {60, 100}) {
            QImage head(size, size, QImage::Format_RGB32);
            head.fill(QColor(200, 40, 40));
            head.save(fProgram + QStringLiteral("Images/Small/DefaultHeadImage_%1.bmp").arg(size));
        }
        // Created only after the program folder is seeded, since the client is given that folder.
        fClient = std::make_unique<TQuorvixClient>(nullptr, fProgram);
        fHost.ClientPtr = fClient.get();
        fHost.Folder = fProgram;
    }

    // A history store for login on a copy of the template.
    void OpenHistory(const QString& login)
    {
        // The history store reads fLogin through the lambda each time it asks for it, so it must
        // be set before the store is made.
        fLogin = login;
        const QString folder = fTemp.path() + QStringLiteral("/GXQM/Users/") + login;
        QDir().mkpath(folder);
        fHistoryFile = folder + QStringLiteral("/MessageHistory.DAT");
        // The template is copied so every test works on its own store; the copy is then made
        // owner-writable so the store can write to it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), fHistoryFile));
        QFile::setPermissions(fHistoryFile, QFile::ReadOwner | QFile::WriteOwner);
        fHistory = std::make_unique<TQuorvixDBHistory>([this] { return fLogin; });
        fHistory->SetLogFolder(fTemp.path());
        fHistory->Open(fHistoryFile);
        fHost.HistoryPtr = fHistory.get();
    }

    std::shared_ptr<TQuorvixUser> AddUser(TKeyedList<TQuorvixUser>& list, const QString& login, const QString& name,
                                          int state = 1)
    {
        // The model creates the user, and the test then puts it into whichever list it passes,
        // Friends or Strangers.
        auto user = fClient->Model().NewUser(login);
        user->DisplayName = name;
        user->State = std::uint8_t(state);
        list.Add(login, user);
        return user;
    }

    QTemporaryDir fTemp;
    QString fProgram;
    QString fLogin;
    QString fHistoryFile;
    std::unique_ptr<TQuorvixClient> fClient;
    std::unique_ptr<TQuorvixDBHistory> fHistory;
    TRecordingHost fHost;
};
