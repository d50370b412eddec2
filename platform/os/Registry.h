#pragma once

#include "moxplatform_export.h"

#include <QString>
#include <QStringList>

class IniFile;

// The settings store that stands in for the Windows registry: string values
// in keys under a current-user and a local-machine root. Key paths use "\"
// ("\Software\Orvanta\MOX\Colors\"); leading, trailing and doubled "\" are
// tolerated, and key and value names compare case-insensitively.
//
// Each root is one file in the root's folder, "user.ini" or "machine.ini":
//  - current user:  $MOX_REGISTRY_USER_DIR, else $XDG_CONFIG_HOME/orvanta-mox/registry
//                   (XDG_CONFIG_HOME defaults to ~/.config);
//  - local machine: $MOX_REGISTRY_MACHINE_DIR, else /etc/xdg/orvanta-mox/registry,
//                   which normal users cannot write.
// The file has the ini form (a section per key, named by its path) in UTF-8
// with a byte order mark; "%", line breaks, "=" in names and spaces at the
// ends are written as %XX escapes so that every name and value survives.
// Every operation reads the file afresh; a write holds a lock file beside it
// for its read-modify-write and replaces the file atomically.
//
// Failures are reported by result, with errorString() saying why. In
// particular openKey() with ReadWrite access fails when the root's folder or
// file cannot be written (the local-machine root for a normal user), or has
// no write permission for anyone (a store made read-only).
class MOXPLATFORM_EXPORT Registry
{
public:
    enum class Root { CurrentUser, LocalMachine };
    enum class Access { ReadOnly, ReadWrite };

    explicit Registry(Root root = Root::CurrentUser);

    Root root() const { return m_root; }
    /// The folder holding the root's store.
    static QString storeFolder(Root root);
    /// The store file of the root.
    static QString storeFileName(Root root);

    /// Opens key: from the root when it starts with "\" or no key is open,
    /// else below the open key. canCreate creates it when missing (which
    /// needs a writable store whatever the access). ReadWrite access needs a
    /// writable store. On failure the previously open key stays open.
    bool openKey(const QString &key, bool canCreate, Access access = Access::ReadWrite);
    /// openKey(key, false, Access::ReadOnly).
    bool openKeyReadOnly(const QString &key);
    void closeKey();
    bool isOpen() const { return m_open; }
    /// The open key's path from the root without outer "\" (empty for the root itself).
    QString currentPath() const { return m_path; }

    /// True when key (resolved like openKey()) exists.
    bool keyExists(const QString &key) const;
    /// True when the open key holds the value.
    bool valueExists(const QString &name) const;
    /// The value of the open key, empty when missing.
    QString readString(const QString &name) const;
    /// Writes the value into the open key (needs ReadWrite access and a
    /// non-empty name; the unnamed default value is not supported).
    bool writeString(const QString &name, const QString &value);
    /// Removes the value from the open key (needs ReadWrite access). True
    /// when it does not exist afterwards.
    bool deleteValue(const QString &name);
    /// The value names of the open key in the order they were first written.
    QStringList valueNames() const;

    /// Why the last failing operation failed.
    QString errorString() const { return m_error; }

private:
    QString resolve(const QString &key) const;
    bool load(IniFile &store) const;
    bool writable();
    template <typename Change>
    bool modify(Change change);
    bool fail(const QString &error) const;

    Root m_root;
    bool m_open = false;
    Access m_access = Access::ReadOnly;
    QString m_path;
    mutable QString m_error;
};
