#pragma once

#include "moxplatform_export.h"

#include "platform/data/FieldDefs.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <memory>
#include <optional>

class TRecordStore;

/// The XML data packet of client data sets: one line, the columns in
/// METADATA/FIELDS, the records as ROW elements under ROWDATA, a NULL value
/// an absent attribute. Dates are "yyyymmdd", date-times
/// "yyyymmddThh:nn:sszzz", booleans "TRUE"/"FALSE", binary values Base64,
/// memo texts as they stand.
namespace DataPacket {

/// The packet of the records of a store that are not deleted, in store order.
MOXPLATFORM_EXPORT QString Write(const TRecordStore &store);

/// Reads a packet into a new store. On a malformed packet (not well-formed,
/// not a data packet, a field type it does not know, a row attribute that no
/// field declares, a value that does not read as its field's type) nullptr,
/// and error says why and where. Packets that carry pending changes (RowState
/// other than 0 or 1) are refused too.
MOXPLATFORM_EXPORT std::shared_ptr<TRecordStore> Read(QStringView xml, QString *error = nullptr);

/// What a change of a delta packet does; the values are the packet's RowState.
enum class TChangeKind { Insert = 4, Delete = 2, Modify = 8 };

/// One change of a delta packet. Values are in their field type's
/// representation (DataTypes::ConvertValue); an invalid QVariant is NULL.
struct TDeltaRow
{
    TChangeKind Kind = TChangeKind::Insert;
    /// Delete and Modify: every column's value as the record was read.
    QVariantList Original;
    /// Insert: every column's value. Modify: the new values; only the columns
    /// Changed marks count, so a column set to NULL (changed, invalid value)
    /// differs from one left as it was (not changed).
    QVariantList Values;
    QList<bool> Changed;
    /// The sender's number of the change (0: none), handed back with it when
    /// the change fails.
    qint64 Id = 0;
    /// In the failed changes an apply returns: why this one failed.
    QString Error;

    bool IsChanged(int column) const { return column < Changed.size() && Changed.at(column); }
    friend bool operator==(const TDeltaRow &, const TDeltaRow &) = default;
};

/// The changes of a client data set since its last apply, over its columns.
struct TDelta
{
    TFieldDefs Fields;
    QList<TDeltaRow> Rows;
};

/// The delta packet: a data packet whose PARAMS carry DATASET_DELTA="1" and
/// whose rows carry RowState 4 (an insert, its values), 2 (a delete, the
/// original values) or 1 (the original values of a change) followed by 8
/// (the changed values, a NULL absent). A CHANGE element inside the row of
/// the change holds what attributes cannot: "Id", "Null" (the changed fields
/// set to NULL, separated by blanks) and "Error".
MOXPLATFORM_EXPORT QString WriteDelta(const TDelta &delta);

/// Reads a delta packet. A malformed packet (as for Read, and a row without
/// a RowState of a change, a RowState 1 not followed by its 8, a NULL of an
/// undeclared field) gives nothing, and error says why and where.
MOXPLATFORM_EXPORT std::optional<TDelta> ReadDelta(QStringView xml, QString *error = nullptr);

/// The pending change of a row of a store, as a client data set logs it.
struct TRowChange
{
    TChangeKind Kind = TChangeKind::Insert;
    /// Delete and Modify: every column's value as the record was read.
    QVariantList Original;
};
/// Pending changes by store row.
using TRowChanges = QHash<int, TRowChange>;

/// The change of a store row as a delta packet carries it (Id: the row + 1).
/// A modification names the columns whose values differ from the original.
TDeltaRow DeltaRowOf(const TRecordStore &store, int row, const TRowChange &change);
/// The delta of the changes, in store row order; modifications that change
/// nothing are left out.
MOXPLATFORM_EXPORT TDelta DeltaOf(const TRecordStore &store, const TRowChanges &changes);

/// The snapshot of a store with pending changes: rows without a change as
/// Write writes them, changed rows in the delta packet's form (an insert
/// RowState 4; a modification its original values, RowState 1, then its
/// changed values, RowState 8; a delete, deleted in the store, RowState 2
/// with the original values). Deleted rows without a change are left out.
MOXPLATFORM_EXPORT QString WriteSnapshot(const TRecordStore &store, const TRowChanges &changes);
/// Reads what Write or WriteSnapshot wrote: the store holds every row's
/// current values (a deleted row deleted), changes each changed row's change.
/// Malformed packets as for Read and ReadDelta.
MOXPLATFORM_EXPORT std::shared_ptr<TRecordStore> ReadSnapshot(QStringView xml, TRowChanges &changes,
                                                              QString *error = nullptr);

} // namespace DataPacket
