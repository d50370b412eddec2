#include "base/DataSetUtils.h"

#include "base/urCommon.h"
#include "host/LibRTTI.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DCOMConnection.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Field.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace DataSetUtils {

// The position of a name is also the slot of its handler in TSavedEvents. An event added here
// needs EventCount raised with it, and a count raised alone leaves a null name at the end.
const std::array<const char16_t *, EventCount> EventNames = {
    u"AfterScroll",  u"AfterEdit",  u"AfterInsert", u"AfterOpen",    u"AfterPost",    u"AfterDelete", u"BeforeEdit",
    u"BeforeInsert", u"BeforeOpen", u"BeforePost",  u"BeforeDelete", u"OnCalcFields", u"OnNewRecord",
};

void DetachEvents(TDataSet *dataSet, TSavedEvents &saved)
{
    if (!dataSet)
        return;
    // Controls are disabled before the first handler goes, and ReattachEvents enables them after
    // the last one is back, so handlers change only while the controls are disabled.
    dataSet->DisableControls();
    for (int i = 0; i < EventCount; ++i) {
        const QStringView name(EventNames[size_t(i)]);
        // The handler must be read before it is cleared. A second detach into the same array would
        // save the empty handlers over the real ones, so each nested call needs an array of its
        // own.
        saved[size_t(i)] = LibRTTI::GetEventProp(dataSet, name);
        LibRTTI::SetEventProp(dataSet, name, TMethod());
    }
}

void ReattachEvents(TDataSet *dataSet, const TSavedEvents &saved)
{
    if (!dataSet)
        return;
    for (int i = 0; i < EventCount; ++i)
        LibRTTI::SetEventProp(dataSet, QStringView(EventNames[size_t(i)]), saved[size_t(i)]);
    dataSet->EnableControls();
}

TEventsDetached::TEventsDetached(TDataSet *dataSet, bool detach) : m_dataSet(dataSet), m_detach(detach)
{
    if (m_detach)
        DetachEvents(m_dataSet, m_saved);
    else if (m_dataSet)
        m_dataSet->DisableControls();
}

TEventsDetached::~TEventsDetached()
{
    // Undoes exactly the half the constructor did. Without detach m_saved was never filled and
    // must not be written back to the data set.
    if (m_detach)
        ReattachEvents(m_dataSet, m_saved);
    else if (m_dataSet)
        m_dataSet->EnableControls();
}

int DisplayDecimals(const QString &displayFormat)
{
    const qsizetype point = displayFormat.indexOf(u'.');
    if (point < 0)
        return 0;
    // Only the placeholders count: a second section (";") or a literal
    // after the digits is not a decimal.
    int decimals = 0;
    // "#,##0.00;(#,##0.00)" has its first point at index 5, then two zeros, and the scan stops at
    // ";", giving 2.
    for (qsizetype i = point + 1; i < displayFormat.size(); ++i) {
        const QChar c = displayFormat.at(i);
        if (c != u'0' && c != u'#')
            break;
        ++decimals;
    }
    return decimals;
}

namespace {

// Lifts the read-only flag (and the validation event) of a field while a
// value is written, restoring both on every path.
class TFieldUnlocked
{
public:
    // The initialisers read the flag and the handler before the body changes either. The field
    // must not be null; SetFieldValue checks that first.
    TFieldUnlocked(TField *field, bool suppressValidate)
        : m_field(field),
          m_readOnly(field->ReadOnly()),
          m_onValidate(field->OnValidate()),
          m_suppressValidate(suppressValidate)
    {
        if (m_suppressValidate)
            m_field->SetOnValidate(TMethod());
        m_field->SetReadOnly(false);
    }
    ~TFieldUnlocked()
    {
        m_field->SetReadOnly(m_readOnly);
        if (m_suppressValidate)
            m_field->SetOnValidate(m_onValidate);
    }
    TFieldUnlocked(const TFieldUnlocked &) = delete;
    TFieldUnlocked &operator=(const TFieldUnlocked &) = delete;

private:
    TField *m_field;
    bool m_readOnly;
    TMethod m_onValidate;
    bool m_suppressValidate;
};

} // namespace

bool SetFieldValue(const QVariant &value, TField *field, bool suppressValidate)
{
    if (!field)
        return true;
    try {
        TFieldUnlocked unlocked(field, suppressValidate);
        if (DataTypes::IsNumericType(field->DataType()) && !field->DisplayFormat().isEmpty()
            && !DataTypes::IsNullValue(value))
            field->SetAsFloat(
                urCommon::RoundTo(DataTypes::ValueToDouble(value), DisplayDecimals(field->DisplayFormat())));
        else
            field->SetAsVariant(value);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool CopyFieldValue(const TField *source, TField *dest, bool suppressValidate)
{
    // The target is checked first, so a field missing in both places still counts as done.
    if (!dest)
        return true;
    if (!source)
        return false;
    // Decimals travel exactly; Value() would hand them over as doubles.
    const QVariant value = DataTypes::IsDecimalType(source->DataType()) && !source->IsNull()
                               ? QVariant::fromValue(source->AsBCD())
                               : source->Value();
    return SetFieldValue(value, dest, suppressValidate);
}

bool CopyRecord(TDataSet *from, TDataSet *to, bool detach, bool append)
{
    if (!from || !to)
        return false;
    // Destroyed in reverse order on every way out, also when Post raises: the target gets its
    // handlers back first, then the source.
    TEventsDetached fromGuard(from, detach);
    TEventsDetached toGuard(to, detach);
    // An empty target has no current record to edit, so it gets a new one even without append.
    if (append || to->IsEmpty())
        to->Append();
    else
        to->Edit();
    // FindField gives null for a name the target lacks, which CopyFieldValue accepts. One refused
    // value does not stop the remaining fields.
    for (TField *field : from->FieldList())
        CopyFieldValue(field, to->FindField(field->FieldName()), true);
    to->Post();
    return true;
}

bool AppendRecord(TDataSet *from, TDataSet *to, bool detach)
{
    return CopyRecord(from, to, detach, true);
}

void ReplaceRecords(TDataSet *dest, TDataSet *source)
{
    if (!dest || !source)
        return;
    dest->First();
    while (!dest->IsEmpty())
        dest->Delete();
    // Copying starts at the source's current record, so a caller who wants all of them must call
    // First beforehand.
    while (!source->Eof()) {
        CopyRecord(source, dest, true, true);
        source->Next();
    }
    dest->First();
    source->First();
}

QString ServerFieldName(const QString &fieldName, const TFieldTable &fieldTable)
{
    QString name;
    const qsizetype columns = std::min(fieldTable.ClientNames.size(), fieldTable.ServerNames.size());
    // The search runs on after a match, which is what lets a later column win.
    for (qsizetype i = 0; i < columns; ++i) {
        if (fieldTable.ClientNames.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            name = fieldTable.ServerNames.at(i);
    }
    return name;
}

QString KeyFilter(const TDataSet *dataSet, const TFieldTable &fieldTable)
{
    QString filter;
    if (!dataSet)
        return filter;
    for (const TField *field : dataSet->FieldList()) {
        if (!field->ProviderFlags().testFlag(pfInKey))
            continue;
        // The two-argument arg() fills both places in one pass, so a field name or value that
        // itself contains "%1" or "%2" is not expanded again.
        const QString term =
            (filter.isEmpty() ? u"    %1 = %2"_s : u"and %1 = %2"_s)
                .arg(ServerFieldName(field->FieldName(), fieldTable), urCommon::QuotedStr(field->AsString()));
        filter += term;
    }
    return filter;
}

namespace {

// The neutral value of a new field of the type; invalid for types that stay
// null.
QVariant NeutralValue(TFieldType type)
{
    // The empty text is still a valid QVariant. InitEmptyFields tells it by isValid() from the
    // default result, which means the type is left null.
    if (DataTypes::IsStringType(type))
        return u""_s;
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftBCD:
        return 0;
    case ftBoolean:
        return false;
    default:
        return {};
    }
}

bool IsTextEmpty(const TField *field)
{
    return field->Text().trimmed().isEmpty();
}

} // namespace

TDCOMConnection *OpenDCOMConnection(TComponent *owner, const QString &serverName, const QString &computerName,
                                    QString *error)
{
    auto connection = std::make_unique<TDCOMConnection>(owner);
    connection->SetServerName(serverName);
    connection->SetComputerName(computerName);
    try {
        connection->Open();
    } catch (const Exception &e) {
        if (error)
            *error = e.Message();
        return nullptr;
    }
    if (error)
        error->clear();
    return connection.release();
}

void InitEmptyFields(TDataSet *dataSet)
{
    if (!dataSet || (dataSet->State() != dsEdit && dataSet->State() != dsInsert))
        return;
    for (TField *field : dataSet->FieldList()) {
        if (!field->IsDataField() || !field->IsNull())
            continue;
        const QVariant neutral = NeutralValue(field->DataType());
        // Validation is suppressed, so filling in defaults does not run the fields' validation
        // handlers, and read-only fields are filled too.
        if (neutral.isValid())
            SetFieldValue(neutral, field, true);
    }
}

TField *FirstEmptyFlaggedField(const TDataSet *dataSet, int flag)
{
    if (!dataSet || flag < 0 || flag > 7)
        return nullptr;
    // The range check above keeps the shift defined; flag 3, for example, tests the bit with value
    // 8.
    const int bit = 1 << flag;
    for (TField *field : dataSet->FieldList()) {
        if ((int(field->ProviderFlags()) & bit) && field->IsDataField() && !field->ReadOnly() && IsTextEmpty(field))
            return field;
    }
    return nullptr;
}

TField *FirstEmptyListedField(const TDataSet *dataSet, const QStringList &list)
{
    if (!dataSet)
        return nullptr;
    for (TField *field : dataSet->FieldList()) {
        // No separator stands between the two names: field "A1" of data set "qryMain" is listed as
        // "qryMainA1".
        if (list.contains(dataSet->Name() + field->FieldName(), Qt::CaseInsensitive) && !field->ReadOnly()
            && IsTextEmpty(field))
            return field;
    }
    return nullptr;
}

void ParseOrderBy(QString &orderBy, QString &firstField, bool &ascending)
{
    // The first item is taken before orderBy is rewritten below, while its DESC is still there. "A
    // DESC, B" gives the item "A DESC", a space at 1, the rest "DESC", so ascending is false and
    // firstField is "A".
    const QString firstItem = orderBy.section(u',', 0, 0).trimmed();
    const qsizetype space = firstItem.indexOf(u' ');
    ascending = space < 0 || firstItem.mid(space + 1).trimmed().compare(u"DESC"_s, Qt::CaseInsensitive) != 0;
    firstField = (space < 0 ? firstItem : firstItem.left(space)).trimmed();

    // A whole word only: a column whose name begins with DESC keeps it.
    static const QRegularExpression desc(u"\\s+DESC\\b"_s, QRegularExpression::CaseInsensitiveOption);
    QStringList items = orderBy.remove(desc).split(u',');
    for (QString &item : items)
        item = item.trimmed();
    orderBy = items.join(u';');
}

void SetSortOrder(TClientDataSet *dataSet, const QString &orderBy)
{
    if (!dataSet)
        return;
    QString fields = orderBy;
    QString firstField;
    bool ascending = true;
    ParseOrderBy(fields, firstField, ascending);
    if (ascending) {
        dataSet->SetIndexName(QString());
        dataSet->SetIndexFieldNames(fields);
        return;
    }
    dataSet->IndexDefs().Clear();
    dataSet->IndexDefs().Add(firstField, fields, ixDescending);
    dataSet->SetIndexName(firstField);
}

} // namespace DataSetUtils
