#include "MainFormFixture.h"

#include "platform/XmlFile.h"
#include "suite/links/GXUtils.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QDirIterator>
#include <QLoggingCategory>

void MainFormTest::SetUp()
{
    ShellFixture::SetUp();
    // An assertion inside the base SetUp returns only from that function, so this check stops
    // setup here.
    ASSERT_FALSE(HasFatalFailure());
    for (const char* name : {"ClientConfig.XML", "LoginHost.xml", "AVSets.XML", "PersonalConfig.XML", "DefaultConfig.XML",
                             "Languages", "Images", "Constract.xml"})
        CopyData(QLatin1String(name));
    TQuorvixSkinForm::SetSkinsFolder(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins"));
    MakeStandin();
    // 10001 gets "secret", matching LogIn's default arguments.
    for (const char* login : {"10001", "10002"}) {
        TAccountStore::Account a;
        a.Login = QLatin1String(login);
        a.DisplayName = a.Login + QStringLiteral("的名字");
        fStore->AddAccount(a, QLatin1String(login) == QLatin1String("10001") ? QStringLiteral("secret")
                                                                              : QStringLiteral("bobpw"));
    }
    StartStandin();
    // Quit waits now last at most 10 ms × 5 = 50 ms.
    fTiming.QuitWaitStepMs = 10;
    fTiming.QuitWaitSteps = 5;
}

TMainForm& MainFormTest::Form()
{
    // Built lazily, so a test can change the program folder before the first call.
    if (!fForm) {
        TQuorvixClient& c = *MakeForm(fChat, fTiming).QuorvixClient;
        c.SetServerAddress(QStringLiteral("127.0.0.1"));
        c.SetServerPort(fServer->Port());
        fForm->OnQuit = [this] { ++fQuits; };
    }
    return *fForm;
}

bool MainFormTest::LogIn(const QString& login, const QString& password)
{
    TMainForm& form = Form();
    form.edLoginName->setText(login);
    form.edPassword->setText(password);
    form.btLogin->click();
    // Returns false when the wait times out without a login.
    return qxtest::WaitFor([&] { return form.IsLoggedIn(); });
}

QString MainFormTest::ReadDefaultConfigValue(const QString& name) const
{
    QDomDocument doc;
    // "<unreadable>" tells an unreadable file apart from a missing element or attribute, both of
    // which give an empty string.
    if (!LoadXmlFile(fProgramFolder + QStringLiteral("DefaultConfig.XML"), doc))
        return QStringLiteral("<unreadable>");
    return doc.documentElement().firstChildElement(name).attribute(QStringLiteral("Value"));
}
