/*
 * Turns key searches on a client data set into filter expressions and runs them over the records
 * of its cursor view. Locate and Lookup share LocateRecord, which has LocateFilter write the
 * expression and returns a position; Locate then moves the cursor there, while Lookup only reads
 * values at it. Opening is deferred while the component loads: SetActive notes the request and
 * Loaded carries it out.
 */
#include "base/urClientDataSet.h"

#include "platform/data/Field.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/RecordStore.h"
#include "platform/data/RecordView.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// How a value is written in a filter term. Text gets quotes, doubled apostrophes and possibly a
// trailing asterisk, Quoted gets quotes only, Plain stands bare, and Unsupported makes
// LocateFilter throw.
enum class TTermKind { Text, Plain, Quoted, Unsupported };

TTermKind TermKind(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
        return TTermKind::Text;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
        return TTermKind::Plain;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return TTermKind::Quoted;
    // These types are listed instead of using a default, so a compiler can warn when a new field
    // type has no case.
    case ftUnknown:
    case ftMemo:
    case ftWideMemo:
    case ftBlob:
        break;
    }
    return TTermKind::Unsupported;
}

// The text of a value already converted to its field's type, as the filter
// parser reads it back exactly.
QString ValueText(const QVariant &value, TFieldType type)
{
    switch (type) {
    case ftFloat:
        // The shortest text that reads back as the same double; a fixed, smaller number of digits
        // could make an equality test miss the record.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case ftTime:
        // Milliseconds are kept, since a time of 10:15:30.250 cut to seconds would no longer equal
        // the stored value.
        return value.toTime().toString(u"hh:mm:ss.zzz"_s);
    case ftDateTime:
    case ftTimeStamp:
        return value.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s);
    default:
        return DataTypes::ValueToText(value);
    }
}

} // namespace

TurClientDataSet::TurClientDataSet(TComponent *owner) : TClientDataSet(owner) {}

TurClientDataSet::~TurClientDataSet() = default;

void TurClientDataSet::SetActive(bool Value)
{
    if (IsLoading()) {
        FStreamedActive = Value;
        return;
    }
    TClientDataSet::SetActive(Value);
}

void TurClientDataSet::Loaded()
{
    TClientDataSet::Loaded();
    // Opens through the base class, past the loading check in SetActive. The flag is cleared
    // afterwards so the request is used once.
    if (FStreamedActive)
        TClientDataSet::SetActive(true);
    FStreamedActive = false;
}

// For a text field A with the value it's and an integer field B with 5, the result is [A]='it''s'
// and [B]=5.
std::optional<QString> TurClientDataSet::LocateFilter(const QList<TField *> &Fields, const QVariantList &Values,
                                                      bool Partial)
{
    QStringList terms;
    for (int i = 0; i < Fields.size(); ++i) {
        const TField *field = Fields.at(i);
        const TTermKind kind = TermKind(field->DataType());
        if (kind == TTermKind::Unsupported)
            throw EDatabaseError(u"Field '%1' is of an unsupported type"_s.arg(field->FieldName()));
        QVariant value;
        try {
            // Values.value(i) gives an invalid variant, not an out-of-range access, when there are
            // fewer values than fields.
            value = DataTypes::ConvertValue(Values.value(i), field->DataType());
        } catch (const EConvertError &) {
            return std::nullopt;
        }
        if (!value.isValid()) {
            terms.append(u"[%1] IS NULL"_s.arg(field->FieldName()));
            continue;
        }
        QString text = ValueText(value, field->DataType());
        if (kind == TTermKind::Text) {
            text.replace(u'\'', u"''"_s);
            // The asterisk goes on the last key only, and after the apostrophes are doubled;
            // earlier keys must still match in full.
            if (Partial && i == Fields.size() - 1)
                text += u'*';
        }
        if (kind != TTermKind::Plain)
            text = u'\'' + text + u'\'';
        terms.append(u"[%1]=%2"_s.arg(field->FieldName(), text));
    }
    return terms.join(u" and "_s);
}

int TurClientDataSet::LocateRecord(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options)
{
    PrepareLocate();
    const QList<TField *> fields = GetFieldList(KeyFields);
    if (fields.isEmpty())
        return -1;
    // A single key takes its value as it is; several keys need a list in the order of KeyFields.
    const QVariantList values = fields.size() == 1 ? QVariantList{KeyValues} : KeyValues.toList();
    const std::optional<QString> filter = LocateFilter(fields, values, Options.testFlag(loPartialKey));
    if (!filter)
        return -1;
    TFilterOptions filterOptions;
    if (Options.testFlag(loCaseInsensitive))
        filterOptions |= foCaseInsensitive;
    // Without loPartialKey an asterisk at the end of a value must be compared as an ordinary
    // character, not as a wildcard.
    if (!Options.testFlag(loPartialKey))
        filterOptions |= foNoPartialCompare;
    TRecordView *view = CursorView();
    const TFilterExpression expression(*filter, view->Store().FieldDefs(), filterOptions);
    return view->Find(expression, 0, 1);
}

bool TurClientDataSet::Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options)
{
    CheckActive();
    // The before-scroll event fires even when no record is found; the after-scroll event follows
    // only a successful move, once Resync has run.
    DoBeforeScroll();
    const int position = LocateRecord(KeyFields, KeyValues, Options);
    if (position < 0)
        return false;
    CursorView()->SetPosition(position);
    Resync();
    DoAfterScroll();
    return true;
}

QVariant TurClientDataSet::Lookup(const QString &KeyFields, const QVariant &KeyValues, const QString &ResultFields)
{
    CheckActive();
    // Empty options make this an exact comparison that respects case.
    const int position = LocateRecord(KeyFields, KeyValues, TLocateOptions());
    if (position < 0)
        return QVariant();
    return RecordValuesAt(position, ResultFields);
}
