// Field display conversions of the data module: dates in the company's
// calendar, percentages, numbers in their display format, aggregates, times.
#include "base/RadicalD.h"

#include "base/Radical.h"
#include "base/urClientDataSet.h"
#include "base/urCommon.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"

using namespace Qt::StringLiterals;

namespace {

bool Editing(const TField *field)
{
    const TDataSet *dataSet = field ? field->DataSet() : nullptr;
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

// Whether a validation applies: while editing, to a non-text field or a
// text field holding something.
bool NeedsValidation(const TField *field)
{
    return Editing(field) && (!DataTypes::IsStringType(field->DataType()) || !field->AsString().trimmed().isEmpty());
}

// Reads a number as typed or as a display format writes it (thousands
// separators allowed); nothing when it is not one.
std::optional<double> ReadNumber(QString text)
{
    text = text.trimmed().remove(u',');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The range of a numeric field as its maximum and minimum; both 0 for
// fields that have none.
bool WithinRange(const TField *field, double value)
{
    const TFieldType type = field->DataType();
    if (!DataTypes::IsNumericType(type))
        return true;
    if (field->MaxValue() != 0 && !(value < field->MaxValue()))
        return false;
    if (field->MinValue() != 0 && !(value > field->MinValue()))
        return false;
    return true;
}

} // namespace

void TdmRadical::DateFieldGetText(TField *Sender, QString &Text, bool)
{
    const QString value = Sender->IsNull() ? QString() : Sender->AsString();
    Text = value.isEmpty() ? QString() : urCommon::FormatDateText(value, FIsROC, FDateSeparator);
}

void TdmRadical::DateFieldSetText(TField *Sender, const QString &Text)
{
    Sender->SetAsString(urCommon::DateTextToAD(Text, FIsROC));
}

void TdmRadical::DateFieldValidate(TField *Sender)
{
    if (NeedsValidation(Sender) && !urCommon::IsValidDateText(Sender->AsString(), Sender->Size()))
        throw EAbort();
}

void TdmRadical::PercentFieldGetText(TField *Sender, QString &Text, bool)
{
    if (Sender->IsNull())
        return;
    Text = QString::asprintf("%3.2f%%", Sender->AsFloat() * 100);
}

void TdmRadical::PercentFieldSetText(TField *Sender, const QString &Text)
{
    const std::optional<double> percent = ReadNumber(Text.left(Text.indexOf(u'%')));
    try {
        Sender->SetAsFloat(percent ? *percent / 100 : 0);
    } catch (const Exception &) {
        Sender->SetAsFloat(0);
    }
}

void TdmRadical::NumberFieldSetText(TField *Sender, const QString &Text)
{
    try {
        const double typed = ReadNumber(Text).value_or(0);
        // The number as the display format shows it, read back.
        const double shown = Sender->DisplayFormat().isEmpty()
                                 ? typed
                                 : ReadNumber(DisplayFormat::FormatFloat(Sender->DisplayFormat(), typed)).value_or(0);
        Sender->SetAsString(WithinRange(Sender, shown) ? QString::number(shown, 'g', 15) : u"0"_s);
    } catch (const Exception &) {
        Sender->SetAsString(u"0"_s);
    }
}

void TdmRadical::AggregateFieldGetText(TField *Sender, QString &Text, bool)
{
    if (Sender->IsNull())
        return;
    Text = DisplayFormat::FormatFloat(Sender->DisplayFormat(), Sender->AsFloat());
}

void TdmRadical::TimeFieldGetText(TField *Sender, QString &Text, bool)
{
    const QString value = Sender->IsNull() ? QString() : Sender->AsString();
    Text = value.isEmpty() ? QString() : value.left(2) + u':' + value.mid(2, 2);
}

void TdmRadical::TimeFieldSetText(TField *Sender, const QString &Text)
{
    QString value = Text;
    const qsizetype colon = value.indexOf(u':');
    if (colon >= 0)
        value.remove(colon, 1);
    Sender->SetAsString(value);
}

void TdmRadical::TimeFieldValidate(TField *Sender)
{
    if (!NeedsValidation(Sender) || urCommon::IsValidTimeText(Sender->AsString()))
        return;
    Radical::ShowMessageByID(Window(), u"510021000"_s);
    throw EAbort();
}
