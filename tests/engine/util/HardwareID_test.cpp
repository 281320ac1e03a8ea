#include "engine/util/HardwareID.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// Runs fn on a thread bound to the given core.
template <class Fn>
void RunOnCore(int core, Fn fn) {
    std::thread t([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(core, &set);
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        fn();
    });
    t.join();
}

std::vector<int> AllowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                cores.push_back(c);
    return cores;
}

void WriteFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

}  // namespace

TEST(HardwareID, ProcessorIdentityIsTheSameOnEveryCore) {
    const QByteArray vendor = GetCpuVendor();
    ASSERT_EQ(vendor.size(), 12);
    for (char c : vendor)
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << vendor.toHex().constData();
    const TCpuSignature here = GetCpuSignature();
    EXPECT_EQ(static_cast<uint32_t>(here.EBX) >> 24, 0u);

    std::vector<int> cores = AllowedCores();
    ASSERT_FALSE(cores.empty());
    std::vector<uint32_t> rawTopBytes;
    for (int core : cores) {
        TCpuSignature sig;
        QByteArray v;
        uint32_t rawEbx = 0;
        RunOnCore(core, [&] {
            sig = GetCpuSignature();
            v = GetCpuVendor();
#if defined(__x86_64__) || defined(__i386__)
            unsigned a = 0, b = 0, c = 0, d = 0;
            __get_cpuid(1, &a, &b, &c, &d);
            rawEbx = b;
#endif
        });
        EXPECT_EQ(v, vendor) << "core " << core;
        EXPECT_EQ(sig.EAX, here.EAX) << "core " << core;
        EXPECT_EQ(sig.EBX, here.EBX) << "core " << core;
        EXPECT_EQ(sig.ECX, here.ECX) << "core " << core;
        EXPECT_EQ(sig.EDX, here.EDX) << "core " << core;
        rawTopBytes.push_back(rawEbx >> 24);
    }
    // Where the raw register differs between cores, the masking is what kept
    // the values above equal; record it so a run shows it was exercised.
    RecordProperty("raw_core_ids_differ",
                   cores.size() > 1 && rawTopBytes.front() != rawTopBytes.back() ? "yes" : "no");
}

TEST(HardwareID, DiskSerialIsStableAndTwentyBytes) {
    const QByteArray first = GetIdeDiskSerial();
    EXPECT_EQ(first, GetIdeDiskSerial());
    std::thread t([&] { EXPECT_EQ(GetIdeDiskSerial(), first); });
    t.join();
    if (!first.isEmpty()) {
        EXPECT_EQ(first.size(), 20);
    }
}

TEST(HardwareID, DiskSerialSourcesInOrder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString block = dir.filePath("block");
    const QString machineId = dir.filePath("machine-id");
    QDir().mkpath(block);

    // Nothing readable: empty text, no exception.
    EXPECT_EQ(GetDiskSerialFrom(block, {machineId}), QByteArray());

    WriteFile(machineId, "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    EXPECT_EQ(GetDiskSerialFrom(block, {dir.filePath("absent"), machineId}), QByteArray("3d1219c7c4c5404aaa1f"));

    // A SCSI disk with only the unit serial VPD page.
    QByteArray vpd("\x00\x80\x00\x08", 4);
    vpd += "  WD-12AB";
    WriteFile(block + "/sdb/device/vpd_pg80", vpd);
    EXPECT_EQ(GetDiskSerialFrom(block, {machineId}), QByteArray("WD-12A              "));

    // Loop devices are skipped; the first real disk in name order wins and
    // keeps its padding to 20 bytes.
    WriteFile(block + "/loop0/device/serial", "LOOPSERIAL");
    WriteFile(block + "/sda/device/serial", "  S12ABCDEF345  \n");
    EXPECT_EQ(GetDiskSerialFrom(block, {machineId}), QByteArray("S12ABCDEF345        "));

    WriteFile(block + "/nvme0n1/device/serial", "NVME0123456789ABCDEFGHIJ");
    EXPECT_EQ(GetDiskSerialFrom(block, {machineId}), QByteArray("NVME0123456789ABCDEF"));
}

TEST(HardwareID, SwapBytePairsSwapsWholeWordsOnly) {
    char buf[] = "2SA1XEPTLx";
    SwapBytePairs(buf, 9);  // the odd last byte of the count stays
    EXPECT_STREQ(buf, "S21AEXTPLx");
}
