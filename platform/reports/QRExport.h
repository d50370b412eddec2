#pragma once

#include "platform/core/Component.h"

#include <QList>
#include <QObject>
#include <QRgb>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class TQRDocument;
class TQuickRep;

/// An export filter: writes the prepared pages of a report (their display
/// lists) to one file of its format. A filter is created on the file name and
/// used for one export.
///
/// Export writes atomically: the file appears complete or not at all, and a
/// file already there stays unchanged when the export fails.
class TQRExportFilter : public QObject
{
    Q_OBJECT

public:
    explicit TQRExportFilter(const QString &fileName, QObject *parent = nullptr);
    ~TQRExportFilter() override;

    QString FileName() const { return m_fileName; }
    /// The filter's display name, as the filter library lists it.
    virtual QString FilterName() const = 0;
    /// The file name extension of the format, without the dot.
    virtual QString Extension() const = 0;

    /// Writes the pages to FileName. Returns false, with the reason in
    /// `errorText` when given, when the file could not be written.
    bool Export(const TQRDocument &document, QString *errorText = nullptr);

protected:
    /// Writes the whole file to `device`. Throws Exception on failure; write
    /// errors of the device are detected by Export.
    virtual void WriteDocument(QIODevice &device, const TQRDocument &document) = 0;

private:
    QString m_fileName;
};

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
class TQRExportFilterLibrary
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

/// Helpers shared by the export filters.
namespace QRExport {

/// Exports a report through a filter: the pages the report has prepared
/// (a finished, not cancelled printer object) or, failing that, the pages of
/// a fresh preparation. Returns false, with the reason in `errorText`, when
/// the preparation fails or is cancelled or the filter fails.
bool ExportReport(TQuickRep &report, TQRExportFilter &filter, QString *errorText = nullptr);

/// True when a fill colour shows on paper: not transparent and not white
/// (the paper is white).
bool VisibleFill(QRgb color);

/// A length in points as short text: at most two decimals, no trailing zeros.
QString PointText(double points);

} // namespace QRExport
