#include "engine/util/HardwareID.h"

#include <QDir>
#include <QFile>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define QX_HAVE_CPUID 1
#endif

namespace {

QByteArray ReadSmallFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(4096);
}

// The field is 20 bytes in the ATA identify data the key was first built
// from; keep that width so the key text has one shape everywhere.
QByteArray Fit20(QByteArray s) {
    s = s.left(20);
    if (s.size() < 20)
        s.append(20 - s.size(), ' ');
    return s;
}

bool IsVirtualBlockDevice(const QString& name) {
    for (const char* prefix : {"loop", "ram", "dm-", "zram", "md", "sr", "nbd", "fd"})
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// Serial of a disk from its sysfs entry: the serial attribute (ATA via
// libata, NVMe, virtio) or the unit serial number VPD page (SCSI).
QByteArray DiskSerialFromSysfs(const QString& blockDir) {
    QByteArray serial = ReadSmallFile(blockDir + QStringLiteral("/device/serial")).trimmed();
    if (serial.isEmpty())
        serial = ReadSmallFile(blockDir + QStringLiteral("/serial")).trimmed();
    if (serial.isEmpty()) {
        const QByteArray vpd = ReadSmallFile(blockDir + QStringLiteral("/device/vpd_pg80"));
        if (vpd.size() > 4 && static_cast<uint8_t>(vpd[1]) == 0x80) {
            const int len = (static_cast<uint8_t>(vpd[2]) << 8) | static_cast<uint8_t>(vpd[3]);
            serial = vpd.mid(4, len).trimmed();
        }
    }
    return serial;
}

}  // namespace

QByteArray GetCpuVendor() {
#ifdef QX_HAVE_CPUID
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        QByteArray v(12, '\0');
        for (int i = 0; i < 4; ++i) {
            v[i] = static_cast<char>(b >> (8 * i));
            v[4 + i] = static_cast<char>(d >> (8 * i));
            v[8 + i] = static_cast<char>(c >> (8 * i));
        }
        return v;
    }
#endif
    const QList<QByteArray> lines = ReadSmallFile(QStringLiteral("/proc/cpuinfo")).split('\n');
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && (line.startsWith("vendor_id") || line.startsWith("CPU implementer")))
            return line.mid(colon + 1).trimmed().leftJustified(12, ' ', true);
    }
    return QByteArray(12, ' ');
}

TCpuSignature GetCpuSignature() {
    TCpuSignature s;
#ifdef QX_HAVE_CPUID
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        s.EAX = static_cast<int32_t>(a);
        // Bits 31-24 are the initial APIC id of the core that answered: mask
        // them, or the key built from this value changes from core to core.
        s.EBX = static_cast<int32_t>(b & 0x00FFFFFFu);
        s.ECX = static_cast<int32_t>(c);
        s.EDX = static_cast<int32_t>(d);
    }
#endif
    return s;
}

QByteArray GetIdeDiskSerial() {
    return GetDiskSerialFrom(QStringLiteral("/sys/block"),
                             {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")});
}

QByteArray GetDiskSerialFrom(const QString& sysBlockDir, const QStringList& machineIdFiles) {
    QDir block(sysBlockDir);
    QStringList names = block.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (IsVirtualBlockDevice(name))
            continue;
        const QByteArray serial = DiskSerialFromSysfs(block.filePath(name));
        if (!serial.isEmpty())
            return Fit20(serial);
    }
    for (const QString& path : machineIdFiles) {
        const QByteArray id = ReadSmallFile(path).trimmed();
        if (!id.isEmpty())
            return Fit20(id);
    }
    return QByteArray();
}

void SwapBytePairs(char* buffer, int length) {
    for (int i = 0; i + 1 < length; i += 2)
        std::swap(buffer[i], buffer[i + 1]);
}
