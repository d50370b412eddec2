/*
 * Opens lookup and host forms, turns code requests into text, and applies captions, visibility and
 * column layout to fields and their controls. Data for another form goes out as named parameters
 * on FDecoder, so the AddParam calls must come before OpenForm, which receives Result. Rows of
 * text are split by carriage returns and their columns by tabs, the shape LookupByCode builds and
 * FillControls takes apart. Captions and visibility come from the product's ini file, while a
 * user's column layout is read from the table MOXBCB and applied to the form's data grids.
 */
#include "base/Radical.h"
#include "base/Radical_p.h"

#include "base/urADODataSet.h"
#include "base/urCommon.h"
#include "host/LibRTTI.h"
#include "host/urDecoder.h"
#include "platform/core/TypInfo.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/os/IniFile.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using namespace RadicalControls;

namespace {

const QString kFieldSection = u"FIELD"_s;

// The data source of a data control's published "DataSource", or nullptr.
TDataSource *DataSourceOf(const QObject *control)
{
    return qobject_cast<TDataSource *>(TypInfo::ObjectFromVariant(TypInfo::GetPropValue(control, "DataSource")));
}

TDataSet *DataSetOf(const TDataSource *source)
{
    return source ? source->DataSet() : nullptr;
}

// A null source, a source without a data set and an unknown name all end in nullptr, so callers
// test only the final result.
TField *FieldOf(const TDataSource *source, const QString &fieldName)
{
    TDataSet *dataSet = DataSetOf(source);
    return dataSet ? dataSet->FindField(fieldName) : nullptr;
}

// Shows or hides a control through its published "Visible" when it has one.
void SetControlVisible(QObject *control, bool visible)
{
    // The widget is touched directly only when setting the published property reports failure.
    if (LibRTTI::SetOrdPropValue(control, "Visible", visible ? 1 : 0))
        return;
    if (auto *widget = qobject_cast<QWidget *>(control))
        widget->setVisible(visible);
}

// The text a lookup starts from: the current cell of a grid, the text of an edit.
QString LookupValue(const QWidget *control)
{
    if (!control)
        return {};
    if (IsGrid(control)) {
        const auto *view = qobject_cast<const QAbstractItemView *>(control);
        // Without a current cell the index is invalid and the lookup starts from an empty text.
        const QModelIndex current = view ? view->currentIndex() : QModelIndex();
        return current.isValid() ? current.data(Qt::EditRole).toString() : QString();
    }
    if (IsEdit(control)) {
        // A published Text wins; the Qt classes are tried only for edits that publish none.
        if (LibRTTI::HasPublishedProp(control, "Text"))
            return LibRTTI::GetStrPropValue(control, "Text");
        if (const auto *edit = qobject_cast<const QLineEdit *>(control))
            return edit->text();
        if (const auto *memo = qobject_cast<const QPlainTextEdit *>(control))
            return memo->toPlainText();
        if (const auto *memo = qobject_cast<const QTextEdit *>(control))
            return memo->toPlainText();
    }
    return {};
}

// Every element followed by a tab.
QString JoinWithTabs(const QStringList &items)
{
    // The last element gets its tab too: A and B give A, tab, B, tab, and an empty list gives an
    // empty text. The rows of LookupByCode differ, as they have no closing tab.
    QString text;
    for (const QString &item : items)
        text += item + u'\t';
    return text;
}

} // namespace

// ---- lookups and host forms ---------------------------------------------------------------

void TfrmRadical::OpenLookup(const QString &Name, const QString &SeqID, const QStringList &ParamValues,
                             const QStringList &ReturnFields, bool MultiSelected, QString &Result)
{
    Result.clear();
    // Name may carry a form after its first dash: MOXDEA-UWabc gives the table MOXDEA and the form
    // UWabc. Without a dash, or with nothing behind it, the form is chosen from the table name
    // further down.
    const qsizetype dash = Name.indexOf(u'-');
    const QString tableName = dash >= 0 ? Name.left(dash) : Name;
    const QString explicitForm = dash >= 0 ? Name.mid(dash + 1) : QString();

    // Only the first parameter passes true, here as in OpenHostFormEx, so a new parameter belongs
    // after it.
    FDecoder->AddParam(u"TableName"_s, tableName, true);
    FDecoder->AddParam(u"SeqID"_s, SeqID, false);
    FDecoder->AddParam(u"ParamValues"_s, JoinWithTabs(ParamValues), false);
    FDecoder->AddParam(u"ReturnFields"_s, JoinWithTabs(ReturnFields), false);
    FDecoder->AddParam(u"MultiSelected"_s, MultiSelected ? u"True"_s : u"False"_s, false);
    FDecoder->AddParam(u"MPowerKind"_s, ContextValue(TurDecoder::AppInfo, u"AppPower"_s), false);
    // Runs ahead of the Value parameter, so a change it makes to the active control or its text is
    // what the lookup starts from.
    BeforeLookup(Name, SeqID);
    FDecoder->AddParam(u"Value"_s, LookupValue(ActiveControl()), false);

    QString formName = explicitForm;
    if (formName.isEmpty()) {
        const auto is = [&tableName](QStringView name) { return tableName.compare(name, Qt::CaseInsensitive) == 0; };
        if (is(u"MOXDEA"))
            formName = u"UWgoods"_s;
        else if (is(u"MOXDFA") || is(u"MOXDHA"))
            formName = ClassName().toUpper().mid(4, 3) == u"CRM"_s ? u"UWCrmcust"_s : u"UWcust"_s;
        else if (is(u"MOXDGA"))
            formName = ContextValue(TurDecoder::AppInfo, u"Name"_s).toUpper().startsWith(u"PZL"_s) ? u"UWSUPPLY-PZL"_s
                                                                                                   : u"UWsupply"_s;
        else if (is(u"KQDFJA"))
            formName = u"UWPARTNER"_s;
        else
            formName = u"UWcommon"_s;
    }
    FDecoder->OpenForm(formName, Result);
}

// Result stays empty both when the answer cannot be loaded and when it holds no records, so the
// caller cannot tell the two apart.
void TfrmRadical::LookupByCode(const QString &Name, const QString &ID, const QStringList &Values,
                               const QStringList &ReturnFields, const QString &Filter, QString &Result)
{
    Result.clear();
    QString answer;
    FDecoder->RequestCode(Name, ID, answer, -1, QString(), Values, Filter);
    TurADODataSet dataSet(nullptr);
    if (!dataSet.LoadFromText(answer) || dataSet.IsEmpty())
        return;
    QStringList rows;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        QString row;
        // A field the answer lacks still gets its tab, which keeps the positions fixed: with the
        // second of three fields missing, a row reads 1, tab, tab, 3.
        for (qsizetype i = 0; i < ReturnFields.size(); ++i) {
            if (const TField *field = dataSet.FindField(ReturnFields.at(i)))
                row += field->AsString();
            if (i + 1 < ReturnFields.size())
                row += u'\t';
        }
        rows.append(row);
    }
    // No carriage return closes the last row, so a single record gives a text without one.
    Result = rows.join(u'\r');
}

void TfrmRadical::FillControls(const QString &Text, QObject *C1, QObject *C2, QObject *C3)
{
    if (Text.isEmpty())
        return;
    // Only the first row is used. Without a carriage return indexOf gives -1, and left(-1) returns
    // the whole text.
    const QString row = Text.left(Text.indexOf(u'\r'));
    const QString tab = u"\t"_s;
    // Tokens count from 1. SetControlValue passes over a null control, so fewer than three may be
    // given.
    SetControlValue(C1, urCommon::GetToken(row, tab, 1));
    SetControlValue(C2, urCommon::GetToken(row, tab, 2));
    SetControlValue(C3, urCommon::GetToken(row, tab, 3));
}

// The first kind that fits decides. A data control is written through its field, and when that
// field is not found nothing is written, even if the control also publishes Text. The result says
// only that a control was given, not that it took the text.
bool TfrmRadical::SetControlValue(QObject *Control, const QString &Text)
{
    if (!Control)
        return false;
    if (LibRTTI::HasPublishedProp(Control, "DataSource") && LibRTTI::HasPublishedProp(Control, "DataField")) {
        if (TField *field = FieldOf(DataSourceOf(Control), LibRTTI::GetStrPropValue(Control, "DataField")))
            field->SetText(Text);
    } else if (LibRTTI::HasPublishedProp(Control, "Text")) {
        LibRTTI::SetStrPropValue(Control, "Text", Text);
    } else if (LibRTTI::HasPublishedProp(Control, "Caption")) {
        LibRTTI::SetStrPropValue(Control, "Caption", Text);
    }
    return true;
}

void TfrmRadical::OpenHostForm(const QString &FormName, const QStringList &ParamValues, QString &Result)
{
    OpenHostFormEx(FormName, {}, {}, ParamValues, Result);
}

// Sends keys and values under names numbered from 1, with their counts ahead of them. One key ID
// with the value 7 becomes _KeyCount 1, _KeyName1 ID and _KeyValue1 7.
void TfrmRadical::OpenHostFormEx(const QString &FormName, const QStringList &KeyNames, const QStringList &KeyValues,
                                 const QStringList &ParamValues, QString &Result)
{
    FDecoder->AddParam(u"_Parent"_s, ContextValue(TurDecoder::AppInfo, u"Name"_s), true);
    FDecoder->AddParam(u"_ParentLimit"_s, ContextValue(TurDecoder::AppInfo, u"AppPower"_s), false);
    FDecoder->AddParam(u"_KeyCount"_s, QString::number(KeyNames.size()), false);
    for (qsizetype i = 0; i < KeyNames.size(); ++i) {
        const QString number = QString::number(i + 1);
        FDecoder->AddParam(u"_KeyName"_s + number, KeyNames.at(i), false);
        // KeyNames sets the count: value(i) gives an empty text where KeyValues is shorter, and
        // surplus values are not sent.
        FDecoder->AddParam(u"_KeyValue"_s + number, KeyValues.value(i), false);
    }
    FDecoder->AddParam(u"_ParamCount"_s, QString::number(ParamValues.size()), false);
    for (qsizetype i = 0; i < ParamValues.size(); ++i)
        FDecoder->AddParam(u"_ParamValue"_s + QString::number(i + 1), ParamValues.at(i), false);
    FDecoder->OpenForm(FormName, Result);
}

// ---- field texts and column layout -------------------------------------------------------

void TfrmRadical::ApplyFieldTexts()
{
    if (!FDecoder->ProductIni())
        return;
    // Repainted also when a step fails.
    struct TRepaint
    {
        QWidget *window;
        ~TRepaint() { window->update(); }
    } repaint{this};

    const QList<TComponent *> components = ComponentList();
    for (TComponent *component : components) {
        QObject *object = component->Self();
        if (IsDBGrid(object)) {
            // This grid is left out of the pass, though its fields can still change through
            // another control on the same data set.
            if (component->Name().compare(u"gdMaster"_s, Qt::CaseInsensitive) == 0)
                continue;
            TDataSource *source = DataSourceOf(object);
            TDataSet *dataSet = DataSetOf(source);
            if (!dataSet)
                continue;
            for (int i = dataSet->FieldCount() - 1; i >= 0; --i)
                ApplyFieldText(object, source, dataSet->Fields(i)->FieldName());
        } else {
            const QString fieldName = LibRTTI::GetStrPropValue(object, "DataField");
            if (!fieldName.isEmpty())
                ApplyFieldText(object, DataSourceOf(object), fieldName);
        }
    }
}

// The ini key is the field name plus CAP or VIS, so DEA001 is looked up as DEA001CAP and
// DEA001VIS. A missing key leaves that property as it is. When the field is not found, the control
// alone is changed.
void TfrmRadical::ApplyFieldText(QObject *Control, TDataSource *DataSource, const QString &FieldName)
{
    const IniFile *ini = FDecoder->ProductIni();
    if (!ini)
        return;
    TField *field = FieldOf(DataSource, FieldName);
    const QString captionKey = FieldName + u"CAP"_s;
    if (ini->valueExists(kFieldSection, captionKey)) {
        const QString caption = ini->readString(kFieldSection, captionKey, QString());
        if (field)
            field->SetDisplayLabel(caption);
        if (LibRTTI::HasPublishedProp(Control, "CAPTION"))
            LibRTTI::SetStrPropValue(Control, "CAPTION", caption);
        else if (Radical::InheritsFromName(Control, u"TurMaskEdit"))
            TypInfo::SetPropValue(Control, "EditLabel.Caption", caption);
    }
    const QString visibleKey = FieldName + u"VIS"_s;
    if (ini->valueExists(kFieldSection, visibleKey)) {
        // Only the exact text TRUE shows the field; any other value, True included, hides it.
        const bool visible = ini->readString(kFieldSection, visibleKey, QString()) == u"TRUE"_s;
        // For a grid only the field's column is switched, since hiding the grid would take its
        // other columns along.
        if (!IsDBGrid(Control))
            SetControlVisible(Control, visible);
        if (field)
            field->SetVisible(visible);
    }
}

// The shown list is applied before the hidden one, so a field in both ends up hidden.
void TfrmRadical::ApplyFieldLayout(QWidget *Grid)
{
    QString gridName;
    if (const TComponent *grid = AsComponent(Grid))
        gridName = grid->Name();
    // ApplyFieldSettings adds to FixedCols, so the count has to start from 0 or it would grow with
    // each call.
    if (IsDBGrid(Grid))
        LibRTTI::SetOrdPropValue(Grid, "FixedCols", 0);
    const TFieldSettings shown = LoadFieldSettings(gridName, u"F"_s);
    if (!shown.empty())
        ApplyFieldSettings(shown, true);
    const TFieldSettings hidden = LoadFieldSettings(gridName, u"T"_s);
    if (!hidden.empty())
        ApplyFieldSettings(hidden, false);
}

// Reads the settings stored for the current user and program. An empty GridName drops the grid
// condition and so takes the rows of any grid. ApplyFieldLayout uses kind F for columns to show
// and T for columns to hide, and does nothing with an empty list.
TFieldSettings TfrmRadical::LoadFieldSettings(const QString &GridName, const QString &Kind)
{
    TFieldSettings list;
    const QString condition = GridName.isEmpty() ? QString() : u" and BCB004= "_s + urCommon::QuotedStr(GridName);
    const QString sql = u" Select * from MOXBCB where BCB001="_s
                        + urCommon::QuotedStr(ContextValue(TurDecoder::UsrInfo, u"ID"_s)) + u" and "_s + u"BCB"_s
                        + u"002="_s + urCommon::QuotedStr(GetProgramName()) + u" and "_s + u"BCB"_s + u"005="_s
                        + urCommon::QuotedStr(Kind) + condition + u" order by BCB007 "_s;

    // The table is looked up in the server's catalogue first, so a database without it gives an
    // empty list instead of a query on a missing table.
    const std::unique_ptr<TurADODataSet> table = OpenSql(u"SELECT * FROM  sysobjects where (name ='MOXBCB')"_s);
    if (!table || table->IsEmpty())
        return list;
    const std::unique_ptr<TurADODataSet> rows = OpenSql(sql);
    if (!rows || rows->IsEmpty() || rows->FieldCount() == 0)
        return list;
    // The first field can hold a message in place of data; these two texts count as no settings.
    const QString first = rows->Fields(0)->AsString();
    if (first == u"TABLE NO EXIST"_s || first == u"NOT DATA"_s)
        return list;

    const TField *nameField = rows->FindField(u"BCB003"_s);
    const TField *orderField = rows->FindField(u"BCB007"_s);
    const TField *fixedField = rows->FindField(u"BCB008"_s);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        TFieldSetting setting;
        setting.FieldName = nameField ? nameField->AsString() : QString();
        // Entries of kind T carry a name only. Their Data stays null, and ApplyFieldSettings
        // neither orders nor fixes them.
        if (Kind != u"T"_s) {
            setting.Data =
                std::make_unique<TFieldData>(nullptr, setting.FieldName, orderField ? orderField->AsInteger() : 0,
                                             fixedField ? fixedField->AsString() : QString());
        }
        list.push_back(std::move(setting));
    }
    return list;
}

// Walks the form's data grids and switches the listed fields, comparing names without regard to
// case. Only a shown list goes on to place and fix columns.
void TfrmRadical::ApplyFieldSettings(const TFieldSettings &List, bool Visible)
{
    const auto listed = [&List](const QString &fieldName) {
        for (const TFieldSetting &setting : List) {
            if (setting.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    const QList<TComponent *> components = ComponentList();
    for (qsizetype c = components.size() - 1; c >= 0; --c) {
        QObject *grid = components.at(c)->Self();
        if (!IsDBGrid(grid))
            continue;
        TDataSet *dataSet = DataSetOf(DataSourceOf(grid));
        if (!dataSet)
            continue;
        for (int i = dataSet->FieldCount() - 1; i >= 0; --i) {
            TField *field = dataSet->Fields(i);
            if (!listed(field->FieldName()))
                continue;
            // The shown list does not bring back a field flagged pfHidden; hiding needs no such
            // test.
            if (Visible && field->ProviderFlags().testFlag(pfHidden))
                continue;
            SetItemVisible(field, Visible);
        }
        if (!Visible)
            continue;
        for (const TFieldSetting &setting : List) {
            if (!setting.Data)
                continue;
            TField *field = dataSet->FindField(setting.Data->FFieldName);
            if (!field)
                continue;
            // The list keeps the query's order by BCB007, so columns are placed in that sequence.
            field->SetIndex(setting.Data->FOrder);
            // Two fixed fields take FixedCols from 0 to 2.
            if (setting.Data->FFixed == u"T"_s)
                LibRTTI::SetOrdPropValue(grid, "FixedCols", LibRTTI::GetOrdPropValue(grid, "FixedCols") + 1);
        }
    }
}

void TfrmRadical::SetItemVisible(QObject *Item, bool Visible)
{
    if (auto *field = qobject_cast<TField *>(Item))
        field->SetVisible(Visible);
    else if (qobject_cast<QWidget *>(Item))
        SetControlVisible(Item, Visible);
}
