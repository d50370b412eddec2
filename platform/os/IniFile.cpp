/*
 * Keeps an INI file in memory as an ordered list of sections, each with an ordered list of key and
 * value entries. load() and loadFromText() both parse through setLines(); the read and write
 * methods then work on that list, and nothing reaches the disk until save() or saveAs() writes
 * lines() through Files::writeAtomic(). Names are compared ignoring case, and the spelling stored
 * first is kept. Names and values being written pass through oneLine(), so each entry stays on one
 * line.
 */
#include "platform/os/IniFile.h"

#include "platform/os/Files.h"
#include "platform/os/TextFile.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A name or value as one line of the file: line breaks would split the entry
// (and could forge another key or section) when the file is read again.
QString oneLine(const QString &text)
{
    QString result = text;
    result.replace(u'\r', u' ');
    result.replace(u'\n', u' ');
    return result;
}

} // namespace

// A linear scan that returns the first match, so where a key is repeated the earliest entry is the
// one read and changed.
const IniFile::Entry *IniFile::Section::find(QStringView key) const
{
    for (const Entry &entry : entries) {
        if (sameName(entry.key, key))
            return &entry;
    }
    return nullptr;
}

IniFile::Entry *IniFile::Section::find(QStringView key)
{
    // as_const picks the const overload; without it this method would call itself forever.
    return const_cast<Entry *>(std::as_const(*this).find(key));
}

const IniFile::Section *IniFile::findSection(QStringView name) const
{
    for (const Section &section : m_sections) {
        if (sameName(section.name, name))
            return &section;
    }
    return nullptr;
}

IniFile::Section *IniFile::findSection(QStringView name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

// Finds the section or appends it. The name is cleaned first, so it matches what setLines() would
// read back. The reference points into m_sections and holds only until that list changes.
IniFile::Section &IniFile::sectionForWrite(const QString &name)
{
    const QString sectionName = oneLine(name).trimmed();
    if (Section *s = findSection(sectionName))
        return *s;
    m_sections.append(Section{sectionName, {}});
    return m_sections.last();
}

IniFile::IniFile(const QString &fileName)
{
    load(fileName);
}

bool IniFile::load(const QString &fileName, QString *error)
{
    m_fileName = fileName;
    m_sections.clear();
    // A missing file is not an error: the object is empty, and the name is already stored, so
    // save() can create the file.
    if (!QFileInfo::exists(fileName))
        return true;
    const std::optional<QStringList> fileLines = TextFile::readLines(fileName, error);
    if (!fileLines)
        return false;
    setLines(*fileLines);
    return true;
}

void IniFile::loadFromText(QStringView text)
{
    setLines(TextFile::splitLines(text));
}

void IniFile::setLines(const QStringList &lines)
{
    m_sections.clear();
    Section *current = nullptr;
    for (const QString &rawLine : lines) {
        const QStringView line = QStringView(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            // A header without its closing bracket is skipped and the current section stays, so
            // the keys after it join the section before.
            if (!line.endsWith(u']'))
                continue;
            const QStringView name = line.sliced(1, line.size() - 2).trimmed();
            // A section that appears again continues the first one. After an append the pointer is
            // taken anew, because the list may have moved its elements.
            current = findSection(name);
            if (!current) {
                m_sections.append(Section{name.toString(), {}});
                current = &m_sections.last();
            }
            continue;
        }
        // The first "=" divides the line, so "a=b=c" gives key "a" and value "b=c". Lines without
        // "=", with nothing before it, or ahead of the first section are skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq <= 0)
            continue;
        const QStringView key = line.left(eq).trimmed();
        // The first of several equal keys wins, unless m_keepRepeatedKeys lets them all in.
        if (key.isEmpty() || (!m_keepRepeatedKeys && current->find(key)))
            continue;
        current->entries.append(Entry{key.toString(), line.sliced(eq + 1).trimmed().toString()});
    }
}

// Comments and skipped lines were not stored by setLines(), so saving a loaded file writes it
// without them. A blank line follows each section.
QStringList IniFile::lines() const
{
    QStringList result;
    for (const Section &section : m_sections) {
        result.append(u'[' + section.name + u']');
        for (const Entry &entry : section.entries)
            result.append(entry.key + u'=' + entry.value);
        result.append(QString());
    }
    return result;
}

QString IniFile::toText() const
{
    return TextFile::joinLines(lines());
}

bool IniFile::save(QString *error) const
{
    return saveAs(m_fileName, error);
}

bool IniFile::saveAs(const QString &fileName, QString *error) const
{
    return Files::writeAtomic(fileName, TextFile::encodeLines(lines()), error);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    const Entry *entry = s ? s->find(key) : nullptr;
    return entry ? entry->value : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section &s = sectionForWrite(section);
    const QString keyName = oneLine(key).trimmed();
    // Only the first entry of that name changes, keeping its place and spelling; a new key goes to
    // the end of the section.
    if (Entry *entry = s.find(keyName))
        entry->value = oneLine(value);
    else
        s.entries.append(Entry{keyName, oneLine(value)});
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = readString(section, key).trimmed();
    bool ok = false;
    // A leading "$" marks hexadecimal: "$1F" gives 31. Text that is empty, not wholly a number or
    // out of int's range, such as "12abc" or "$", gives the default.
    const int value = text.startsWith(u'$') ? text.mid(1).toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Nonzero numbers count as true, and text that is not a number, even "true", gives the
    // default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? u"1"_s : u"0"_s);
}

QStringList IniFile::readSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = findSection(section)) {
        for (const Entry &entry : s->entries)
            keys.append(entry.key);
    }
    return keys;
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    QStringList values;
    if (const Section *s = findSection(section)) {
        for (const Entry &entry : s->entries)
            values.append(entry.key + u'=' + entry.value);
    }
    return values;
}

QStringList IniFile::readSections() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names.append(section.name);
    return names;
}

void IniFile::addSection(const QString &section)
{
    sectionForWrite(section);
}

void IniFile::eraseSection(const QString &section)
{
    // Unlike find(), which stops at the first match, this removes all matches, as deleteKey() does
    // for repeated keys.
    m_sections.removeIf([&](const Section &s) { return sameName(s.name, section); });
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    if (Section *s = findSection(section))
        s->entries.removeIf([&](const Entry &e) { return sameName(e.key, key); });
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && s->find(key);
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

void IniFile::clear()
{
    // The file name stays, so a later save() still writes to the same file.
    m_sections.clear();
}
