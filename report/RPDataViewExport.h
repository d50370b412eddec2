#pragma once

#include <QString>

class TDataSet;
class TDataViewFmt;
class TQRDocument;

/// The data view's grid as a spreadsheet: what a batch run writes instead
/// of showing the grid.
namespace RPDataViewExport {

/// The grid as the style shows it, as pages of the report engine: a title
/// line with the captions, then one line per record in the data set's
/// order; the shown fields in the style's order and widths, aligned and
/// coloured as the style says, numbers as numbers with their negative style.
TQRDocument GridDocument(TDataSet &DataSet, TDataViewFmt &Style, const QString &Title);

/// GridDocument written through the engine's Excel writer (replaced only
/// when writing succeeds). False with Error set when it fails.
bool WriteExcel(TDataSet &DataSet, TDataViewFmt &Style, const QString &Title, const QString &FileName,
                QString *Error = nullptr);

} // namespace RPDataViewExport
