#pragma once
// Identity of this computer, used to build the key that enciphers the saved
// login password: the same values on every call, thread and core, and across
// runs, or saved passwords stop opening.
#include <QByteArray>
#include <QStringList>
#include <cstdint>

struct TCpuSignature {
    int32_t EAX = 0;
    int32_t EBX = 0;  // top byte (the id of the core that ran the query) is always 0
    int32_t ECX = 0;
    int32_t EDX = 0;
};

// The processor's 12-byte vendor text (e.g. "GenuineIntel"), from CPUID leaf 0
// in register order EBX, EDX, ECX. Where there is no CPUID, taken from
// /proc/cpuinfo and padded/cut to 12 bytes.
QByteArray GetCpuVendor();

// CPUID leaf 1 registers EAX, EBX, ECX, EDX. The core id in EBX's top byte is
// masked out so the value does not depend on where the call ran.
TCpuSignature GetCpuSignature();

// Serial text of the first disk: exactly 20 bytes, cut or padded with spaces.
// Taken from /sys/block/*/device (serial, or the unit serial VPD page) of the
// first real disk, else from the machine id (/etc/machine-id). Empty text
// when none can be read; never throws.
QByteArray GetIdeDiskSerial();
// The same read from another sysfs block folder and machine-id files.
QByteArray GetDiskSerialFrom(const QString& sysBlockDir, const QStringList& machineIdFiles);

// Swaps the two bytes of each of the first (length / 2) 16-bit words in place.
void SwapBytePairs(char* buffer, int length);
