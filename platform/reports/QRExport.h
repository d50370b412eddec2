#pragma once

#include "moxplatform_export.h"

#include <QObject>
#include <QRgb>
#include <QString>

class QIODevice;
class TQRDocument;
class TQuickRep;

/// An export filter: writes the prepared pages of a report (their display
/// lists) to one file of its format. A filter is created on the file name and
/// used for one export.
///
/// Export writes atomically: the file appears complete or not at all, and a
/// file already there stays unchanged when the export fails.
class MOXPLATFORM_EXPORT TQRExportFilter : public QObject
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

/// Helpers shared by the export filters.
namespace QRExport {

/// Exports a report through a filter: the pages the report has prepared
/// (a finished, not cancelled printer object) or, failing that, the pages of
/// a fresh preparation. Returns false, with the reason in `errorText`, when
/// the preparation fails or is cancelled or the filter fails.
MOXPLATFORM_EXPORT bool ExportReport(TQuickRep &report, TQRExportFilter &filter, QString *errorText = nullptr);

/// True when a fill colour shows on paper: not transparent and not white
/// (the paper is white).
bool VisibleFill(QRgb color);

/// A length in points as short text: at most two decimals, no trailing zeros.
MOXPLATFORM_EXPORT QString PointText(double points);

} // namespace QRExport
