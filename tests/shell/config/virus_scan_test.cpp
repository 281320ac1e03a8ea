// The scanner started after a file arrives gets the file's path as one
// argument, whatever the peer named the file.
#include "ConfigFixture.h"

#include "suite/config/ReceiveFileConfig.h"
#include "support/TestSupport.h"

using VirusScanTest = ConfigFolderTest;

TEST_F(VirusScanTest, AHostileFileNameStaysOneArgument)
{
    // The "scanner" writes each argument it gets on a line of its own.
    const QString out = fTemp.path() + QStringLiteral("/args.txt");
    const QString scanner = fTemp.path() + QStringLiteral("/scan.sh");
    ASSERT_TRUE(WriteAll(scanner, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\n"
                                                 "mv '%1.tmp' '%1'\n")
                                      .arg(out)
                                      .toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(scanner, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    const QString hostile = fTemp.path() + QStringLiteral("/a\" \"--delete\" & touch \"pwned; $(id).txt");
    ASSERT_TRUE(WriteAll(hostile, "data"));

    TReceiveFileConfig config(fFolders);
    config.ScanVirus = true;
    config.ScanVirusProgram = scanner;
    ASSERT_TRUE(config.StartVirusScan(hostile));
    ASSERT_TRUE(qxtest::WaitFor([&] { return QFile::exists(out); }));
    EXPECT_EQ(ReadAll(out), hostile.toUtf8() + '\n');
    EXPECT_FALSE(QFile::exists(fTemp.path() + QStringLiteral("/pwned")));

    // Off, or no such program: nothing starts.
    config.ScanVirus = false;
    EXPECT_FALSE(config.StartVirusScan(hostile));
    config.ScanVirus = true;
    config.ScanVirusProgram = fTemp.path() + QStringLiteral("/missing.exe");
    EXPECT_FALSE(config.StartVirusScan(hostile));
}
