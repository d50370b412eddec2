#include "platform/os/DynamicModule.h"

#include "platform/os/Files.h"

#include <QFileInfo>
#include <QLibrary>

DynamicModule::DynamicModule() = default;

DynamicModule::DynamicModule(const QString &fileName)
{
    load(fileName);
}

DynamicModule::~DynamicModule()
{
    unload();
}

DynamicModule::DynamicModule(DynamicModule &&other) noexcept
    : m_library(std::move(other.m_library)), m_error(std::move(other.m_error))
{
}

DynamicModule &DynamicModule::operator=(DynamicModule &&other) noexcept
{
    if (this != &other) {
        unload();
        m_library = std::move(other.m_library);
        m_error = std::move(other.m_error);
    }
    return *this;
}

QStringList DynamicModule::platformFileNames(const QString &moduleName)
{
    const QString path = Files::toPlatformPath(moduleName);
    if (path.endsWith(u".so") || path.contains(u".so."))
        return {path};
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash + 1);
    QString base = path.mid(slash + 1);
    if (base.endsWith(u".dll", Qt::CaseInsensitive))
        base.chop(4);
    return {folder + u"lib" + base + u".so", folder + base + u".so"};
}

bool DynamicModule::load(const QString &moduleName)
{
    unload();
    const QStringList candidates = platformFileNames(moduleName);
    const bool searched = !candidates.constFirst().contains(u'/');
    QString error;
    for (const QString &candidate : candidates) {
        if (!searched && !QFileInfo::exists(candidate))
            continue;
        auto library = std::make_unique<QLibrary>(candidate);
        if (library->load()) {
            m_library = std::move(library);
            m_error.clear();
            return true;
        }
        if (error.isEmpty())
            error = library->errorString();
    }
    m_error = error.isEmpty()
        ? QStringLiteral("Module %1 not found (%2)").arg(moduleName, candidates.join(u", "))
        : error;
    return false;
}

void DynamicModule::unload()
{
    if (m_library) {
        m_library->unload();
        m_library.reset();
    }
}

bool DynamicModule::isLoaded() const
{
    return m_library != nullptr;
}

QString DynamicModule::fileName() const
{
    return m_library ? m_library->fileName() : QString();
}

QFunctionPointer DynamicModule::resolve(const char *name)
{
    if (!m_library) {
        m_error = QStringLiteral("No module is loaded");
        return nullptr;
    }
    QFunctionPointer entry = m_library->resolve(name);
    if (!entry)
        m_error = m_library->errorString();
    return entry;
}
