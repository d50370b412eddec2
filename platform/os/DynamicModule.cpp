/*
 * Loads a shared library under a Windows-style module name and hands out its entry points. load()
 * turns the name into candidate files, tries them in order with dlopen and keeps the handle of the
 * first that opens; resolve() looks entries up in that handle and unload() closes it. Failures are
 * returned, not thrown, and leave their text in m_error.
 */
#include "platform/os/DynamicModule.h"

#include "platform/os/Files.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <utility>

using namespace Qt::StringLiterals;

DynamicModule::DynamicModule() = default;

DynamicModule::DynamicModule(const QString &fileName)
{
    load(fileName);
}

DynamicModule::~DynamicModule()
{
    unload();
}

// The source is left with a null handle, so its destructor closes nothing and the module is closed
// once.
DynamicModule::DynamicModule(DynamicModule &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)),
      m_fileName(std::move(other.m_fileName)),
      m_error(std::move(other.m_error))
{}

DynamicModule &DynamicModule::operator=(DynamicModule &&other) noexcept
{
    if (this != &other) {
        unload();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_fileName = std::move(other.m_fileName);
        m_error = std::move(other.m_error);
    }
    return *this;
}

QStringList DynamicModule::platformFileNames(const QString &moduleName)
{
    const QString path = Files::toPlatformPath(moduleName);
    if (path.endsWith(u".so") || path.contains(u".so."))
        return {path};
    // Without a slash the index is -1, so the folder is empty and the base is the whole name:
    // "X.DLL" gives "libX.so" and "X.so".
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash + 1);
    QString base = path.mid(slash + 1);
    if (base.endsWith(u".dll", Qt::CaseInsensitive))
        base.chop(4);
    return {folder + u"lib" + base + u".so", folder + base + u".so"};
}

bool DynamicModule::load(const QString &moduleName, Residence residence)
{
    unload();
    const QStringList candidates = platformFileNames(moduleName);
    const bool searched = !candidates.constFirst().contains(u'/');
    QString error;
    for (const QString &candidate : candidates) {
        // A bare name is left to dlopen, which searches the library path; an existence test would
        // look in the current folder instead.
        if (!searched && !QFileInfo::exists(candidate))
            continue;
        const int flags = RTLD_NOW | RTLD_LOCAL | (residence == Residence::Resident ? RTLD_NODELETE : 0);
        void *handle = dlopen(QFile::encodeName(candidate).constData(), flags);
        if (handle) {
            m_handle = handle;
            m_fileName = candidate;
            m_error.clear();
            return true;
        }
        // The first failure is kept, so a later candidate cannot hide why the preferred file did
        // not load.
        if (error.isEmpty())
            error = QString::fromLocal8Bit(dlerror());
    }
    m_error = error.isEmpty() ? u"Module %1 not found (%2)"_s.arg(moduleName, candidates.join(u", ")) : error;
    return false;
}

void DynamicModule::unload()
{
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
        m_fileName.clear();
    }
}

bool DynamicModule::isLoaded() const
{
    return m_handle != nullptr;
}

QString DynamicModule::fileName() const
{
    return m_fileName;
}

QFunctionPointer DynamicModule::resolve(const char *name)
{
    if (!m_handle) {
        m_error = u"No module is loaded"_s;
        return nullptr;
    }
    // Clears any older error, so the text read after dlsym belongs to this lookup.
    dlerror();
    void *symbol = dlsym(m_handle, name);
    if (!symbol) {
        const char *why = dlerror();
        m_error =
            why ? QString::fromLocal8Bit(why) : u"Entry %1 not found in %2"_s.arg(QLatin1StringView(name), m_fileName);
        return nullptr;
    }
    return reinterpret_cast<QFunctionPointer>(symbol);
}
