#pragma once

#include "moxplatform_export.h"

#include "platform/core/Component.h"
#include "platform/reports/QRExport.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

/// One kind of filter in the filter library.
struct TQRExportFilterEntry
{
    QString FilterName;
    QString Extension; ///< without the dot
    const QMetaObject *FilterClass = nullptr;
    std::function<std::unique_ptr<TQRExportFilter>(const QString &fileName)> Create;

    /// "FilterName (*.ext)|*.ext": the entry as a save-dialog filter.
    QString DialogFilter() const;

    /// The entry of a filter class F, which has a constructor F(fileName)
    /// and the static functions DisplayName() and DefaultExtension().
    template <class F>
    static TQRExportFilterEntry Of()
    {
        return {
            F::DisplayName(), F::DefaultExtension(), &F::staticMetaObject,
            [](const QString &fileName) -> std::unique_ptr<TQRExportFilter> { return std::make_unique<F>(fileName); }};
    }
};

/// The export filters registered with the engine, in the order they were
/// first registered. Filter components (TQRTextFilter, TQRRTFFilter,
/// TQRExcelFilter, TQRHTMLFilter) register their filter while they exist; a
/// filter registered by several components is listed once and stays until
/// the last of them is gone.
class MOXPLATFORM_EXPORT TQRExportFilterLibrary
{
public:
    /// The one library of the process.
    static TQRExportFilterLibrary &Instance();

    TQRExportFilterLibrary();
    ~TQRExportFilterLibrary();
    TQRExportFilterLibrary(const TQRExportFilterLibrary &) = delete;
    TQRExportFilterLibrary &operator=(const TQRExportFilterLibrary &) = delete;

    /// Registers a filter kind, or counts one more registration of it.
    void AddFilter(const TQRExportFilterEntry &entry);
    /// Drops one registration of the filter class; the entry goes with the last.
    void RemoveFilter(const QMetaObject *filterClass);

    int Count() const { return int(m_entries.size()); }
    /// Entry by zero-based index.
    const TQRExportFilterEntry &Filters(int index) const { return m_entries.at(index).Entry; }
    /// The first entry whose FilterName equals `filterName`; -1 when none.
    int IndexOf(QStringView filterName) const;
    /// A filter of entry `index` created on the file name; nullptr for an
    /// index out of range.
    std::unique_ptr<TQRExportFilter> CreateFilter(int index, const QString &fileName) const;

    /// The combined save-dialog filter: the engine's saved-report entry
    /// first, then each registered entry, pairs of description and mask
    /// joined by "|".
    QString SaveDialogFilterString() const;

private:
    struct TRegistration
    {
        TQRExportFilterEntry Entry;
        int Count = 0;
    };
    QList<TRegistration> m_entries;
};

/// Base of the filter components a layout form holds: while one exists its
/// filter is registered with the filter library.
class TQRExportFilterComponent : public TComponentObject
{
    Q_OBJECT

public:
    ~TQRExportFilterComponent() override;

    /// The filter kind the component registers.
    const TQRExportFilterEntry &Entry() const { return m_entry; }

protected:
    TQRExportFilterComponent(TComponent *owner, TQRExportFilterEntry entry);

private:
    TQRExportFilterEntry m_entry;
};
