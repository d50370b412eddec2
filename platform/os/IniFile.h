#pragma once

#include "moxplatform_export.h"

#include <QList>
#include <QString>
#include <QStringList>

// An ini file held in memory. Section and key names compare case-insensitively
// and keep the order of the file; the first spelling of a name is kept.
//
// Parsing is lenient: lines are trimmed, a key is split from its value at the
// first "=", and blank lines, ";" comments, lines outside any section, lines
// without "=" and a section line without its closing "]" are ignored. A
// repeated section continues the first one; of a repeated key the first wins
// (unless setKeepRepeatedKeys()).
// Files are Big5 with CR LF line ends (see TextFile for what reading accepts);
// comments are not kept when the file is saved.
class MOXPLATFORM_EXPORT IniFile
{
public:
    /// An empty ini file without a file name.
    IniFile() = default;
    /// Loads fileName (see load()); a missing or unreadable file gives an empty one.
    explicit IniFile(const QString &fileName);

    /// Replaces the content with the file's. A missing file gives an empty
    /// content and true; false (content empty, error set) when it exists but
    /// cannot be read. The file name is kept for save().
    bool load(const QString &fileName, QString *error = nullptr);
    /// Whether the lines of a key repeated in a section are all kept, so that
    /// readSection() and readSectionValues() list each of them (readString()
    /// and writes find the first). Off by default: the first line wins. Applies
    /// to the next load or parse.
    void setKeepRepeatedKeys(bool keep) { m_keepRepeatedKeys = keep; }

    /// Replaces the content with the parsed text.
    void loadFromText(QStringView text);
    /// Replaces the content with the parsed lines.
    void setLines(const QStringList &lines);
    /// The content as lines: "[section]", "key=value" lines, a blank line after each section.
    QStringList lines() const;
    /// lines() joined with CR LF line ends.
    QString toText() const;

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    /// Writes the content to fileName() atomically (Big5, CR LF).
    bool save(QString *error = nullptr) const;
    /// Writes the content to fileName atomically (Big5, CR LF).
    bool saveAs(const QString &fileName, QString *error = nullptr) const;

    /// The value, or defaultValue when the key does not exist.
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    /// Sets the value, adding the section and key at the end when missing.
    /// Line breaks in names and value become spaces: one entry stays one line.
    void writeString(const QString &section, const QString &key, const QString &value);
    /// The value as a decimal (or "$" hexadecimal) integer, else defaultValue.
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    void writeInteger(const QString &section, const QString &key, int value);
    /// True when the value reads as a non-zero integer; defaultValue when unreadable.
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;
    /// Writes "1" or "0".
    void writeBool(const QString &section, const QString &key, bool value);

    /// The key names of a section in file order.
    QStringList readSection(const QString &section) const;
    /// The "key=value" lines of a section in file order.
    QStringList readSectionValues(const QString &section) const;
    /// The section names in file order.
    QStringList readSections() const;
    /// Adds an empty section at the end unless it exists.
    void addSection(const QString &section);
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);
    bool valueExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const;
    void clear();

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
        const Entry *find(QStringView key) const;
        Entry *find(QStringView key);
    };

    const Section *findSection(QStringView name) const;
    Section *findSection(QStringView name);
    Section &sectionForWrite(const QString &name);

    QString m_fileName;
    QList<Section> m_sections;
    bool m_keepRepeatedKeys = false;
};
