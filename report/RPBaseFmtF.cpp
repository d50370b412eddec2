/*
 * Carries a report layout from its design text to finished pages. CreateLayout constructs a
 * registered class by name and then runs AfterConstruction, which adds the controls and SQL of a
 * saved format before the layout's own set-up. RunQuery assembles a statement from the parts the
 * layout holds, has the owner's connector run it and loads the answer into the design's data set.
 * Number labels are routed through handlers here that colour or mask their text. Settings, rights
 * and connector all come from the owner.
 */
#include "report/RPBaseFmtF.h"

#include "base/Radical.h"
#include "base/urADODataSet.h"
#include "base/urCommon.h"
#include "host/urDecoder.h"
#include "report/RPDataViewF.h"
#include "report/RPLayoutOwner.h"
#include "report/RPOutputF.h"
#include "report/RPPreviewF.h"

#include "platform/core/ComponentText.h"
#include "platform/core/Exception.h"
#include "platform/core/Font.h"
#include "platform/core/MethodTable.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/os/Big5.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRClasses.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRExpression.h"
#include "platform/reports/QRPreparation.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/BusyCursor.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <bit>

using namespace Qt::StringLiterals;

namespace {

// In Big5 bytes, not characters: 15 two-byte characters fill it.
constexpr int MaxPageGroupBytes = 30;

// The text against the zero text of as many decimals as it has ("0." and a
// zero for each digit after its first point), by UTF-16 code units; the zero
// text is ASCII, so this orders texts as their Big5 bytes would. Numbers are
// printed by the thousand: the zero text is not made.
int CompareWithZeroText(QStringView text)
{
    // The zero text starts with '0': any other first character decides.
    if (!text.isEmpty() && text.front() != u'0')
        return text.front() < u'0' ? -1 : 1;
    // "0.00" has two decimals, so its zero text is four long and equal: 0. "0.05" differs at the
    // last digit: 1. A bare "0" is shorter than its zero text "0." and gives -1, which
    // FormatNumberLabel has to catch by itself.
    qsizetype dot = 0;
    while (dot < text.size() && text[dot] != u'.')
        ++dot;
    const qsizetype zeroSize = 2 + (dot == text.size() ? 0 : text.size() - dot - 1);
    const qsizetype common = std::min(text.size(), zeroSize);
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t zero = i == 1 ? u'.' : u'0';
        if (text[i].unicode() != zero)
            return text[i].unicode() < zero ? -1 : 1;
    }
    return text.size() < zeroSize ? -1 : (text.size() > zeroSize ? 1 : 0);
}

// The width of "W" in a font: the unit of the sign-off line and of masked labels.
int WidthOfW(const TFont &font)
{
    // At least 1, since callers divide by it.
    return std::max(1, QFontMetrics(font.ToQFont()).horizontalAdvance(u'W'));
}

} // namespace

// ---- creation and destruction

TRPBaseFmt::TRPBaseFmt(TComponent *owner, QWidget *parent) : TForm(owner, parent)
{
    ComponentText::InitFromResource(this, u":/report/RPBaseFmtF.txt"_s);
    FQuickRep1 = DesignComponent<TQuickRep>(u"QuickRep1"_s);
    FurADODataSet1 = DesignComponent<TurADODataSet>(u"urADODataSet1"_s);
}

TRPBaseFmt::~TRPBaseFmt()
{
    ClearPageGroups();
    // The added controls, the report (with its pages) and the data set are
    // owned components and go with the layout.
    if (FurADODataSet1)
        FurADODataSet1->Close();
}

// Second half of construction, run on the finished object; repeated calls do nothing. Added
// controls are loaded before InitLayout and CheckExpressions, so both see them. Faulty expressions
// throw EQRError, and as FConstructed is already set, a later call does not try again.
void TRPBaseFmt::AfterConstruction()
{
    if (FConstructed)
        return;
    FConstructed = true;
    if (const TRPLayoutOwner *owner = LayoutOwner())
        FQuickRep1->SetReportTitle(owner->OwnerCaption());
    FDataViewMode = false;
    if (const TRPLayoutOwner *owner = LayoutOwner()) {
        QString sql;
        TFormatFileError error;
        if (!SaveLoadForm::LoadAddtionInfo(this, FAddedControls, owner->CurrentAddtionFile(), sql, &error))
            FFormatErrors.append(error.ToString());
        if (!sql.isEmpty())
            FAddedSQL = sql;
    }
    FSendOption = true;
    FCloseOnDrill = true;
    InitLayout();
    const QStringList faults = FQuickRep1->CheckExpressions();
    if (!faults.isEmpty())
        throw EQRError(Name() + u": "_s + faults.join(u"; "_s));
}

// Gives the layout a name that is free within its owner by adding a number: with "Rep" and "Rep_1"
// taken by others, the result is "Rep_2". A name that differs from the present one only in case
// changes nothing.
void TRPBaseFmt::SetLayoutName(const QString &Name)
{
    if (this->Name().compare(Name, Qt::CaseInsensitive) == 0)
        return;
    QString name = Name;
    const TComponent *scope = Owner();
    for (int i = 1; scope && scope->FindComponent(name) && scope->FindComponent(name) != this; ++i)
        name = Name + u'_' + QString::number(i);
    SetName(name);
}

QObject *TRPBaseFmt::ComponentObject(const QString &Name) const
{
    TComponent *component = FindComponent(Name);
    return component ? component->Self() : nullptr;
}

void TRPBaseFmt::MissingComponent(const QString &Name) const
{
    throw EComponentError(u"%1: the design has no component %2 of the expected class"_s.arg(ClassName(), Name));
}

// ---- the owner

TRPLayoutOwner *TRPBaseFmt::LayoutOwner() const
{
    return dynamic_cast<TRPLayoutOwner *>(Owner());
}

void TRPBaseFmt::GetOwnerText(int Index, QString &Text) const
{
    if (const TRPLayoutOwner *owner = LayoutOwner())
        owner->GetOwnerText(Index, Text);
}

quint16 TRPBaseFmt::OwnerRights() const
{
    const TRPLayoutOwner *owner = LayoutOwner();
    return owner ? owner->OwnerRights() : 0;
}

TurDecoder *TRPBaseFmt::Connector() const
{
    const TRPLayoutOwner *owner = LayoutOwner();
    return owner ? owner->Connector() : nullptr;
}

QString TRPBaseFmt::ContextValue(int Section, const QString &Key) const
{
    TurDecoder *connector = Connector();
    return connector ? connector->GetValue(Section, Key) : QString();
}

// ---- settings

void TRPBaseFmt::SetDateSettings(bool IsROC, const QString &DateSeparator)
{
    FIsROC = IsROC;
    FDateSeparator = DateSeparator;
}

int TRPBaseFmt::Decimals(int Kind) const
{
    return Kind >= 1 && Kind <= 7 ? FDecimals[size_t(Kind)] : 0;
}

// Keeps only the last formatted date, which pays when successive rows show the same one. Both date
// settings are part of the key, so SetDateSettings needs no reset. The reference points into that
// single entry: a call with another date overwrites the text.
const QString &TRPBaseFmt::DateText(const QString &Date) const
{
    TShownDate &shown = FShownDate;
    if (!shown.Valid || shown.Date != Date || shown.IsROC != FIsROC || shown.Separator != FDateSeparator) {
        shown.Text = urCommon::FormatDateText(Date, FIsROC, FDateSeparator);
        shown.Date = Date;
        shown.IsROC = FIsROC;
        shown.Separator = FDateSeparator;
        shown.Valid = true;
    }
    return shown.Text;
}

void TRPBaseFmt::LoadSettings()
{
    // Kind 1 reads CAA010 and kind 7 reads CAA016; a value that is missing or not a number counts
    // as 0 decimals.
    for (int kind = 1; kind <= 7; ++kind) {
        bool ok = false;
        const int decimals = ContextValue(TurDecoder::CommonInfo, u"CAA01"_s + QString::number(kind - 1)).toInt(&ok);
        FDecimals[size_t(kind)] = ok ? decimals : 0;
    }
    SetupNumberLabels();
}

bool TRPBaseFmt::ReadFormatFile(const QString &FileName)
{
    if (FileName.isEmpty())
        return false;
    // A format whose added information did not read is not applied at all:
    // its file's blocks for the added controls would be taken for stale ones.
    if (!FFormatErrors.isEmpty()) {
        DiscardAddedFormat();
        return false;
    }
    const TRPStateScope design(*this, stDesigning);
    TFormatFileError error;
    // The return value and the error are separate: a reported error drops the added controls and
    // SQL, but the caller still gets what LoadFormText returned.
    const bool applied = SaveLoadForm::LoadFormText(this, FileName, &error);
    if (!error.IsEmpty()) {
        FFormatErrors.append(error.ToString());
        DiscardAddedFormat();
    }
    return applied;
}

// Falls back to the layout's own controls and statement: with FAddedSQL empty, AssembleQuery uses
// the built-in parts again. An entry whose control is already null is simply dropped.
void TRPBaseFmt::DiscardAddedFormat()
{
    while (!FAddedControls.isEmpty())
        delete FAddedControls.takeLast().second.data();
    FAddedSQL.clear();
}

bool TRPBaseFmt::WriteFormatFile(const QString &FileName, TFormatFileError *Error)
{
    QStringList added;
    for (const auto &[name, control] : std::as_const(FAddedControls)) {
        if (control)
            added.append(name);
    }
    return SaveLoadForm::SaveFormText(this, FileName, Owner(), added, Error);
}

bool TRPBaseFmt::WriteAddtionInfo(const QString &FileName, TFormatFileError *Error)
{
    return SaveLoadForm::SaveAddtionInfo(FAddedControls, FileName, FAddedSQL, Error);
}

bool TRPBaseFmt::PrepareDesign(QVariant &Params)
{
    FState = stDesigning;
    return PrepareQuery(Params);
}

QString TRPBaseFmt::DesignLayoutSQL() const
{
    return FSelectPart + FFromPart + FJoinPart + u"/*where*/"_s + FGroupPart + FOrderPart;
}

QString TRPBaseFmt::DesignFieldListSQL() const
{
    if (!FAddedSQL.isEmpty())
        return FAddedSQL;
    // A filter that is never true stands in for the real one: the answer keeps its columns, but no
    // table row passes.
    const QString where = FWherePart.trimmed().isEmpty() ? u" "_s : u" where 1 = 0 "_s;
    return FSelectPart + FFromPart + FJoinPart + where + FGroupPart + FOrderPart;
}

// Lists the columns a format's own SQL fails to deliver, though the layout's statement or a
// database text on the data set names them. An empty list also comes back when the data set is
// closed, so open it first.
QStringList TRPBaseFmt::MissingColumns()
{
    QStringList missing;
    if (FAddedSQL.isEmpty() || !FurADODataSet1->Active())
        return missing;
    const auto need = [&](const QString &name) {
        if (!name.isEmpty() && !FurADODataSet1->FindField(name) && !missing.contains(name, Qt::CaseInsensitive))
            missing.append(name);
    };
    // The columns of the layout's own statement, without rows.
    const QString where = FWherePart.trimmed().isEmpty() ? u" "_s : u" where 1 = 0 "_s;
    const std::unique_ptr<TurADODataSet> own =
        OpenQuery(ApplyPlaceholders(FSelectPart + FFromPart + FJoinPart + where + FGroupPart + FOrderPart), 0);
    if (own->Active()) {
        for (const TField *field : own->FieldList())
            need(field->FieldName());
    }
    for (const TComponent *component : ComponentList()) {
        const auto *text = qobject_cast<const TQRDBText *>(component->Self());
        if (text && text->DataSet() == FurADODataSet1)
            need(text->DataField());
    }
    return missing;
}

// ---- numbers and labels

TRPBaseFmt::TNumberKind &TRPBaseFmt::NumberKind(int Kind) const
{
    // Every kind outside 1..7 has no decimals and groups thousands: one mask.
    const size_t kind = Kind >= 1 && Kind <= 7 ? size_t(Kind) : 0;
    TNumberKind &known = FNumberKinds[kind];
    const int decimals = kind == 0 ? 0 : FDecimals[kind];
    // The mask is rebuilt when the decimals differ from those last used, so LoadSettings need not
    // clear anything. Kind 6 alone asks for no thousands separators.
    if (known.Decimals != decimals)
        known.Reset(decimals, kind != 6);
    return known;
}

void TRPBaseFmt::TNumberKind::Reset(int decimals, bool thousands)
{
    Mask = urCommon::NumberMask(QString(), decimals, thousands);
    Decimals = decimals;
    // The texts were made with the old mask.
    Texts.clear();
}

// Looks the value up in a table with one slot per hash, so a colliding value simply replaces the
// older text. The returned reference holds until that slot is overwritten or the kind is reset.
const QString &TRPBaseFmt::NumberText(TNumberKind &Kind, double Value)
{
    if (Kind.Texts.empty())
        Kind.Texts.resize(NumberTextSlots);
    const quint64 bits = std::bit_cast<quint64>(Value);
    // The multiplier spreads the bits of the double and the shift keeps the top NumberTextBits of
    // them as index, so NumberTextSlots must be at least 2 to that power.
    TNumberText &slot = Kind.Texts[(bits * 0x9E3779B97F4A7C15ull) >> (64 - NumberTextBits)];
    // Bits are compared, not values: 0.0 and -0.0 are kept apart, and a NaN matches itself. The
    // null test keeps an unused slot from passing for a stored value.
    if (slot.Bits != bits || slot.Text.isNull()) {
        slot.Text = DisplayFormat::FormatFloat(Kind.Mask, Value);
        slot.Bits = bits;
    }
    return slot.Text;
}

QString TRPBaseFmt::NumberMask(int Kind) const
{
    return NumberKind(Kind).Mask;
}

QString TRPBaseFmt::FormatNumber(int Kind, double Value) const
{
    return NumberText(NumberKind(Kind), Value);
}

void TRPBaseFmt::SetNumberCaption(TQRLabel *Label, int Kind, double Value) const
{
    TNumberKind &kind = NumberKind(Kind);
    Label->SetNumberCaption(NumberText(kind, Value), Value, kind.Mask);
}

// Puts a handler of this class in place of the label's own OnPrint, which is kept for
// FormatNumberLabel to call. Names of other or unknown components are ignored. Rights are read
// here, so a change in them needs a new registration.
void TRPBaseFmt::RegisterNumberLabel(const QString &Name, bool HideByRights, const QString &RightName, int Kind)
{
    QObject *object = ComponentObject(Name);
    auto *label = qobject_cast<TQRCustomLabel *>(object);
    auto *dbText = qobject_cast<TQRDBText *>(object);
    auto *expr = qobject_cast<TQRExpr *>(object);
    if (!label || !(qobject_cast<TQRLabel *>(object) || dbText || expr))
        return;
    auto it = FNumberLabels.find(Name);
    // On a second registration the label's own handler is put back first. Otherwise the code below
    // would store FormatNumberLabel as the original, and it would call itself without end.
    if (it == FNumberLabels.end())
        it = FNumberLabels.emplace(Name, std::make_unique<TRPCtrlObj>()).first;
    else
        label->SetOnPrint(it->second->FOnPrint);
    if (dbText)
        dbText->SetMask(NumberMask(Kind));
    if (expr)
        expr->SetMask(NumberMask(Kind));
    it->second->FOnPrint = label->OnPrint();
    // The map is keyed by address: the entry has to go with the object, or a new one at the same
    // address would pass for registered.
    if (!FNumberLabelControls.contains(object)) {
        connect(object, &QObject::destroyed, &FNumberLabelWatch,
                [this, object] { FNumberLabelControls.remove(object); });
    }
    FNumberLabelControls.insert(object, it->second.get());
    bool hide = false;
    if (HideByRights) {
        const quint16 rights = OwnerRights();
        hide = (RightName.compare(u"cost"_s, Qt::CaseInsensitive) == 0 && !(rights & Radical::RightCost))
               || (RightName.compare(u"sale"_s, Qt::CaseInsensitive) == 0 && !(rights & Radical::RightSale));
    }
    label->SetOnPrint(hide ? TMethod::Bind(this, &TRPBaseFmt::MaskLabelValue)
                           : TMethod::Bind(this, &TRPBaseFmt::FormatNumberLabel));
}

TRPCtrlObj *TRPBaseFmt::NumberLabel(const QObject *Sender) const
{
    return FNumberLabelControls.value(Sender);
}

void TRPBaseFmt::FormatNumberLabel(QObject *Sender, QString &Value)
{
    TQRCustomLabel *label = nullptr;
    if (const TRPCtrlObj *registered = NumberLabel(Sender)) {
        label = static_cast<TQRCustomLabel *>(Sender);
        // The original handler comes first, since it may change the text that decides the colour.
        registered->FOnPrint.Call<TQRCustomLabel::TQRLabelOnPrintEvent>(Sender, Value);
    } else {
        // The handler may be given by name to a label that was not registered.
        label = qobject_cast<TQRCustomLabel *>(Sender);
        if (!label)
            return;
    }
    TColor color = clBlack;
    if (!FPrintBlack) {
        const int order = CompareWithZeroText(Value);
        if (order == 0 || Value == u"0"_s)
            color = clBlue;
        else if (order < 0)
            color = clRed;
    }
    // Set on each print, black included, as the label would otherwise keep the colour of the row
    // before.
    label->Font()->SetColor(color);
}

void TRPBaseFmt::MaskLabelValue(QObject *Sender, QString &Value)
{
    if (!NumberLabel(Sender))
        return;
    // The stars fill the label's width: 60 wide with a W of 8 gives 7. The original handler is not
    // called, so it cannot replace them.
    const auto *label = static_cast<const TQRCustomLabel *>(Sender);
    Value = QString(label->Width() / WidthOfW(*label->Font()), u'*');
}

QString TRPBaseFmt::FormatSigninLine(const TFont &Font, int Width) const
{
    QStringList titles;
    QString rest = FSigninText;
    while (!rest.isEmpty()) {
        const QString title = urCommon::FetchToken(rest, u";;"_s);
        if (!title.isEmpty())
            titles.append(title);
    }
    if (titles.isEmpty())
        return {};
    // Lengths are reckoned in Big5 bytes, one column each. With 80 columns and two titles of two
    // double-byte characters, each title and colon takes 5, so the gap is (80 - 10) / 2 = 35
    // spaces. Titles too long for the line give a negative gap, which counts as 0.
    qsizetype bytes = 0;
    for (const QString &title : std::as_const(titles))
        bytes += Big5::encode(QString(title + u':')).size();
    const qsizetype columns = Width / WidthOfW(Font);
    const qsizetype gap = (columns - bytes) / titles.size();
    QString line;
    for (const QString &title : std::as_const(titles))
        line += title + u':' + QString(std::max<qsizetype>(0, gap), u' ');
    return line;
}

double TRPBaseFmt::TextWidth(const TFont &Font, const QString &Text) const
{
    if (TQRPreparation *preparation = FQuickRep1->Preparation())
        return preparation->TextWidth(preparation->FontIndex(Font), Text);
    QFont font = Font.ToQFont();
    font.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetricsF(font).horizontalAdvance(Text);
}

// ---- the query

QString TRPBaseFmt::ApplyPlaceholders(const QString &SQL) const
{
    // A condition "a = 1" becomes " where a = 1" or " and a = 1"; an empty one removes the marker,
    // so no dangling keyword is left. FFromCond goes in first, so condition markers inside it are
    // expanded as well.
    QString sql = SQL;
    const QString fromCond = u"--%FromCond%--"_s;
    const QString whereCond = u"--%WhereCond%--"_s;
    const QString andCond = u"--%AndCond%--"_s;
    if (sql.contains(fromCond))
        sql.replace(fromCond, FFromCond);
    if (sql.contains(whereCond))
        sql.replace(whereCond, FWhereCond.isEmpty() ? QString() : QString(u" where "_s + FWhereCond));
    if (sql.contains(andCond))
        sql.replace(andCond, FWhereCond.isEmpty() ? QString() : QString(u" and "_s + FWhereCond));
    return sql;
}

bool TRPBaseFmt::RunQuery(QVariant &Params)
{
    if (!PrepareQuery(Params))
        return false;
    // Checked again, since a format read after construction may have changed the expressions, and
    // before the request, so a fault costs no query. A fault throws, while a failed query returns
    // false.
    const QStringList faults = FQuickRep1->CheckExpressions();
    if (!faults.isEmpty())
        throw EQRError(Name() + u": "_s + faults.join(u"; "_s));
    BeforeAssemble();
    AssembleQuery();
    const TBusyCursor busy;
    return ExecuteQuery();
}

void TRPBaseFmt::InitLayout() {}

bool TRPBaseFmt::PrepareQuery(QVariant &)
{
    return true;
}

void TRPBaseFmt::BeforeAssemble() {}

void TRPBaseFmt::AssembleQuery()
{
    // A format's SQL replaces all parts but the filter, which goes in at its marker. Placeholders
    // are expanded last, so those within FWherePart are covered too.
    if (!FAddedSQL.isEmpty())
        FSQL = QString(FAddedSQL).replace(u"/*where*/"_s, FWherePart);
    else
        FSQL = FSelectPart + FFromPart + FJoinPart + FWherePart + FGroupPart + FOrderPart;
    FSQL = ApplyPlaceholders(FSQL);
}

bool TRPBaseFmt::ExecuteQuery()
{
    TurDecoder *connector = Connector();
    if (!connector)
        return false;
    // A platform exception while requesting or loading becomes a plain false. AfterOpen stays
    // outside the block, so what it throws reaches the caller.
    try {
        QString answer;
        // A format's own SQL was typed by a user: the host runs it read-only.
        connector->RequestSql(FSQL, 0, answer, !FAddedSQL.isEmpty());
        if (!FurADODataSet1->LoadFromText(answer))
            return false;
        if (!FurADODataSet1->Active())
            FurADODataSet1->Open();
    } catch (const Exception &) {
        return false;
    }
    AfterOpen();
    return true;
}

void TRPBaseFmt::SetupNumberLabels() {}

void TRPBaseFmt::AfterOpen() {}

// The data set belongs both to the returned pointer and, as a component, to this layout. Let go of
// it before the layout is destroyed, or it would be deleted twice. Without a connector it comes
// back without data.
std::unique_ptr<TurADODataSet> TRPBaseFmt::OpenQuery(const QString &SQL, int RowLimit)
{
    auto dataSet = std::make_unique<TurADODataSet>(this);
    if (TurDecoder *connector = Connector()) {
        QString answer;
        connector->RequestSql(SQL, RowLimit, answer);
        dataSet->LoadFromText(answer);
    }
    return dataSet;
}

void TRPBaseFmt::SetPrinterName(const QString &Name)
{
    FQuickRep1->PrinterSettings()->SetPrinterIndex(int(TQRPrinterSettings::PrinterNames().indexOf(Name)));
}

// ---- passes and outputs

bool TRPBaseFmt::CountPages()
{
    // Counted afresh: a second count of the same layout must not add up.
    ClearPageGroups();
    bool counted = false;
    {
        // A full preparation runs in the counting state, by which the layout can tell it from the
        // real one. FPageGroups is left filled for the pass that follows.
        const TRPStateScope state(*this, stCounting);
        counted = FQuickRep1->Prepare();
    }
    // The pages of the counting pass are thrown away.
    if (TQRPrinter *printer = FQuickRep1->QRPrinter())
        printer->Clear();
    return counted;
}

bool TRPBaseFmt::CountPagesIfNeeded()
{
    return !FPrintTotalCount || !NeedsCountingPass() || CountPages();
}

bool TRPBaseFmt::PreparePages()
{
    return TRPOutput::Of(*this).PreparePages();
}

void TRPBaseFmt::ShowReport()
{
    FState = stPreviewing;
    if (FDataViewMode) {
        RPDataViewF::ShowDataView(*this);
        return;
    }
    RPPreviewF::PreviewReport(*this);
}

bool TRPBaseFmt::PrintOut(QString *Error)
{
    FState = stPrinting;
    return FQuickRep1->Print(Error);
}

bool TRPBaseFmt::ExportToFile(const QString &FileName, int Kind, QString *Error)
{
    return TRPOutput::Of(*this).ExportToFile(FileName, Kind, Error);
}

bool TRPBaseFmt::ConvertToPictures(const QString &BaseName, int Format)
{
    return TRPOutput::Of(*this).ConvertToPictures(BaseName, Format);
}

bool TRPBaseFmt::SendOut(int Kind)
{
    return TRPOutput::Of(*this).SendOut(Kind, FSendOutList, FSendOption);
}

// ---- page groups

QString TRPBaseFmt::PageGroupCount(const QString &Group) const
{
    const QByteArray name = Big5::encode(Group);
    for (const auto &[stored, count] : FPageGroups) {
        if (stored == name)
            return QString::number(count);
    }
    return {};
}

namespace {

QString LateGroupName(const QByteArray &stored)
{
    // Hex keeps the Big5 bytes within ASCII: "A1" gives PageGroupCount:4131.
    return u"PageGroupCount:"_s + QString::fromLatin1(stored.toHex());
}

} // namespace

// Adds one to the group, creating it at 1. The late value is set anew each time, so placeholders
// already placed on earlier pages follow the final total.
void TRPBaseFmt::CountPageGroup(const QString &Group)
{
    const QByteArray name = Big5::encode(Group);
    auto publish = [this](const QByteArray &stored, int count) {
        // Late-bound totals of the pages being prepared follow the count.
        if (TQRPreparation *preparation = FQuickRep1->Preparation())
            preparation->Document().SetLateValue(LateGroupName(stored), QString::number(count));
    };
    for (auto &[stored, count] : FPageGroups) {
        if (stored == name) {
            ++count;
            publish(stored, count);
            return;
        }
    }
    FPageGroups.append({name.left(MaxPageGroupBytes), 1});
    publish(FPageGroups.last().first, 1);
}

QString TRPBaseFmt::LatePageGroupCount(const QString &Group) const
{
    // A name longer than the stored one is never found again (PageGroupCount):
    // its placeholder stays without value and prints empty.
    const QByteArray name = Big5::encode(Group);
    return TQRDocument::LatePlaceholder(LateGroupName(name.size() > MaxPageGroupBytes ? name + '*' : name));
}

void TRPBaseFmt::ClearPageGroups()
{
    while (!FPageGroups.isEmpty())
        FPageGroups.removeLast();
}

// ---- drill-down

void TRPBaseFmt::SetDrillTarget(const QString &LabelName, const TRPDrillTarget &Target)
{
    FDrillTargets[LabelName] = Target;
}

void TRPBaseFmt::OpenProgram(const QString &FormName, const QStringList &KeyNames, const QStringList &KeyValues,
                             const QStringList &ParamValues, QString &Result)
{
    Result.clear();
    if (auto *window = dynamic_cast<TfrmRadical *>(Owner()))
        window->OpenHostFormEx(FormName, KeyNames, KeyValues, ParamValues, Result);
}

// Opens the program set for the label, if both its form and key names are given, with the clicked
// value as key. With FCloseOnDrill the preview closes and FRerun is set even when no program was
// opened.
void TRPBaseFmt::DrillDown(TQRCustomLabel *Label, const QString &Value)
{
    if (Label) {
        const auto it = FDrillTargets.find(Label->Name());
        if (it != FDrillTargets.end() && !it->second.FormName.isEmpty() && !it->second.KeyName.isEmpty()) {
            QString result;
            OpenProgram(it->second.FormName, {it->second.KeyName}, {Value}, {}, result);
        }
    }
    if (FCloseOnDrill) {
        if (FCurrentPreview)
            FCurrentPreview->close();
        FRerun = true;
    }
}

void TRPBaseFmt::DataViewDoubleClick(const QString &) {}

// ---- handlers

void TRPBaseFmt::QuickRep1BeforePrint(TQuickRep *, bool &)
{
    // SendOut passes this list on: entries of an earlier run must not go out with the new ones.
    FSendOutList.clear();
}

void TRPBaseFmt::QuickRep1Preview(QObject *)
{
    // The engine renders the pages itself; a progress form, when one is
    // shown, binds to the printer object here.
}

// ---- registration

namespace RPBaseFmtF {

// Must run before a layout is created: design texts refer to these classes and handlers by name,
// so a changed string would no longer be found.
void RegisterClasses()
{
    QRClasses::RegisterClasses();
    RegisterClass<TurADODataSet>();
    RegisterMethod<TRPBaseFmt>(u"QuickRep1BeforePrint", &TRPBaseFmt::QuickRep1BeforePrint);
    RegisterMethod<TRPBaseFmt>(u"QuickRep1Preview", &TRPBaseFmt::QuickRep1Preview);
    RegisterMethod<TRPBaseFmt>(u"FormatNumberLabel", &TRPBaseFmt::FormatNumberLabel);
    RegisterMethod<TRPBaseFmt>(u"MaskLabelValue", &TRPBaseFmt::MaskLabelValue);
}

// Returns null for a name that is unknown or no TRPBaseFmt, which is checked before anything is
// constructed. The layout is held by a unique_ptr before AfterConstruction runs, so it is
// destroyed if that throws.
std::unique_ptr<TRPBaseFmt> CreateLayout(QStringView ClassName, TComponent *Owner)
{
    const QMetaObject *metaObject = ClassRegistry::FindClass(ClassName);
    if (!metaObject || !metaObject->inherits(&TRPBaseFmt::staticMetaObject))
        return nullptr;
    std::unique_ptr<TComponent> component(ClassRegistry::CreateComponent(ClassName, Owner));
    auto *layout = component ? dynamic_cast<TRPBaseFmt *>(component.get()) : nullptr;
    if (!layout)
        return nullptr;
    component.release();
    std::unique_ptr<TRPBaseFmt> result(layout);
    result->AfterConstruction();
    return result;
}

} // namespace RPBaseFmtF
