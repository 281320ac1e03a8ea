// The about boxes: versions from Update/Updategrad.ini, the agreement window,
// the maker's link handed to the browser.
#include "suite/about/AboutForm.h"
#include "suite/about/IMAboutForm.h"
#include "suite/about/UserProtocalForm.h"
#include "support/TestSupport.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(AboutTest, VersionsComeFromTheUpdateIniWithFixedPrefixes)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/Update")));
    struct Case {
        const char* ini;
        const char* version;
    };
    // Each case gives the Updategrad.ini content (null means no file) and the version the title
    // must end with. QXShowVer and GXBrowserVer are joined with no separator, so 2.1 and 3.0 give
    // "2.13.0". With no file, only the fixed prefix and its trailing space remain.
    const Case cases[] = {
        {nullptr, ""},
        {"[Update]\nQXShowVer=2.1\n", "2.1"},
        {"[Update]\nQXShowVer=2.1\nGXBrowserVer=3.0\n", "2.13.0"},
        {"[Update]\nGXBrowserVer=3.0\n", "3.0"},
    };
    for (const Case& c : cases) {
        // The file is removed first, so a case without one does not see the previous case's file.
        QFile::remove(root.path() + QStringLiteral("/Update/Updategrad.ini"));
        if (c.ini) {
            ASSERT_TRUE(qxtest::WriteFileBytes(root.path() + QStringLiteral("/Update/Updategrad.ini"), QByteArray(c.ini)));
        }
        // A new form is built for each case after its file is written. The checks follow
        // construction with no other call, so the version is read when the form is built.
        auto* about = new TIMAboutForm(root.path(), QStringLiteral("http://127.0.0.1:1/maker"));
        const QString version = QString::fromLatin1(c.version);
        EXPECT_EQ(about->windowTitle(), QStringLiteral("关于翠鸣聊聊 ") + version) << (c.ini ? c.ini : "no file");
        EXPECT_EQ(about->lbVersion->text(), QStringLiteral("翠鸣聊聊 ") + version);
        delete about;
    }
}

TEST(AboutTest, AgreementOpensFromTheLinkAndTheMakerLinkStartsTheBrowser)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Lookups made under XDG_RUNTIME_DIR stay inside this empty folder, away from other programs
    // on the machine.
    qputenv("XDG_RUNTIME_DIR", root.path().toUtf8());
    auto* about = new TIMAboutForm(root.path(), QStringLiteral("http://127.0.0.1:1/maker"));
    // QPointer turns null once the form is deleted, which is how the test sees the box close.
    QPointer<TIMAboutForm> alive(about);
    about->show();
    // Clicking Label3 opens the agreement window, reachable through UserProtocal().
    QTest::mouseClick(about->Label3, Qt::LeftButton);
    ASSERT_NE(about->UserProtocal(), nullptr);
    auto* agreement = qobject_cast<TGXUserProtocalForm*>(about->UserProtocal());
    ASSERT_NE(agreement, nullptr);
    EXPECT_EQ(agreement->windowTitle(), QStringLiteral("软件许可及服务协议"));
    EXPECT_TRUE(agreement->Memo1->isReadOnly());
    EXPECT_FALSE(agreement->Memo1->toPlainText().isEmpty());
    agreement->Button1->click();
    // Button1 closes the agreement. UserProtocal() returns to null once the window is gone, which
    // may happen later, hence the wait.
    EXPECT_TRUE(qxtest::WaitFor([&] { return about->UserProtocal() == nullptr; }));
    // No browser runs here (none is installed beside the test): the link
    // tries to start one and the about box closes.
    QTest::mouseClick(about->Label6, Qt::LeftButton);
    EXPECT_TRUE(qxtest::WaitFor([&] { return alive.isNull(); }));
}

TEST(AboutTest, SkinnedAboutBoxTakesTheSkinAndCloses)
{
    // The skins folder is set before the form is built, since the form has its skin as soon as it
    // is constructed.
    TQuorvixSkinForm::SetSkinsFolder(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins"));
    auto* about = new TAboutForm(QStringLiteral("qxMainForm"), 0xC08040, QString());
    QPointer<TAboutForm> alive(about);
    EXPECT_EQ(about->SkinName(), QStringLiteral("qx"));
    EXPECT_EQ(about->windowTitle(), QStringLiteral("关于软件"));
    EXPECT_FALSE(about->Sizeable());
    about->show();
    // btOK closes the box, and the box is then deleted, as the QPointer turning null shows.
    about->btOK->click();
    EXPECT_TRUE(qxtest::WaitFor([&] { return alive.isNull(); }));
}
