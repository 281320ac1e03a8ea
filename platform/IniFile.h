#pragma once
// INI files with Windows profile semantics: CP936 text, sections and keys
// matched case-insensitively, values trimmed and capped at 2047 characters,
// a missing file reads as empty. Writes go to disk at once, atomically.
#include <QString>
#include <QStringList>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
    ~TIniFile();

    const QString& FileName() const { return fFileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    // Returns false when the file cannot be written.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);

    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const;  // key names
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);

    // A file that is there but holds no INI text to its end: a folder, a file
    // that cannot be read, a NUL byte, or a line that is neither blank, a
    // comment, a "[section]" nor a "key=value". A missing file is not damaged.
    bool IsDamaged() const;

private:
    QString fFileName;
};
