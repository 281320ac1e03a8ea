#include "IniFile.h"

#include "AnsiText.h"
#include "AtomicFile.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The original read profile strings into a 2048-byte buffer.
constexpr int kMaxValueBytes = 2047;

// One line of the file. Untouched lines are written back byte for byte.
struct IniLine {
    enum Kind { Other, Section, Key };
    QByteArray raw;
    Kind kind = Other;
    QString name;   // section or key name, trimmed
    QString value;  // key value, trimmed, as written
};

class IniText {
public:
    // A missing or unreadable file reads as empty.
    explicit IniText(const QString& fileName) : IniText(ReadFile(fileName)) {}

    explicit IniText(const QByteArray& all) : fBytes(all)
    {
        if (all.isEmpty())
            return;
        QList<QByteArray> rows = all.split('\n');
        // Decoding the whole file at once is much cheaper than line by line;
        // a CP936 trail byte is never a line break, so the lines match up.
        QStringList texts = FromAnsi(all).split(u'\n');
        if (texts.size() != rows.size())
            texts.clear();
        if (rows.last().isEmpty())
            rows.removeLast();  // the final line break does not start a line
        fLines.reserve(size_t(rows.size()));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QByteArray& row = rows[i];
            if (row.endsWith('\r'))
                row.chop(1);
            fLines.push_back(texts.isEmpty() ? Parse(row) : Parse(row, texts[i]));
        }
    }

    static IniLine Parse(const QByteArray& raw) { return Parse(raw, FromAnsi(raw)); }

    static IniLine Parse(const QByteArray& raw, const QString& decoded)
    {
        IniLine line;
        line.raw = raw;
        const QString text = decoded.trimmed();
        if (text.isEmpty() || text.startsWith(u';'))
            return line;
        if (text.startsWith(u'[')) {
            const int close = text.indexOf(u']');
            if (close > 0) {
                line.kind = IniLine::Section;
                line.name = text.mid(1, close - 1).trimmed();
            }
            return line;
        }
        line.kind = IniLine::Key;
        const int eq = text.indexOf(u'=');
        if (eq < 0) {
            line.name = text;  // a key without '=' has an empty value
        } else {
            line.name = text.left(eq).trimmed();
            line.value = text.mid(eq + 1).trimmed();
        }
        return line;
    }

    static bool Same(const QString& a, const QString& b)
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }

    // Calls fn(index) for every key line in every section named 'section'.
    template <typename Fn>
    void ForEachKey(const QString& section, Fn fn) const
    {
        bool inSection = false;
        for (size_t i = 0; i < fLines.size(); ++i) {
            const IniLine& l = fLines[i];
            if (l.kind == IniLine::Section)
                inSection = Same(l.name, section);
            else if (inSection && l.kind == IniLine::Key && !fn(i))
                return;
        }
    }

    // Index of the first key line, or -1.
    long FindKey(const QString& section, const QString& key) const
    {
        long found = -1;
        ForEachKey(section, [&](size_t i) {
            if (!Same(fLines[i].name, key))
                return true;
            found = long(i);
            return false;
        });
        return found;
    }

    long FindSection(const QString& section) const
    {
        for (size_t i = 0; i < fLines.size(); ++i)
            if (fLines[i].kind == IniLine::Section && Same(fLines[i].name, section))
                return long(i);
        return -1;
    }

    // End (exclusive) of the section whose header is at 'header', before its trailing blank lines.
    size_t SectionEnd(size_t header) const
    {
        size_t end = header + 1;
        size_t lastContent = header + 1;
        for (; end < fLines.size() && fLines[end].kind != IniLine::Section; ++end)
            if (!fLines[end].raw.trimmed().isEmpty())
                lastContent = end + 1;
        return lastContent;
    }

    void Set(const QString& section, const QString& key, const QString& value)
    {
        const long at = FindKey(section, key);
        if (at >= 0) {
            // Keep the key's own spelling.
            fLines[size_t(at)] = Parse(ToAnsi(fLines[size_t(at)].name + u'=' + value));
            return;
        }
        const IniLine line = Parse(ToAnsi(key + u'=' + value));
        const long header = FindSection(section);
        if (header >= 0) {
            fLines.insert(fLines.begin() + long(SectionEnd(size_t(header))), line);
            return;
        }
        if (!fLines.empty() && !fLines.back().raw.trimmed().isEmpty())
            fLines.push_back(Parse(QByteArray()));
        fLines.push_back(Parse(ToAnsi(u'[' + section + u']')));
        fLines.push_back(line);
    }

    bool Remove(const QString& section, const QString* key)
    {
        bool inSection = false;
        bool removed = false;
        for (size_t i = 0; i < fLines.size();) {
            const IniLine& l = fLines[i];
            if (l.kind == IniLine::Section)
                inSection = Same(l.name, section);
            const bool drop = inSection && (key ? (l.kind == IniLine::Key && Same(l.name, *key)) : true);
            if (drop) {
                fLines.erase(fLines.begin() + long(i));
                removed = true;
            } else {
                ++i;
            }
        }
        return removed;
    }

    bool Save(const QString& fileName) const
    {
        QByteArray out;
        for (const IniLine& l : fLines)
            out += l.raw + "\r\n";
        return WriteFileAtomically(fileName, out);
    }

    const std::vector<IniLine>& Lines() const { return fLines; }
    const QByteArray& Bytes() const { return fBytes; }

    static QByteArray ReadFile(const QString& fileName)
    {
        // Missing or not a regular file reads as empty, as the profile routines do.
        QByteArray bytes;
        ReadRegularFile(fileName, bytes);
        return bytes;
    }

private:
    QByteArray fBytes;  // as read; not updated by changes
    std::vector<IniLine> fLines;
};

// The last parse of each file, reused while the file's bytes are the same:
// programs read many keys one by one, and reading the file is far cheaper
// than parsing it again.
std::shared_ptr<const IniText> Parsed(const QString& fileName)
{
    const QByteArray bytes = IniText::ReadFile(fileName);
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<const IniText>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<const IniText>& entry = cache[fileName];
    if (!entry || entry->Bytes() != bytes)
        entry = std::make_shared<const IniText>(bytes);
    return entry;
}

// Read-modify-write of one file must not interleave between threads.
std::mutex& WriteMutex()
{
    static std::mutex m;
    return m;
}

void AppendUnique(QStringList& list, const QString& name)
{
    if (!list.contains(name, Qt::CaseInsensitive))
        list.append(name);
}

// A line break in a name or value would start a new line: flatten it.
QString OneLine(const QString& value)
{
    QString v = value;
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

bool ParseInteger(const QString& text, int& out)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    } else if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    }
    if (t.isEmpty())
        return false;
    bool ok = false;
    if (base == 16) {
        // Hexadecimal is a 32-bit pattern: 0xFFFFFFFF is -1.
        const uint v = t.toUInt(&ok, 16);
        if (!ok)
            return false;
        out = negative ? -int(v) : int(v);
        return true;
    }
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    const qlonglong s = negative ? -v : v;
    if (s < INT_MIN || s > INT_MAX)
        return false;
    out = int(s);
    return true;
}

}  // namespace

TIniFile::TIniFile(const QString& fileName) : fFileName(fileName) {}

TIniFile::~TIniFile() = default;

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const auto ini = Parsed(fFileName);
    const long at = ini->FindKey(section, key);
    if (at < 0)
        return def;
    QString v = ini->Lines()[size_t(at)].value;
    // A matching pair of surrounding quotes is removed, as the profile API does.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    const QByteArray bytes = ToAnsi(v);
    if (bytes.size() > kMaxValueBytes)
        v = FromAnsi(AnsiLeftBytes(bytes, kMaxValueBytes));
    return v;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    int v = def;
    return ParseInteger(ReadString(section, key, QString()), v) ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    std::lock_guard<std::mutex> lock(WriteMutex());
    IniText ini(fFileName);
    ini.Set(OneLine(section).trimmed(), OneLine(key).trimmed(), OneLine(value));
    return ini.Save(fFileName);
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniFile::ReadSections() const
{
    const auto ini = Parsed(fFileName);
    QStringList out;
    for (const IniLine& l : ini->Lines())
        if (l.kind == IniLine::Section)
            AppendUnique(out, l.name);
    return out;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    const auto ini = Parsed(fFileName);
    QStringList out;
    ini->ForEachKey(section, [&](size_t i) {
        AppendUnique(out, ini->Lines()[i].name);
        return true;
    });
    return out;
}

bool TIniFile::SectionExists(const QString& section) const
{
    // A section counts when it holds a key, as the original library decided.
    bool any = false;
    Parsed(fFileName)->ForEachKey(section, [&](size_t) {
        any = true;
        return false;
    });
    return any;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return Parsed(fFileName)->FindKey(section, key) >= 0;
}

bool TIniFile::EraseSection(const QString& section)
{
    std::lock_guard<std::mutex> lock(WriteMutex());
    IniText ini(fFileName);
    return !ini.Remove(section, nullptr) || ini.Save(fFileName);
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
    std::lock_guard<std::mutex> lock(WriteMutex());
    IniText ini(fFileName);
    return !ini.Remove(section, &key) || ini.Save(fFileName);
}

bool TIniFile::IsDamaged() const
{
    const QFileInfo info(fFileName);
    if (!info.exists() && !info.isSymLink())
        return false;
    QByteArray bytes;
    if (!ReadRegularFile(fFileName, bytes) || bytes.contains('\0'))
        return true;
    for (const QString& line : FromAnsi(bytes).split(u'\n')) {
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(u';'))
            continue;
        if (text.startsWith(u'[') ? text.indexOf(u']') < 2 : text.indexOf(u'=') < 1)
            return true;
    }
    return false;
}
