/*
 * Sets up the data module for the table MOXDDA. The constructor turns a fixed column table into
 * string fields on cdsMaster, then sets the numbering, order and required fields that the base
 * class TdmRadical holds.
 */
#include "warehouse/kqdsi01d.h"

#include "base/urClientDataSet.h"
#include "base/urInterpreter.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

using namespace Qt::StringLiterals;

namespace {

struct TColumnInfo
{
    const char16_t *Name;
    int Size;
    const char16_t *Label;
    bool Visible;
};

// The columns of MOXDDA as the window shows them; the audit columns stay hidden.
constexpr TColumnInfo kFields[] = {
    {u"DDA001", 10, u"倉庫代號", true},  {u"DDA002", 20, u"倉庫簡稱", true},  {u"DDA003", 40, u"倉庫名稱", true},
    {u"DDA004", 120, u"倉庫地址", true}, {u"DDA901", 20, u"建立人員", false}, {u"DDA902", 14, u"建立時間", false},
    {u"DDA903", 20, u"修改人員", false}, {u"DDA904", 14, u"修改時間", false},
};

} // namespace

TdmKQDSI01::TdmKQDSI01(TComponent *owner) : TdmRadical(owner)
{
    ipMaster->Metaphor().SetText(TableDescription());
    for (const TColumnInfo &column : kFields) {
        auto *field = new TField(this, ftString);
        field->SetFieldName(QStringView(column.Name).toString());
        field->SetName(u"cdsMaster"_s + QStringView(column.Name).toString());
        field->SetSize(column.Size);
        field->SetDisplayLabel(QStringView(column.Label).toString());
        field->SetVisible(column.Visible);
        // Hidden columns become read-only here. DDA001 is visible, so this line leaves it
        // writable, and its own lock has to come after the loop.
        field->SetReadOnly(!column.Visible);
        field->SetDataSet(cdsMaster);
    }
    // The code is numbered by the module.
    cdsMaster->FieldByName(u"DDA001")->SetReadOnly(true);
    FAutoNumber = true;
    FNumberKind = nkPrefixYear;
    FNumberPrefix = u"W"_s;
    FOrderBy = u"DDA001"_s;
    // These are field component names, not column names: they must match the "cdsMaster" plus
    // column name set in the loop, so DDA002 is listed as cdsMasterDDA002.
    FRequiredFields = {u"cdsMasterDDA002"_s, u"cdsMasterDDA003"_s};
}

TdmKQDSI01::~TdmKQDSI01() = default;

QString TdmKQDSI01::TableDescription()
{
    return u"<Projects><Project><TableInfo Unique_Table=\"MOXDDA\" Unique_Keys=\"DDA001\"/></Project></Projects>"_s;
}
