#pragma once

#include "moxplatform_export.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// A shared module loaded at run time and unloaded when the object goes.
// Moves but does not copy.
//
// Module names: the system names modules as Windows files ("BIN\X.dll");
// here that is the module X in the folder BIN, the file "libX.so" or "X.so".
class MOXPLATFORM_EXPORT DynamicModule
{
public:
    DynamicModule();
    /// Loads fileName (see load()).
    explicit DynamicModule(const QString &fileName);
    ~DynamicModule();
    DynamicModule(DynamicModule &&other) noexcept;
    DynamicModule &operator=(DynamicModule &&other) noexcept;
    DynamicModule(const DynamicModule &) = delete;
    DynamicModule &operator=(const DynamicModule &) = delete;

    /// The file names a module name may have here, most likely first:
    /// "BIN\X.dll" gives "BIN/libX.so" and "BIN/X.so"; a name ending in
    /// ".so" is taken as it is. Without a folder the system's library
    /// search path applies.
    static QStringList platformFileNames(const QString &moduleName);

    /// Whether the module's code may leave the process when it is unloaded.
    /// A plug-in registers classes and handlers in process-wide tables, so
    /// its code must stay until the process ends.
    enum class Residence { Unloadable, Resident };

    /// Unloads any module, then loads the first of platformFileNames() that
    /// exists (or, without a folder, that the loader finds). False with
    /// errorString() set when none loads.
    bool load(const QString &moduleName, Residence residence = Residence::Unloadable);
    /// Unloads the module; entries resolved from it become invalid.
    void unload();
    bool isLoaded() const;
    /// The file that was loaded.
    QString fileName() const;

    /// The exported entry of that name, or nullptr (errorString() set).
    QFunctionPointer resolve(const char *name);
    /// resolve() cast to a function pointer type.
    template <typename Function>
    Function resolveAs(const char *name)
    {
        return reinterpret_cast<Function>(resolve(name));
    }

    QString errorString() const { return m_error; }

private:
    // The loader counts references per file, so two modules of the same file
    // unload it only when both have let go.
    void *m_handle = nullptr;
    QString m_fileName;
    QString m_error;
};
