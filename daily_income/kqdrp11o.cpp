/*
 * Builds the options window of the report and packs what the user enters into report parameters.
 * The constructor creates the controls on the tab tbsBase, InitWindow adapts them to the company's
 * settings, and KeyF2 fills an edit from a calendar or lookup. GetReportParams packs the values in
 * the order in which Tfmtkqdrp11::PrepareQuery unpacks them, so the two must change together.
 * SetupReport ties this window to that layout class.
 */
#include "daily_income/kqdrp11o.h"

#include "conditions/urConditionStorage.h"
#include "controls/SpeedButton.h"
#include "controls/urChkBox.h"
#include "controls/urEdit.h"
#include "controls/urPage.h"
#include "daily_income/kqdrp11r.h"
#include "host/urDecoder.h"
#include "report/RPToolbarT.h"

using namespace Qt::StringLiterals;

namespace {

// The product type under which warehouses are shown and grouped.
const QString kStoreProductType = u"DA2"_s;

} // namespace

Toptkqdrp11::Toptkqdrp11(TComponent *owner, QWidget *parent) : TRPBaseOpt(owner, parent)
{
    SetWindowName(u"optkqdrp11"_s);
    // The four edits share this one handler. The cast gives the object the class that the member
    // function pointer belongs to.
    const TMethod editDialog = TMethod::Bind(static_cast<TfrmRadical *>(this), &TfrmRadical::urDBButtonEditDialog);

    const auto newStoreEdit = [&](const QString &name, const QString &caption, int left) {
        auto *edit = new TurButtonEdit(this, tbsBase);
        edit->SetName(name);
        edit->SetCaption(caption);
        edit->SetHotKey(Keys::VK_F2);
        edit->SetOnDialog(editDialog);
        edit->SetButtonGlyphIndex(RPBaseOptF::LookupGlyph);
        ControlGeometry::SetBounds(edit, left, 20, 90, 21);
        return edit;
    };
    const auto newDateEdit = [&](const QString &name, const QString &caption, int left) {
        auto *edit = new TurDateEdit(this, tbsBase);
        edit->SetName(name);
        edit->SetCaption(caption);
        edit->SetMaxLength(10);
        edit->SetDateType(urEdit::dtsAD);
        edit->SetDateSign(u'/');
        edit->SetHotKey(Keys::VK_F2);
        edit->SetOnDialog(editDialog);
        edit->SetButtonGlyphIndex(RPBaseOptF::CalendarGlyph);
        ControlGeometry::SetBounds(edit, left, 54, 90, 21);
        return edit;
    };
    const auto newCheckBox = [&](const QString &name, const QString &caption, int top) {
        auto *box = new TurCheckBox(this, tbsBase);
        box->SetName(name);
        box->SetCaption(caption);
        box->SetChecked(true);
        ControlGeometry::SetBounds(box, 90, top, 150, 20);
        return box;
    };
    edStoreId01 = newStoreEdit(u"edStoreId01"_s, u"倉庫"_s, 90);
    edStoreId02 = newStoreEdit(u"edStoreId02"_s, u"~"_s, 230);
    edDate01 = newDateEdit(u"edDate01"_s, u"銷貨日期"_s, 90);
    edDate02 = newDateEdit(u"edDate02"_s, u"~"_s, 230);
    chk01 = newCheckBox(u"chk01"_s, u"列印單筆合計"_s, 90);
    chk02 = newCheckBox(u"chk02"_s, u"列印當日累計"_s, 116);

    // Each call places the second widget after the first, so the calls must run in chain order.
    // The last one links the new controls to cboStyleName.
    QWidget::setTabOrder(edStoreId01, edStoreId02);
    QWidget::setTabOrder(edStoreId02, edDate01);
    QWidget::setTabOrder(edDate01, edDate02);
    QWidget::setTabOrder(edDate02, chk01);
    QWidget::setTabOrder(chk01, chk02);
    QWidget::setTabOrder(chk02, cboStyleName);

    // Each entry is a control name, a dot and a property, so a control renamed above must be
    // renamed here too.
    CondStore->SetItems({u"cboStyleName.Text"_s, u"edtSigninID.Text"_s, u"edtNoteID.Text"_s, u"cboDesignCust.Text"_s,
                         u"cboDesign.Text"_s, u"edStoreId01.Text"_s, u"edStoreId02.Text"_s, u"edDate01.Text"_s,
                         u"edDate02.Text"_s});
}

Toptkqdrp11::~Toptkqdrp11() = default;

void Toptkqdrp11::SetupReport()
{
    // The class and its handlers are registered before the layout class is chosen, so the choice
    // names a class already known.
    TRPBaseOpt::SetupReport();
    kqdrp11r::RegisterClasses();
    SetLayoutClass(&Tfmtkqdrp11::staticMetaObject);
}

bool Toptkqdrp11::InitWindow()
{
    if (!TRPBaseOpt::InitWindow())
        return false;
    edDate01->SetDisplay(FIsROC, FDateSeparator);
    edDate02->SetDisplay(FIsROC, FDateSeparator);
    // Hiding an edit does not clear it, and GetReportParams still passes its text. That has no
    // effect on the query, because PrepareQuery reads the warehouse range only under the same
    // product type.
    const bool stores = FDecoder->GetValue(TurDecoder::CompanyInfo, u"ProductType"_s) == kStoreProductType;
    edStoreId01->setVisible(stores);
    edStoreId02->setVisible(stores);
    return true;
}

void Toptkqdrp11::KeyF2(quint16 &Key, QWidget *ActiveControl)
{
    TRPBaseOpt::KeyF2(Key, ActiveControl);
    QString answer;
    if (ActiveControl == edDate01 || ActiveControl == edDate02) {
        // The comparison above proves the widget is one of the two date edits, so the static cast
        // holds.
        auto *edit = static_cast<TurDateEdit *>(ActiveControl);
        OpenHostForm(u"UWCALENDAR"_s, {edit->Text()}, answer);
        FillControls(answer, edit);
    } else if (ActiveControl == edStoreId01 || ActiveControl == edStoreId02) {
        // The picker returns DDA001, the code that the layout's query joins to KEB006 and filters
        // by.
        OpenLookup(u"MOXDDA"_s, u"001"_s, {}, {u"DDA001"_s}, false, answer);
        FillControls(answer, ActiveControl);
    }
}

void Toptkqdrp11::GetDateRange(QString &From, QString &To) const
{
    // Text() tells whether the edit holds a valid date and EditText() gives it as displayed.
    // Testing the first keeps a half-typed date out of the range.
    From = edDate01->Text().isEmpty() ? QString() : edDate01->EditText();
    To = edDate02->Text().isEmpty() ? QString() : edDate02->EditText();
}

bool Toptkqdrp11::GetReportParams(QVariant &Params)
{
    TRPBaseOpt::GetReportParams(Params);
    const QString date1 = edDate01->Text();
    const QString date2 = edDate02->Text();
    const QString store1 = edStoreId01->Text();
    const QString store2 = edStoreId02->Text();
    // PrepareQuery reads these by position: elements 0 and 1 as pairs of texts, 2 and 3 as
    // booleans. A new parameter belongs at the end unless those indexes move as well.
    Params = QVariantList{QVariantList{date1, date2}, QVariantList{store1, store2}, chk01->Checked(), chk02->Checked()};
    return true;
}

bool Toptkqdrp11::ShowDataView()
{
    TRPBaseOpt::ShowDataView();
    if (!(Rights() & Radical::RightOutput))
        return false;
    return ShowReportInDataView();
}

void Toptkqdrp11::FormKeyDown(QObject *Sender, quint16 &Key, TShiftState Shift)
{
    // The tool bar has no chart button to show: its shortcut opens the data view.
    if (TtobReport::ShortcutButton(Key, Shift) == TtobReport::bOLAP && (Rights() & Radical::RightOutput)
        && Toolbar()->Button(TtobReport::bOLAP)->isHidden()) {
        // Clearing the key marks it as handled, and the return keeps the inherited handler from
        // acting on it too. When the chart button is not hidden, the test fails and the inherited
        // handler gets the key.
        Key = 0;
        Toolbar()->DoAction(Toolbar(), TtobReport::ActionCode(TtobReport::bOLAP));
        return;
    }
    TRPBaseOpt::FormKeyDown(Sender, Key, Shift);
}

void Toptkqdrp11::ApplyParentParams(const QStringList &KeyNames, const QStringList &ParamValues,
                                    const QStringList &KeyValues)
{
    TRPBaseOpt::ApplyParentParams(KeyNames, ParamValues, KeyValues);
    // The loop stops at the shorter list, so a name without a value is passed over, as is an
    // unknown name. When a name occurs twice, the later value wins. For the two check boxes, only
    // "T" checks; "F", an empty text or anything else unchecks.
    for (qsizetype i = 0; i < KeyNames.size() && i < KeyValues.size(); ++i) {
        const QString &name = KeyNames.at(i);
        const QString &value = KeyValues.at(i);
        if (name == u"DateFrom")
            edDate01->SetText(value);
        else if (name == u"DateTo")
            edDate02->SetText(value);
        else if (name == u"StoreFrom")
            edStoreId01->SetText(value);
        else if (name == u"StoreTo")
            edStoreId02->SetText(value);
        else if (name == u"DocTotals")
            chk01->SetChecked(value == u"T");
        else if (name == u"DayTotals")
            chk02->SetChecked(value == u"T");
    }
}
