/*
 * Stores keys and values as escaped sections and entries of one ini file per root. An operation
 * turns the key path into a section name, loads the file into a local IniFile and works on that,
 * so the object itself holds just the root, the open path, its access mode and the last error.
 * Writes pass through modify(), which checks permissions, takes the lock, loads, applies a
 * callback and replaces the file. Values can be read or written only after openKey() has
 * succeeded, because those calls work on the open path.
 */
#include "platform/os/Registry.h"

#include "platform/os/Files.h"
#include "platform/os/IniFile.h"

#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>

using namespace Qt::StringLiterals;

namespace {

// How long a writer waits for the lock, in milliseconds, before it gives up with an error.
constexpr int LockTimeoutMs = 5000;

// Characters with a meaning in ini syntax. A name such as "[a" or ";a" at the start of a line
// would be taken for a section or a comment. Values may keep them, as they stand after the first
// "=".
bool isNameSpecial(QChar c)
{
    return c == u'=' || c == u'[' || c == u']' || c == u';';
}

// Two hex digits below 0x100, else "%u" and four: "=" becomes "%3D", U+4E2D becomes "%u4E2D". The
// fixed widths tell unescape() where an escape ends.
void appendEscape(QString &out, QChar c)
{
    if (c.unicode() < 0x100)
        out += u'%' + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
    else
        out += u"%u" + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
}

// One name or value as it stands in the store file. Besides "%" and line
// breaks, the ini parser would trim spaces at the ends and split names at
// "=", so those are escaped too.
QString escape(QStringView text, bool isName)
{
    QString out;
    out.reserve(text.size());
    const qsizetype last = text.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = text[i];
        // Inner spaces stay readable: " a b " becomes "%20a b%20". A single character is both
        // first and last.
        const bool atEnd = i == 0 || i == last;
        if (c == u'%' || c == u'\r' || c == u'\n' || (atEnd && c.isSpace()) || (isName && isNameSpecial(c)))
            appendEscape(out, c);
        else
            out += c;
    }
    return out;
}

// Reverses escape(). A "%" without enough hex digits after it is kept as it stands, so "5%" stays
// "5%".
QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            const bool wide = i + 1 < text.size() && text[i + 1] == u'u';
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype start = i + (wide ? 2 : 1);
            // After a final "%" start equals the size, which sliced() still accepts; the view is
            // then too short and fails the length test.
            const QStringView hex = text.sliced(start).left(digits);
            const bool ok = hex.size() == digits && std::all_of(hex.begin(), hex.end(), [](QChar h) {
                                return isxdigit(h.unicode()) && h.unicode() < 128;
                            });
            if (ok) {
                out += QChar(char16_t(hex.toUInt(nullptr, 16)));
                // Stops on the last digit, as the loop's own step moves past it.
                i = start + digits - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// "\A\\b\" -> "A\b"; empty for the root itself.
QString normalizedPath(QStringView key)
{
    QStringList parts;
    for (const QStringView part : key.split(u'\\', Qt::SkipEmptyParts))
        parts.append(part.toString());
    return parts.join(u'\\');
}

// The store's section name of a key path: each part escaped as a name.
QString sectionName(const QString &path)
{
    QStringList parts;
    for (const QStringView part : QStringView(path).split(u'\\', Qt::SkipEmptyParts))
        parts.append(escape(part, true));
    return parts.join(u'\\');
}

// True for the key's own section and for those below it. The "\" test keeps "A\Bc" from counting
// as part of "A\B".
bool sectionHoldsKey(const QString &section, const QString &keySection)
{
    return section.compare(keySection, Qt::CaseInsensitive) == 0
           || (section.size() > keySection.size() && section.startsWith(keySection, Qt::CaseInsensitive)
               && section[keySection.size()] == u'\\');
}

// A key also exists when just a deeper one is stored: section "A\B" makes "A" exist. The root
// exists even in an empty store.
bool storeHoldsKey(const IniFile &store, const QString &keySection)
{
    if (keySection.isEmpty())
        return true;
    const QStringList sections = store.readSections();
    return std::any_of(sections.cbegin(), sections.cend(),
                       [&](const QString &section) { return sectionHoldsKey(section, keySection); });
}

// An administrator makes a store read-only by taking its write permissions
// away; that holds for every process, also one whose user could write anyway.
bool isWritableStore(const QFileInfo &info)
{
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isWritable() && (info.permissions() & anyWrite);
}

} // namespace

Registry::Registry(Root root) : m_root(root) {}

// The environment is read at each call, and an empty variable counts as unset.
QString Registry::storeFolder(Root root)
{
    if (root == Root::LocalMachine) {
        const QString dir = qEnvironmentVariable("MOX_REGISTRY_MACHINE_DIR");
        return dir.isEmpty() ? u"/etc/xdg/orvanta-mox/registry"_s : dir;
    }
    const QString dir = qEnvironmentVariable("MOX_REGISTRY_USER_DIR");
    if (!dir.isEmpty())
        return dir;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/orvanta-mox/registry";
}

QString Registry::storeFileName(Root root)
{
    return storeFolder(root) + (root == Root::LocalMachine ? u"/machine.ini"_s : u"/user.ini"_s);
}

// Returns false so that callers can record the reason and return in one statement. It is const,
// with m_error mutable, because reading methods fail through it too.
bool Registry::fail(const QString &error) const
{
    m_error = error;
    return false;
}

// With "A\B" open, "C" gives "A\B\C", "\C" gives "C" and an empty key gives "A\B" itself.
QString Registry::resolve(const QString &key) const
{
    const QString relative = normalizedPath(key);
    // The leading "\" must be looked for in key, since normalizedPath() has already dropped it.
    if (key.startsWith(u'\\') || !m_open || m_path.isEmpty())
        return relative;
    return relative.isEmpty() ? m_path : m_path + u'\\' + relative;
}

bool Registry::load(IniFile &store) const
{
    QString error;
    if (!store.load(storeFileName(m_root), &error))
        return fail(error);
    return true;
}

// Creates the folder as a side effect. The folder must be writable even if the file is, because
// the lock file is made in it; a file that does not exist yet is no obstacle.
bool Registry::writable()
{
    const QString folder = storeFolder(m_root);
    const QFileInfo file(storeFileName(m_root));
    if (!Files::forceFolders(folder) || !isWritableStore(QFileInfo(folder))
        || (file.exists() && !isWritableStore(file)))
        return fail(u"The settings store %1 cannot be written"_s.arg(file.filePath()));
    return true;
}

// Runs change on the store under the lock. The callback returns whether it altered anything; false
// skips the write but still counts as success.
template <typename Change>
bool Registry::modify(Change change)
{
    // Comes before the lock, as the lock file needs the folder that writable() creates.
    if (!writable())
        return false;
    const QString fileName = storeFileName(m_root);
    QLockFile lock(fileName + u".lock");
    if (!lock.tryLock(LockTimeoutMs))
        return fail(u"The settings store %1 is locked"_s.arg(fileName));
    IniFile store;
    // Loading waits until the lock is held; otherwise a change saved by another process in between
    // would be overwritten with older content.
    if (!load(store))
        return false;
    if (!change(store))
        return true;
    QString error;
    // The mark makes the next load read UTF-8; without it the bytes would be decoded as Big5.
    const QByteArray data = QByteArray("\xEF\xBB\xBF") + store.toText().toUtf8();
    if (!Files::writeAtomic(fileName, data, &error))
        return fail(error);
    return true;
}

bool Registry::openKey(const QString &key, bool canCreate, Access access)
{
    const QString path = resolve(key);
    const QString section = sectionName(path);
    IniFile store;
    if (!load(store))
        return false;
    if (!storeHoldsKey(store, section)) {
        if (!canCreate)
            return fail(u"Key %1 does not exist"_s.arg(path));
        // The key is looked up again under the lock, since another process may have created it
        // after the first load. modify() checks writability itself, so the branch below is needed
        // just for existing keys.
        const bool created = modify([&](IniFile &fresh) {
            if (storeHoldsKey(fresh, section))
                return false;
            fresh.addSection(section);
            return true;
        });
        if (!created)
            return false;
    } else if (access == Access::ReadWrite && !writable()) {
        return false;
    }
    // The members change only once every check has passed, so a failed call leaves path and access
    // as they were.
    m_open = true;
    m_access = access;
    m_path = path;
    // Other methods do not clear the text on success, so errorString() is meaningful only right
    // after a failure.
    m_error.clear();
    return true;
}

bool Registry::openKeyReadOnly(const QString &key)
{
    return openKey(key, false, Access::ReadOnly);
}

// m_access keeps its old value; the writing methods test m_open before they look at it.
void Registry::closeKey()
{
    m_open = false;
    m_path.clear();
}

// Works without an open key, counting from the root. An unreadable store also gives false.
bool Registry::keyExists(const QString &key) const
{
    IniFile store;
    return load(store) && storeHoldsKey(store, sectionName(resolve(key)));
}

bool Registry::valueExists(const QString &name) const
{
    IniFile store;
    return m_open && load(store) && store.valueExists(sectionName(m_path), escape(name, true));
}

// A closed key, an unreadable store and a missing value all give an empty string; valueExists()
// tells a missing value from a stored empty one.
QString Registry::readString(const QString &name) const
{
    IniFile store;
    if (!m_open || !load(store))
        return {};
    return unescape(store.readString(sectionName(m_path), escape(name, true)));
}

bool Registry::writeString(const QString &name, const QString &value)
{
    if (!m_open)
        return fail(u"No key is open"_s);
    if (m_access != Access::ReadWrite)
        return fail(u"Key %1 is open read-only"_s.arg(m_path));
    if (name.isEmpty())
        return fail(u"Empty value name"_s);
    return modify([&](IniFile &store) {
        store.writeString(sectionName(m_path), escape(name, true), escape(value, false));
        return true;
    });
}

bool Registry::deleteValue(const QString &name)
{
    if (!m_open)
        return fail(u"No key is open"_s);
    if (m_access != Access::ReadWrite)
        return fail(u"Key %1 is open read-only"_s.arg(m_path));
    return modify([&](IniFile &store) {
        const QString section = sectionName(m_path);
        const QString key = escape(name, true);
        // A missing value is a success that leaves the file untouched.
        if (!store.valueExists(section, key))
            return false;
        store.deleteKey(section, key);
        return true;
    });
}

QStringList Registry::valueNames() const
{
    IniFile store;
    QStringList names;
    if (!m_open || !load(store))
        return names;
    const QStringList keys = store.readSection(sectionName(m_path));
    for (const QString &key : keys)
        names.append(unescape(key));
    return names;
}
