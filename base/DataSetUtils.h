#pragma once

#include "moxframework_export.h"

#include "platform/core/Method.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

class TClientDataSet;
class TComponent;
class TDCOMConnection;
class TDataSet;
class TField;

// Dataset utilities of the data module: events off and on around bulk work,
// copying records and values with type-aware rounding, the key filter of a
// record for the application server, neutral values for new fields, the first
// empty required field, SQL-style sort orders. They hold no state.
namespace DataSetUtils {

/// The dataset events suspended around bulk work, in this order.
inline constexpr int EventCount = 13;
extern const std::array<const char16_t *, EventCount> EventNames;

/// Handlers of the events of EventNames, one per event, in that order.
using TSavedEvents = std::array<TMethod, EventCount>;

/// Client field names and the names the server knows them by, column for
/// column (a column missing in one row is ignored).
struct TFieldTable
{
    QStringList ClientNames;
    QStringList ServerNames;
};

// ---- Events

/// Disables the data set's controls, saves its events and clears them.
/// Nothing without a data set.
MOXFRAMEWORK_EXPORT void DetachEvents(TDataSet *dataSet, TSavedEvents &saved);
/// Restores the events saved by DetachEvents and enables the controls again.
/// Calls nest through the data set's disable count.
MOXFRAMEWORK_EXPORT void ReattachEvents(TDataSet *dataSet, const TSavedEvents &saved);

/// DetachEvents for the lifetime of the object (or only the controls
/// disabled when detach is false).
class TEventsDetached
{
public:
    explicit TEventsDetached(TDataSet *dataSet, bool detach = true);
    ~TEventsDetached();
    TEventsDetached(const TEventsDetached &) = delete;
    TEventsDetached &operator=(const TEventsDetached &) = delete;

private:
    TDataSet *m_dataSet;
    bool m_detach;
    TSavedEvents m_saved;
};

// ---- Field values

/// Decimals a number display format shows: the digit placeholders after its
/// first "." ("#,##0.00" gives 2); 0 without a decimal point.
int DisplayDecimals(const QString &displayFormat);

/// Stores value in the field, even a read-only one, without its validation
/// event when suppressValidate is set. A numeric field with a display format
/// gets the value rounded to the decimals the format shows (RoundTo). True
/// without a field; false when the value is refused (nothing raised). The
/// field's read-only flag and validation event are restored in every case.
MOXFRAMEWORK_EXPORT bool SetFieldValue(const QVariant &value, TField *field, bool suppressValidate);
/// SetFieldValue of the source's value into dest; true without dest.
MOXFRAMEWORK_EXPORT bool CopyFieldValue(const TField *source, TField *dest, bool suppressValidate);

// ---- Records

/// Copies every field of from's current record into the field of the same
/// name of to (a field missing in to is skipped) and posts to: into a new
/// appended record when append is set or to is empty, else into to's current
/// record. With detach the events of both data sets are suspended meanwhile,
/// otherwise only their controls. Errors of posting are passed on after the
/// events are restored. False only without a data set.
MOXFRAMEWORK_EXPORT bool CopyRecord(TDataSet *from, TDataSet *to, bool detach, bool append);
/// CopyRecord into a new record of to.
MOXFRAMEWORK_EXPORT bool AppendRecord(TDataSet *from, TDataSet *to, bool detach);
/// Deletes every record of dest and appends the records of source from its
/// current one to its end; both end on their first records.
MOXFRAMEWORK_EXPORT void ReplaceRecords(TDataSet *dest, TDataSet *source);

// ---- Key filter

/// The server's name of a client field (case-insensitive; a later column
/// wins); empty when the table does not know it.
MOXFRAMEWORK_EXPORT QString ServerFieldName(const QString &fieldName, const TFieldTable &fieldTable);
/// The SQL condition selecting the current record by its key fields (provider
/// flag pfInKey), in field order: "    A = 'x'and B = 'y'"; values are SQL
/// string literals. Empty without key fields.
MOXFRAMEWORK_EXPORT QString KeyFilter(const TDataSet *dataSet, const TFieldTable &fieldTable);

// ---- Server connection

/// A connection owned by owner to the server serverName on computerName
/// (empty: this computer), opened; nullptr when anything fails, error (when
/// given) then saying why.
TDCOMConnection *OpenDCOMConnection(TComponent *owner, const QString &serverName, const QString &computerName,
                                    QString *error = nullptr);

// ---- Empty fields

/// In edit or insert state, gives every null data field of text, small
/// integer, integer, float or BCD type, or boolean, its neutral value (empty
/// text, 0, false); other types stay null.
MOXFRAMEWORK_EXPORT void InitEmptyFields(TDataSet *dataSet);
/// The first writable data field carrying provider flag number flag (0-7, bit
/// 1 << flag) whose trimmed text is empty; nullptr when there is none.
MOXFRAMEWORK_EXPORT TField *FirstEmptyFlaggedField(const TDataSet *dataSet, int flag);
/// The first writable field, listed as the data set's name followed by the
/// field's name (case-insensitive), whose trimmed text is empty.
MOXFRAMEWORK_EXPORT TField *FirstEmptyListedField(const TDataSet *dataSet, const QStringList &list);

// ---- Sort order

/// Reads an SQL order ("A DESC, B"): firstField is the first item's field,
/// ascending false when that item ends in DESC. orderBy becomes the index
/// field list: every DESC dropped, items separated by ";" ("A;B").
MOXFRAMEWORK_EXPORT void ParseOrderBy(QString &orderBy, QString &firstField, bool &ascending);
/// Orders the client data set by an SQL order: ascending by the index field
/// list, or, when the first item ends in DESC, by a descending index named
/// after the first field over all listed fields.
MOXFRAMEWORK_EXPORT void SetSortOrder(TClientDataSet *dataSet, const QString &orderBy);

} // namespace DataSetUtils
