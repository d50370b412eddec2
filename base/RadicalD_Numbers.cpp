// Automatic numbers, copies and the display of audit columns.
#include "base/RadicalD.h"

#include "base/urADODataSet.h"
#include "base/urClientDataSet.h"
#include "base/urCommon.h"
#include "base/urInterpreter.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/Dialogs.h"

#include <QDate>

using namespace Qt::StringLiterals;

// Builds the number from a base (date, prefix or both) and a counter read from the highest stored
// number with that base. It only fills Number and changes no field. Without key fields Number
// stays empty.
void TdmRadical::NextNumber(int Increment, QString &Number)
{
    Number.clear();
    const QList<TField *> keys = KeyFields(cdsMaster);
    if (keys.isEmpty())
        return;
    const TField *numbered = keys.constLast();

    // Every key field except the last narrows the search, so each combination of leading key
    // values has its own count. With a single key field the condition stays empty.
    QString condition;
    for (qsizetype i = 0; i + 1 < keys.size(); ++i)
        condition += u" and "_s + keys.at(i)->FieldName() + u'=' + urCommon::QuotedStr(keys.at(i)->AsString());

    const TField *dateField = FNumberDateField.isEmpty() ? nullptr : cdsMaster->FindField(FNumberDateField);
    QString base = dateField && !dateField->AsString().isEmpty() ? dateField->AsString()
                                                                 : QDate::currentDate().toString(u"yyyyMMdd"_s);
    // The base is cut from the left of the date text: 20240315 becomes 202403 for nkYearMonth and
    // 2024 for nkYear. The prefix kinds put FNumberPrefix in front of the same pieces.
    switch (FNumberKind) {
    case nkYearMonth:
        base = base.left(6);
        break;
    case nkYear:
        base = base.left(4);
        break;
    case nkPrefixDate:
        base = FNumberPrefix + base;
        break;
    case nkPrefixYearMonth:
        base = FNumberPrefix + base.left(6);
        break;
    case nkPrefixYear:
        base = FNumberPrefix + base.left(4);
        break;
    default:
        break;
    }

    const std::unique_ptr<TurADODataSet> answer =
        OpenSQL(u"select MAXNO = max(%1) from %2 where %1 like ( %3 )  %4"_s.arg(
                    numbered->FieldName(), TableName(), urCommon::QuotedStr(base + u'%'), condition),
                0);
    // No answer and an empty one both leave max empty, so counting then starts from Increment.
    const TField *maxField = answer && !answer->IsEmpty() ? answer->FindField(u"MAXNO"_s) : nullptr;
    const QString max = maxField ? maxField->AsString().trimmed() : QString();
    // The key column's width: an aggregate of it does not carry the column's
    // size on every database, the master's field does.
    int width = numbered->Size();
    if (width <= 0 && maxField)
        width = maxField->Size();

    // With base 202403, width 10 and Increment 1, a maximum of 2024030007 leaves the tail 0007,
    // which gives 2024030008. An empty or non-numeric tail counts as 0.
    if (max.isEmpty() || max.size() == width) {
        bool ok = false;
        const qint64 last = max.mid(base.size()).toLongLong(&ok);
        const qint64 next = (ok ? last : 0) + Increment;
        const int digits = std::max<int>(0, width - int(base.size()));
        Number = base + u"%1"_s.arg(next, digits, 10, QChar(u'0'));
    } else {
        // A maximum shorter than the column is kept whole, and 1 is appended, padded to the width:
        // with width 8, AB12 gives AB120001.
        const int digits = std::max<int>(0, width - int(max.size()));
        Number = max + u"%1"_s.arg(1, digits, 10, QChar(u'0'));
    }
}

void TdmRadical::AssignNextNumber(bool)
{
    const QList<TField *> keys = KeyFields(cdsMaster);
    if (keys.isEmpty())
        return;
    // A browsing data set must enter edit state before its key can be written; one already editing
    // or inserting stays as it is.
    if (cdsMaster->State() == dsBrowse)
        cdsMaster->Edit();
    QString number;
    NextNumber(1, number);
    DataSetUtils::SetFieldValue(number, keys.constLast(), true);
}

// True means that the last key field has a value, either from before or just typed by the user.
// False means no key fields, or that AskKeyValue got no value.
bool TdmRadical::PrepareCopy()
{
    const QList<TField *> keys = KeyFields(cdsMaster);
    if (keys.isEmpty())
        return false;
    if (!keys.constLast()->AsString().isEmpty())
        return true;
    return AskKeyValue(keys.constLast()->FieldName());
}

bool TdmRadical::AskKeyValue(const QString &FieldName)
{
    TField *field = FieldName.isEmpty() ? nullptr : cdsMaster->FindField(FieldName);
    if (!field)
        return false;
    QString value;
    if (!Dialogs::InputQuery(u"複製"_s, u"請輸入"_s + field->DisplayLabel(), value) || value.isEmpty())
        return false;
    // The typed text is cut to the field's size; a size of 0 sets no limit.
    if (field->Size() > 0)
        value.truncate(field->Size());
    field->SetText(value);
    return true;
}

void TdmRadical::ToggleAuditFields()
{
    if (!cdsMaster || cdsMaster->FieldCount() == 0)
        return;
    const QString first = cdsMaster->Fields(0)->FieldName();
    // Column names start with two or three characters before their digits. A 0 in third place
    // means two: AB001 gives AB and looks for AB901, while ABC01 gives ABC.
    const QString prefix = first.mid(2, 1) == u"0"_s ? first.left(2) : first.left(3);
    for (const char *column : {"901", "902", "903", "904"}) {
        TField *field = cdsMaster->FindField(QString(prefix + QLatin1StringView(column)));
        if (!field)
            continue;
        field->SetVisible(!field->Visible());
        // Each column found moves to the end in turn, so the four end up last and in the order 901
        // to 904.
        field->SetIndex(cdsMaster->FieldCount() - 1);
        field->SetReadOnly(true);
    }
}

// Unlike ToggleAuditFields this only shows the column, so a second call does not hide it again.
void TdmRadical::ShowExtraField()
{
    TField *field = FExtraField.isEmpty() ? nullptr : cdsMaster->FindField(FExtraField);
    if (!field)
        return;
    field->SetVisible(true);
    field->SetIndex(cdsMaster->FieldCount() - 1);
}
