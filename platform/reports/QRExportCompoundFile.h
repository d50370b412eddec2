#pragma once

#include "moxplatform_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

/// The compound file (OLE2 structured storage) that Excel workbooks and other
/// legacy office files live in: version 3, 512-byte sectors. Streams under
/// 4096 bytes are kept in the mini stream (64-byte sectors), larger ones in
/// sectors of their own; the allocation table grows through extra sectors
/// (DIFAT) past 109 table sectors.
namespace QRExportCompoundFile {

/// A stream of the root storage.
struct TStream
{
    QString Name; ///< at most 31 characters
    QByteArray Data;
};

/// The bytes of a compound file holding the streams in its root storage.
/// Throws EInvalidOperation for a name that is empty, too long or given
/// twice.
MOXPLATFORM_EXPORT QByteArray Build(const QList<TStream> &streams);

} // namespace QRExportCompoundFile
