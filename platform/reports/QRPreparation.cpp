/*
 * Turns a report layout and its data into the pages of a document. Run opens the data, sorts the
 * bands by role, lets the controls get ready and compiles the group expressions, then walks the
 * records. Bands go through PrintBand, which measures a band, starts a new page when it does not
 * fit and has its controls append items to the current page. The position m_y, the page number and
 * the current page are shared by these steps, so printing works only after BeginDocument has set
 * the margins and StartPage has made a page. Expressions reach fields and report variables through
 * numbered slots handed out by ResolveName.
 */
#include "platform/reports/QRPreparation.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/reports/Picture.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRPage.h"
#include "platform/reports/QRPageBuffers.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QRStrings.h"
#include "platform/reports/QRUnits.h"
#include "platform/reports/QuickRep.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Kept in TSlot::Variable, where -1 marks a field slot; the values start at 0, so a test for a
// negative Variable tells the two apart.
enum TVariable { varPageNumber, varColumnNumber, varReportTitle, varItem };

// How often the pass looks at the clock for progress and cancelling.
constexpr int ProgressStride = 64;
// Limits SetProgress only; the cancel mark is read at each ProgressStride-th detail whatever the
// time.
constexpr qint64 ProgressIntervalMs = 100;

// A band's Enabled switch and BeforePrint decide whether it prints.
bool AskBeforePrint(TQRCustomBand *band)
{
    // Printing is the default, and a handler stops the band by clearing the flag. Enabled is
    // tested by PrintBand before this call.
    bool print = true;
    band->BeforePrint().Call<TQRCustomBand::TQRBandBeforePrintEvent>(band, print);
    return print;
}

void TellAfterPrint(TQRCustomBand *band, bool printed)
{
    band->AfterPrint().Call<TQRCustomBand::TQRBandAfterPrintEvent>(band, printed);
}

// Restores the report's "preparing" mark on every way out.
class TPreparingScope
{
public:
    // slot refers to the report's own pointer, so the scope writes through it. The old value is
    // saved before the body overwrites it.
    TPreparingScope(TQuickRep *report, TQRPreparation *preparation, TQRPreparation *&slot)
        : m_slot(slot), m_previous(slot)
    {
        Q_UNUSED(report);
        m_slot = preparation;
    }
    ~TPreparingScope() { m_slot = m_previous; }
    TPreparingScope(const TPreparingScope &) = delete;
    TPreparingScope &operator=(const TPreparingScope &) = delete;

private:
    TQRPreparation *&m_slot;
    TQRPreparation *m_previous;
};

} // namespace

TQRPreparation::TQRPreparation(TQuickRep *report, TQRPrinter *printer)
    : m_report(report), m_printer(printer), m_pageBuffers(std::make_unique<TQRPageBuffers>())
{}

// Defined here because the header only forward-declares TQRPageBuffers, and unique_ptr needs the
// complete type to delete it.
TQRPreparation::~TQRPreparation() = default;

// ---- Layout

void TQRPreparation::CheckReference(const TQRCustomBand *band, const TQRCustomBand *from, const char *property) const
{
    // A null reference passes, as the property is simply unset. Run collects the bands before it
    // begins the document, so the error comes before any page.
    if (band && band->parentWidget() != m_report)
        throw EQRError(u"%1.%2 names %3, which is not a band of the report %4"_s.arg(
            from->Name(), QString::fromLatin1(property), band->Name(), m_report->Name()));
}

void TQRPreparation::CollectBands()
{
    // Child, group and sub-detail bands leave the loop body early, so the switch on BandType sees
    // only the remaining bands.
    for (TQRCustomBand *band : m_report->Bands()) {
        QList<TQRPrintable *> &controls = m_controls[band];
        for (QObject *child : band->children()) {
            // Bands are printables as well; a band found among the children is left out, so that
            // it is not printed as a control of this one.
            if (auto *control = qobject_cast<TQRPrintable *>(child); control && !qobject_cast<TQRCustomBand *>(control))
                controls.append(control);
        }
        if (auto *child = qobject_cast<TQRChildBand *>(band)) {
            CheckReference(child->ParentBand(), band, "ParentBand");
            if (child->ParentBand())
                m_children[child->ParentBand()].append(band);
            continue;
        }
        if (auto *group = qobject_cast<TQRGroup *>(band)) {
            CheckReference(group->FooterBand(), band, "FooterBand");
            // A disabled group is left out altogether: its expression is neither compiled nor
            // compared. The order of Bands() becomes the nesting, with the first group outermost.
            if (group->Enabled()) {
                auto g = std::make_unique<TGroup>();
                g->Band = group;
                m_groups.push_back(std::move(g));
            }
            continue;
        }
        if (auto *sub = qobject_cast<TQRSubDetail *>(band)) {
            CheckReference(sub->Master(), band, "Master");
            CheckReference(sub->HeaderBand(), band, "HeaderBand");
            CheckReference(sub->FooterBand(), band, "FooterBand");
            // The null key gathers sub-details that name no master until the loop is over, since
            // the detail band may come later in the list.
            m_subDetails[sub->Master()].append(sub);
            continue;
        }
        TQRCustomBand **slot = nullptr;
        switch (band->BandType()) {
        case TQRCustomBand::rbTitle:
            slot = &m_title;
            break;
        case TQRCustomBand::rbPageHeader:
            slot = &m_pageHeader;
            break;
        case TQRCustomBand::rbColumnHeader:
            slot = &m_columnHeader;
            break;
        case TQRCustomBand::rbDetail:
            slot = &m_detail;
            break;
        case TQRCustomBand::rbPageFooter:
            slot = &m_pageFooter;
            break;
        case TQRCustomBand::rbSummary:
            slot = &m_summary;
            break;
        default:
            // Group footers print through their group; other types of a
            // plain band have no place of their own.
            break;
        }
        // The first band of a type is the one that prints.
        if (slot && !*slot)
            *slot = band;
    }
    // Sub-details without master follow the detail band.
    if (m_subDetails.contains(nullptr)) {
        // With no detail band m_detail is null too, and the list goes back under the null key,
        // where PrintSubDetails(m_detail) still finds it.
        QList<TQRSubDetail *> free = m_subDetails.take(nullptr);
        m_subDetails[m_detail].append(free);
    }
}

// Visits the report first, then each band before its own controls; BeginPrint relies on this order
// and EndPrint reverses it.
void TQRPreparation::ForEachPrintable(const std::function<void(TQRPrintable *)> &f) const
{
    f(m_report);
    for (TQRCustomBand *band : m_report->Bands()) {
        f(band);
        for (TQRPrintable *control : ControlsOf(band))
            f(control);
    }
}

void TQRPreparation::BeginPrint()
{
    ForEachPrintable([this](TQRPrintable *p) {
        // Noted before its BeginPrint runs, so a printable that throws there still gets its
        // EndPrint, while those not yet reached get none.
        m_begun.append(p);
        p->BeginPrint(*this);
    });
    for (const auto &g : m_groups) {
        try {
            g->Expression.Compile(g->Band->Expression(), this);
        } catch (const EQRError &e) {
            throw EQRError(g->Band->Name() + u".Expression: "_s + e.Message());
        }
    }
    // The search stops at the first group that reads more than names and may leave the slot list
    // partly filled; GroupNamesChanged then returns before it looks at the list.
    m_groupSlots.clear();
    m_groupsReadNamesOnly = std::all_of(m_groups.cbegin(), m_groups.cend(),
                                        [this](const auto &g) { return g->Expression.NameSlots(m_groupSlots); });
    // Groups can share a name. Sorting brings equal slots together for unique, so 3, 1, 3 becomes
    // 1, 3 and each name is compared once per record. The values below stand at the same index as
    // their slot.
    std::sort(m_groupSlots.begin(), m_groupSlots.end());
    m_groupSlots.erase(std::unique(m_groupSlots.begin(), m_groupSlots.end()), m_groupSlots.end());
    m_groupSlotValues.assign(m_groupSlots.size(), TQRExprValue());
}

void TQRPreparation::EndPrint()
{
    for (auto it = m_begun.crbegin(); it != m_begun.crend(); ++it)
        (*it)->EndPrint();
    // Emptying the list makes a second call do nothing.
    m_begun.clear();
}

// ---- Names in expressions

int TQRPreparation::ResolveName(const QString &name)
{
    // The upper-case form is the key, so Qty and QTY share one slot.
    const QString key = name.toUpper();
    const auto known = m_slotByName.constFind(key);
    if (known != m_slotByName.cend())
        return *known;
    TSlot slot;
    // The built-in names are tested before any data set and therefore hide a field of the same
    // name.
    if (key == u"PAGENUMBER")
        slot.Variable = varPageNumber;
    else if (key == u"COLUMNNUMBER")
        slot.Variable = varColumnNumber;
    else if (key == u"REPORTTITLE")
        slot.Variable = varReportTitle;
    else if (key == u"ITEM")
        slot.Variable = varItem;
    else {
        // A field of the report's data set, of a sub-detail's data set, or
        // "DataSet.Field" naming a data set of the layout.
        QList<TDataSet *> dataSets;
        // The report's own data set is searched first, so its field wins over one of the same name
        // in a sub-detail.
        if (m_dataSet)
            dataSets.append(m_dataSet);
        for (const QList<TQRSubDetail *> &subs : std::as_const(m_subDetails)) {
            for (TQRSubDetail *sub : subs) {
                if (sub->DataSet() && !dataSets.contains(sub->DataSet()))
                    dataSets.append(sub->DataSet());
            }
        }
        for (TDataSet *ds : std::as_const(dataSets)) {
            if (ds->Active() && (slot.Field = ds->FindField(name)))
                break;
        }
        // The split is at the first dot: Orders.Total looks for a component Orders and its field
        // Total. Requiring dot > 0 rules out both a missing dot (-1) and a leading one (0).
        const qsizetype dot = name.indexOf(u'.');
        if (!slot.Field && dot > 0 && m_report->Owner()) {
            auto *ds = dynamic_cast<TDataSet *>(m_report->Owner()->FindComponent(QStringView(name).left(dot)));
            if (ds && ds->Active())
                slot.Field = ds->FindField(QStringView(name).mid(dot + 1));
        }
        // An unknown name is not remembered, so asking for it again searches again.
        if (!slot.Field)
            return -1;
    }
    // Slots are appended and not removed, so an index handed out stays good for the whole pass.
    m_slots.push_back(slot);
    const int index = int(m_slots.size()) - 1;
    m_slotByName.insert(key, index);
    return index;
}

TQRExprValue TQRPreparation::NameValue(int slot) const
{
    // The size test covers a slot added after ChangedGroup sized the table; such a slot is read
    // directly.
    if (!m_namesHeld || size_t(slot) >= m_heldNames.size())
        return ReadName(slot);
    std::optional<TQRExprValue> &held = m_heldNames[size_t(slot)];
    if (!held)
        held = ReadName(slot);
    return *held;
}

TQRExprValue TQRPreparation::ReadName(int slot) const
{
    const TSlot &s = m_slots[size_t(slot)];
    switch (s.Variable) {
    case varPageNumber:
        return TQRExprValue::FromNumber(m_pageNumber);
    case varColumnNumber:
        return TQRExprValue::FromNumber(ColumnNumber());
    case varReportTitle:
        return TQRExprValue::FromString(m_report->ReportTitle());
    case varItem:
        return TQRExprValue::FromString(m_item);
    default:
        break;
    }
    // Only field slots get this far, and ResolveName stores no field slot without a field, so the
    // pointer is not null here.
    const TField *field = s.Field;
    const TFieldType type = field->DataType();
    // A null text reads as an empty one.
    if (DataTypes::IsTextType(type))
        return TQRExprValue::FromString(field->AsString());
    // A null number, boolean or date gives a default value, so expressions can tell it from 0 or
    // false.
    if (field->IsNull())
        return DataTypes::IsTextType(type) ? TQRExprValue::FromString(QString()) : TQRExprValue();
    if (DataTypes::IsNumericType(type))
        return TQRExprValue::FromNumber(field->AsFloat());
    if (type == ftBoolean)
        return TQRExprValue::FromBoolean(field->AsBoolean());
    if (DataTypes::IsDateTimeType(type))
        return TQRExprValue::FromDateTime(field->AsDateTime());
    // Whatever type is left over is handed on as its text.
    return TQRExprValue::FromString(field->AsString());
}

void TQRPreparation::RegisterAggregate(TQRExpression *expression, TQRCustomBand *master)
{
    // m_detail is set by CollectBands, so registering without a master has to come after it.
    m_aggregates[master ? master : m_detail].append(expression);
}

// ---- Shared styles and measuring

void TQRPreparation::AddItem(TQRPageItem &&item, bool lateBound)
{
    // The index is taken before the append, when the size is still the new item's own position:
    // with 5 items on the page, the new one is number 5.
    if (lateBound)
        m_document->AddLateBoundItem(m_page->Items.size());
    m_page->Items.append(std::move(item));
}

quint16 TQRPreparation::FontIndex(const TFont &font)
{
    return m_document->InternFont(font);
}

quint16 TQRPreparation::PenIndex(TColor color, int width, TQRFrame::TPenStyle style)
{
    if (width <= 0 || style == TQRFrame::psClear || color == clNone)
        return TQRPageItem::NoPen;
    TQRPenEntry pen;
    pen.Color = Rgb(color);
    // Widths come in pixels and are stored in points, the unit of the page geometry.
    pen.Width = float(QRUnits::PixelsToPoints(width));
    pen.Style = TQRFrame::ToQtPenStyle(style);
    return m_document->InternPen(pen);
}

QRgb TQRPreparation::CacheRgb(TColor color)
{
    // Each colour has one possible slot, and a newcomer overwrites what is there: 0x02 and 0x12
    // both fall into slot 2. Rgb therefore compares the stored colour before it uses an entry.
    // clNone gives 0, which is fully transparent.
    TColorEntry &entry = m_colorCache[ColorSlot(color)];
    entry.Color = color;
    entry.Rgb = color == clNone ? 0 : Colors::ToQColor(color).rgba();
    entry.Valid = true;
    return entry.Rgb;
}

TQRPreparation::TFontMeasure &TQRPreparation::Measure(quint16 font)
{
    // Growing the vector can move its entries, so a reference returned earlier stays good only
    // until a higher font index is measured. JoinedWidth keeps one across its call to TextWidth,
    // which works because the font is the same.
    if (m_measures.size() <= font)
        m_measures.resize(size_t(font) + 1);
    TFontMeasure &measure = m_measures[font];
    if (!measure.Metrics)
        measure.Metrics = std::make_unique<QFontMetricsF>(m_document->Fonts().at(font).Font);
    return measure;
}

namespace {

bool IsDigit(QChar c)
{
    // Only 0 to 9 count. Digits of other scripts would give an index outside the ten-entry width
    // table.
    return c >= u'0' && c <= u'9';
}

QString DigitText(int digit)
{
    return QString(QChar(u'0' + digit));
}

} // namespace

void TQRPreparation::CheckDigits(TFontMeasure &measure)
{
    const QFontMetricsF &metrics = *measure.Metrics;
    for (int d = 0; d < 10; ++d)
        measure.DigitWidths[size_t(d)] = metrics.horizontalAdvance(DigitText(d));
    // Assumes the simple case and lets the first of the 100 pairs whose width differs from the sum
    // of its digits overturn it. The comparison is exact on purpose; the reason is given in
    // JoinedWidth.
    measure.Digits = TFontMeasure::TDigits::SideBySide;
    for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b) {
            if (metrics.horizontalAdvance(DigitText(a) + DigitText(b))
                != measure.DigitWidths[size_t(a)] + measure.DigitWidths[size_t(b)]) {
                measure.Digits = TFontMeasure::TDigits::Shaped;
                return;
            }
        }
    }
}

bool TQRPreparation::JoinsDigits(TFontMeasure &measure, QChar c)
{
    // The answer is kept per character, as a new one costs up to eleven measurements. DigitWidths
    // must be filled already, so JoinedWidth comes here only after CheckDigits has found
    // SideBySide.
    const auto known = measure.JoinsDigits.constFind(c.unicode());
    if (known != measure.JoinsDigits.cend())
        return *known;
    const QFontMetricsF &metrics = *measure.Metrics;
    const double width = metrics.horizontalAdvance(QString(c));
    bool joins = true;
    for (int d = 0; d < 10 && joins; ++d)
        joins = metrics.horizontalAdvance(QString(c) + DigitText(d)) == width + measure.DigitWidths[size_t(d)];
    measure.JoinsDigits.insert(c.unicode(), joins);
    return joins;
}

std::optional<double> TQRPreparation::JoinedWidth(quint16 font, TFontMeasure &measure, const QString &text)
{
    // Texts that end in digits (page numbers, counts, document and invoice
    // numbers) are new texts again and again, and shaping each costs more
    // than the rest of its item. Where the font sets each pair of digits, and
    // the character before the digits next to each digit, as the two side by
    // side (no kerning, no ligature), such a text measures as the part before
    // its digits plus its digits' widths: Qt's widths are multiples of 1/64
    // and add up exactly. The font is looked at once it has measured a few
    // such texts.
    qsizetype digitsFrom = text.size();
    // Walks back over the closing digits: for INV-0042 digitsFrom ends at 4, the index of the
    // first 0.
    while (digitsFrom > 0 && IsDigit(text[digitsFrom - 1]))
        --digitsFrom;
    if (digitsFrom == text.size() || text.contains(QChar(0x9c)))
        return std::nullopt; // no digits at the end; a text of several lengths
    // The count rises only while the state is Unknown. The first 15 such texts are measured whole
    // by TextWidth, and the 16th has the font checked and may already use the sum.
    if (measure.Digits == TFontMeasure::TDigits::Unknown && ++measure.DigitTexts >= 16)
        CheckDigits(measure);
    if (measure.Digits != TFontMeasure::TDigits::SideBySide)
        return std::nullopt;
    double width = 0;
    if (digitsFrom > 0) {
        const QChar before = text[digitsFrom - 1];
        // A surrogate is half of a character and has no width of its own to measure.
        if (before.isSurrogate() || !JoinsDigits(measure, before))
            return std::nullopt;
        // The recursion goes one level deep, because the part before the digits ends in a
        // non-digit and is measured whole. That part is cached too, so after INV-0042 the text
        // INV-0043 can take the width of INV- from the cache and add four digit widths.
        width = TextWidth(font, text.left(digitsFrom));
    }
    for (qsizetype i = digitsFrom; i < text.size(); ++i)
        width += measure.DigitWidths[size_t(text[i].unicode() - u'0')];
    return width;
}

double TQRPreparation::TextWidth(quint16 font, const QString &text)
{
    if (text.isEmpty())
        return 0;
    TFontMeasure &measure = Measure(font);
    const auto it = measure.Widths.constFind(text);
    if (it != measure.Widths.cend())
        return *it;
    // The iterator above must not be used after this call, which can insert into Widths or clear
    // it.
    const std::optional<double> joined = JoinedWidth(font, measure, text);
    // Rounded to float before it is returned, so the first call gives the same number as later
    // ones that find it in the cache.
    const float width = float(joined ? *joined : measure.Metrics->horizontalAdvance(text));
    // Report texts repeat (quantities, dates, names): keep what was measured,
    // within bounds.
    if (measure.Widths.size() > 50000)
        measure.Widths.clear();
    measure.Widths.insert(text, width);
    return width;
}

double TQRPreparation::TextHeight(quint16 font, const QString &text, double width, bool wordWrap)
{
    const QFontMetricsF &metrics = *Measure(font).Metrics;
    // An empty text still takes up the height of one line.
    if (text.isEmpty())
        return metrics.height();
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wordWrap ? Qt::TextWordWrap : 0);
    // The rectangle is tall enough not to limit the text, and a width of zero or less is raised to
    // 1 so that there is still something to break at.
    return metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), flags, text).height();
}

// ---- Pages

double TQRPreparation::BodyBottom() const
{
    // Room for the footer is kept free on each page, since it is not known while bands are placed
    // whether the page will be the last.
    double bottom = m_bottom;
    if (m_pageFooter && m_pageFooter->Enabled())
        bottom -= QRUnits::PixelsToPoints(m_pageFooter->Height());
    return bottom;
}

double TQRPreparation::PrintableWidthPixels() const
{
    return QRUnits::PointsToPixels(m_pageWidth - m_left - QRUnits::MMToPoints(m_report->Page()->RightMarginMM()));
}

void TQRPreparation::StartPage()
{
    // The pages of a report look alike: room for as many items as the fullest
    // page had, so that items are neither moved to grow a page nor to shrink it.
    m_page = &m_document->AddPage();
    m_page->Items = m_pageBuffers->Take(m_mostItems);
    // The counter begins at 0 and rises before the header bands print, so they already see their
    // own page's number, starting with 1.
    ++m_pageNumber;
    m_y = m_top;
    // Only a body band sets this. While it is false PrintBand starts no further page.
    m_pageHasBody = false;
    m_lastPage = false;
    if (m_report->PrintPicture() && !m_report->Picture()->IsEmpty()) {
        TQRPageItem item;
        item.Kind = TQRItemKind::Picture;
        item.Width = float(m_pageWidth);
        item.Height = float(m_pageHeight);
        item.Picture = m_document->InternPicture(*m_report->Picture());
        AddItem(std::move(item));
    }
    if (m_report->Frame()->AnySide()) {
        const double right = m_pageWidth - QRUnits::MMToPoints(m_report->Page()->RightMarginMM());
        TQRPageItem item = m_report->MakeItem(
            *this, QPointF(m_left, m_top),
            QRectF(0, 0, QRUnits::PointsToPixels(right - m_left), QRUnits::PointsToPixels(m_bottom - m_top)));
        item.Kind = TQRItemKind::Box;
        // The box carries the frame alone; 0 is also what Rgb gives for clNone.
        item.Background = 0;
        AddItem(std::move(item));
    }
    // Only page 1 asks for the FirstPageHeader option. Page header, title and column header must
    // print in this order, because each moves m_y down for the next.
    if (m_pageHeader && (m_pageNumber > 1 || m_report->Options().testFlag(TQuickRep::FirstPageHeader)))
        PrintBand(m_pageHeader, TPlace::Header);
    // The title counts as body, so a first detail that does not fit below it moves on to page 2.
    if (m_pageNumber == 1 && m_title)
        PrintBand(m_title, TPlace::Body);
    if (m_columnHeader)
        PrintBand(m_columnHeader, TPlace::Header);
}

void TQRPreparation::EndPage(bool last)
{
    // Set before the footer prints, so that controls on it can ask LastPage().
    m_lastPage = last;
    if (m_pageFooter && (!last || m_report->Options().testFlag(TQuickRep::LastPageFooter)))
        PrintBand(m_pageFooter, TPlace::Footer);
    const qsizetype items = m_page->Items.size();
    // The fullest count sizes the next page's buffer. For giving room back, 100 items in room for
    // 130 are squeezed (30 > 25), while in room for 120 they are left alone.
    m_mostItems = std::max(m_mostItems, items);
    // Only room that matters is given back.
    if (m_page->Items.capacity() - items > items / 4)
        m_page->Items.squeeze();
    m_printer->PageFinished();
}

bool TQRPreparation::PrintBand(TQRCustomBand *band, TPlace place)
{
    if (!band || !band->Enabled())
        return false;
    // Aggregates count every record of their master band, printed or not.
    const auto aggregates = m_aggregates.constFind(band);
    // A disabled band has already returned, so its records are not counted.
    if (aggregates != m_aggregates.cend()) {
        for (TQRExpression *expression : *aggregates)
            expression->UpdateAggregates();
    }
    // A refused band takes no room on the page, and its child bands do not print either, as the
    // return comes before them.
    if (!AskBeforePrint(band)) {
        TellAfterPrint(band, false);
        return false;
    }
    const QList<TQRPrintable *> &controls = ControlsOf(band);
    // Whether anything stretches decides when the values are worked out: before the band is placed
    // if so, otherwise only once its page is settled.
    bool stretches = false;
    for (TQRPrintable *control : controls) {
        if (control->Enabled() && control->Stretches()) {
            stretches = true;
            break;
        }
    }
    auto prepareValues = [this, &controls] {
        for (TQRPrintable *control : controls) {
            if (control->Enabled())
                control->PrepareValue(*this);
        }
    };
    // The result is never below the designed height. In a band 40 high, a control at Top 10 that
    // stretches to 50 makes it max(40, 60) = 60.
    auto stretchedHeight = [this, band, &controls] {
        int height = band->Height();
        for (TQRPrintable *control : controls) {
            if (control->Enabled() && control->Stretches())
                height = std::max(height, control->Top() + control->StretchedHeight(*this));
        }
        return height;
    };
    int height = band->Height();
    if (stretches) {
        // Stretching needs the texts before the band is placed.
        prepareValues();
        height = stretchedHeight();
    }
    double top = m_y;
    if (place == TPlace::Body) {
        bool newPage = false;
        // On a page without body the demand is passed over; otherwise a first detail with
        // ForceNewPage would leave an empty page before it.
        if ((band->ForceNewPage() || m_newPageRequested) && m_pageHasBody) {
            EndPage(false);
            StartPage();
            newPage = true;
        }
        // Dropped whether or not a page was started, so one request leads to at most one new page.
        m_newPageRequested = false;
        // The tiny margin absorbs rounding from the unit conversion, so a band that fits exactly
        // stays. A band taller than the whole body prints on a page without body all the same;
        // without that condition it would start pages for ever.
        if (m_y + QRUnits::PixelsToPoints(height) > BodyBottom() + 1e-6 && m_pageHasBody) {
            EndPage(false);
            StartPage();
            newPage = true;
        }
        if (newPage && stretches) {
            // The texts were worked out on the page before: page numbers, and
            // what OnPrint makes of the texts, belong to this one.
            prepareValues();
            height = stretchedHeight();
        }
        // Bottom alignment can only push a band down: the maximum with m_y keeps it from covering
        // what is already printed.
        top = band->AlignToBottom() ? std::max(m_y, BodyBottom() - QRUnits::PixelsToPoints(height)) : m_y;
    } else if (place == TPlace::Footer) {
        top = m_bottom - QRUnits::PixelsToPoints(height);
    }
    const double heightPt = QRUnits::PixelsToPoints(height);
    // Worked out only now, after any page change, so that page numbers belong to the page the band
    // lands on.
    if (!stretches)
        prepareValues();
    PlaceBand(band, controls, top, height);
    if (place == TPlace::Footer) {
        // The footer stands at the bottom; nothing follows it on the page.
    } else {
        m_y = top + heightPt;
        if (place == TPlace::Body)
            m_pageHasBody = true;
    }
    for (TQRPrintable *control : controls) {
        if (control->Enabled())
            control->AfterBandPrint(*this);
    }
    TellAfterPrint(band, true);
    // A child runs through the whole of PrintBand with its own events and height, so in the body
    // it can land on the page after its parent. Children of children follow by the same recursion.
    const auto children = m_children.constFind(band);
    if (children != m_children.cend()) {
        for (TQRCustomBand *child : *children)
            PrintBand(child, place == TPlace::Footer ? TPlace::Body : place);
    }
    return true;
}

const QList<TQRPrintable *> &TQRPreparation::ControlsOf(const TQRCustomBand *band) const
{
    // Gives the reference something lasting to point to when the band has no entry.
    static const QList<TQRPrintable *> none;
    const auto it = m_controls.constFind(band);
    return it != m_controls.cend() ? *it : none;
}

void TQRPreparation::PlaceBand(TQRCustomBand *band, const QList<TQRPrintable *> &controls, double top, int height)
{
    // The origin is in points, while the rectangle, width and height inside the band are in
    // pixels; both go to the items together.
    const QPointF origin(m_left, top);
    const int bandWidth = int(std::lround(PrintableWidthPixels()));
    // A box is added only when it would show, so a white band without a frame costs no item. It
    // comes ahead of the controls' items in the page's list.
    if ((!band->Transparent() && band->Color() != clWhite && band->Color() != clNone) || band->Frame()->AnySide()) {
        TQRPageItem item = band->MakeItem(*this, origin, QRectF(0, 0, bandWidth, height));
        item.Kind = TQRItemKind::Box;
        AddItem(std::move(item));
    }
    for (TQRPrintable *control : controls) {
        if (control->Enabled())
            control->EmitItems(*this, origin, bandWidth);
    }
}

void TQRPreparation::PrintSubDetails(TQRCustomBand *master)
{
    const auto subs = m_subDetails.constFind(master);
    if (subs == m_subDetails.cend())
        return;
    for (TQRSubDetail *sub : *subs) {
        if (!sub->Enabled())
            continue;
        // Tested first because a strings band is itself a sub-detail, but takes its lines from a
        // list instead of a data set.
        if (auto *strings = qobject_cast<TQRStringsBand *>(sub))
            PrintStrings(strings);
        else
            PrintSubDetail(sub);
    }
}

void TQRPreparation::PrintSubDetail(TQRSubDetail *band)
{
    TDataSet *ds = band->DataSet();
    if (!ds)
        return;
    if (!ds->Active())
        ds->Open();
    // Rewound for each master record, since the previous round left the data set at its end.
    ds->First();
    // With PrintIfEmpty set, the header and footer below still print around a loop that does
    // nothing.
    if (ds->IsEmpty() && !band->PrintIfEmpty())
        return;
    PrintBand(band->HeaderBand(), TPlace::Body);
    for (; !ds->Eof() && !m_cancelled; ds->Next()) {
        PrintBand(band, TPlace::Body);
        // Nested sub-details come before Next, while this row is still the current one.
        PrintSubDetails(band);
    }
    PrintBand(band->FooterBand(), TPlace::Body);
}

void TQRPreparation::PrintStrings(TQRStringsBand *band)
{
    // The loop walks its own copy, so a handler that changes Items while a line prints does not
    // disturb it.
    const QStringList lines = band->Items()->Strings();
    if (lines.isEmpty() && !band->PrintIfEmpty())
        return;
    PrintBand(band->HeaderBand(), TPlace::Body);
    for (const QString &line : lines) {
        // Set before PrintBand, which works out the controls' values: m_item answers the name Item
        // in expressions, and SetItem tells the band itself.
        m_item = line;
        band->SetItem(line);
        PrintBand(band, TPlace::Body);
    }
    // Cleared before the footer, so that Item reads as an empty text from here on.
    m_item.clear();
    band->SetItem(QString());
    PrintBand(band->FooterBand(), TPlace::Body);
}

void TQRPreparation::PrintGroupHeaders(qsizetype from)
{
    // Outermost first: with three groups and from = 1, the headers of groups 1 and 2 print in that
    // order.
    for (qsizetype i = from; i < qsizetype(m_groups.size()); ++i)
        PrintBand(m_groups[size_t(i)]->Band, TPlace::Body);
}

void TQRPreparation::PrintGroupFooters(qsizetype downTo)
{
    // Innermost first: with three groups and downTo = 1, footer 2 prints before footer 1. The
    // index is signed because the loop ends at -1 when downTo is 0. A group without a footer
    // passes null, which PrintBand ignores.
    for (qsizetype i = qsizetype(m_groups.size()) - 1; i >= downTo; --i)
        PrintBand(m_groups[size_t(i)]->Band->FooterBand(), TPlace::Body);
}

void TQRPreparation::ReportProgress(int done)
{
    // The timer is not valid before its first start, so the first call reports at once.
    if (!m_progressTimer.isValid() || m_progressTimer.elapsed() >= ProgressIntervalMs) {
        m_progressTimer.start();
        // A count of 0 gives no percentage and must not be divided by. The product is 64 bits
        // wide, as an int would overflow from 21474837 records on.
        if (m_recordCount > 0)
            m_printer->SetProgress(int(qint64(done) * 100 / m_recordCount));
    }
    if (m_printer->Cancelled())
        m_cancelled = true;
}

// ---- The pass

void TQRPreparation::OpenReportDataSet()
{
    m_dataSet = m_report->DataSet();
    if (m_dataSet && !m_dataSet->Active())
        m_dataSet->Open();
}

// Has to run before BeginPrint compiles the expressions, because ResolveName finds fields only in
// active data sets.
void TQRPreparation::OpenSubDetailDataSets()
{
    for (const QList<TQRSubDetail *> &subs : std::as_const(m_subDetails)) {
        for (TQRSubDetail *sub : subs) {
            if (sub->DataSet() && !sub->DataSet()->Active())
                sub->DataSet()->Open();
        }
    }
}

void TQRPreparation::BeginDocument()
{
    TQRDocument document;
    const TQRPage *page = m_report->Page();
    const QSizeF paper = page->PrintedSizeMM();
    m_pageWidth = QRUnits::MMToPoints(paper.width());
    m_pageHeight = QRUnits::MMToPoints(paper.height());
    m_left = QRUnits::MMToPoints(page->LeftMarginMM());
    m_top = QRUnits::MMToPoints(page->TopMarginMM());
    // Positions count down from the top edge: on paper 297 mm high with a bottom margin of 10 mm,
    // this is 287 mm in points.
    m_bottom = m_pageHeight - QRUnits::MMToPoints(page->BottomMarginMM());
    document.SetPageSize(QSizeF(m_pageWidth, m_pageHeight));
    document.SetLandscape(page->Orientation() == TQRPage::poLandscape);
    document.SetPaperSize(int(page->PaperSize()));
    document.SetTitle(m_report->ReportTitle());
    // The printer object takes the document over, and from here on the pass works on the one it
    // returns. m_document is null until then, so fonts and pens cannot be registered earlier.
    m_document = &m_printer->BeginPreparation(std::move(document));
}

bool TQRPreparation::NextRecord()
{
    if (m_dataSet) {
        m_dataSet->Next();
        return !m_dataSet->Eof();
    }
    // Starts as false, so without a handler the report ends after one detail.
    bool more = false;
    m_report->OnNeedData().Call<TQuickRep::TQROnNeedDataEvent>(m_report, more);
    return more;
}

bool TQRPreparation::GroupNamesChanged()
{
    if (!m_groupsReadNamesOnly)
        return true;
    // The loop does not stop at the first difference: every kept value must be brought up to this
    // record, because ChangedGroup reuses them and the next record is compared with them.
    bool changed = false;
    for (size_t i = 0; i < m_groupSlots.size(); ++i) {
        if (NameStillReads(m_groupSlots[i], m_groupSlotValues[i]))
            continue;
        m_groupSlotValues[i] = ReadName(m_groupSlots[i]);
        changed = true;
    }
    return changed;
}

bool TQRPreparation::NameStillReads(int slot, const TQRExprValue &value) const
{
    // A text field is compared where it is stored (ReadName reads null as "").
    const TField *field = m_slots[size_t(slot)].Field;
    // Spares building a value for each text field on each record. Variables, other field types and
    // kept values that are not text take the general way below.
    if (field && value.Kind() == TQRExprValue::String && m_slots[size_t(slot)].Variable < 0
        && DataTypes::IsTextType(field->DataType()))
        return field->AsStringEquals(value.Text());
    return ReadName(slot).SameAs(value);
}

qsizetype TQRPreparation::ChangedGroup()
{
    // Groups that depend on names only stay while the names do.
    if (!GroupNamesChanged())
        return -1;
    // The groups' expressions read the same record, and no event runs
    // between them: each name is read once.
    const auto releaseNames = qScopeGuard([this] { m_namesHeld = false; });
    // Forgets what was held for the previous record. The loop below then puts in what
    // GroupNamesChanged has just read, so those names are not read again.
    m_heldNames.assign(m_slots.size(), std::nullopt);
    if (m_groupsReadNamesOnly) {
        for (size_t i = 0; i < m_groupSlots.size(); ++i)
            m_heldNames[size_t(m_groupSlots[i])] = m_groupSlotValues[i];
    }
    // Set only once the table is ready. The guard above clears it even when Evaluate throws;
    // otherwise names would keep giving this record's values.
    m_namesHeld = true;
    qsizetype changed = -1;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        TQRExprValue value = m_groups[i]->Expression.Evaluate();
        // From the first changed group inwards every value is replaced, equal or not. Going from
        // (A, X) to (B, X) gives 0 and both groups start again; from (A, X) to (A, Y) gives 1 and
        // the outer group stays open.
        if (changed < 0 && !value.SameAs(m_groups[i]->Value))
            changed = qsizetype(i);
        if (changed >= 0)
            m_groups[i]->Value = std::move(value);
    }
    return changed;
}

void TQRPreparation::PrintGroupChange(qsizetype changed)
{
    // Footers print with the group's last record current.
    if (m_dataSet)
        m_dataSet->Prior();
    PrintGroupFooters(changed);
    // Returns to the record that opens the new group, so its headers read the right values.
    // Without this step the loop would print the previous record again.
    if (m_dataSet)
        m_dataSet->Next();
    PrintGroupHeaders(changed);
}

void TQRPreparation::PrintRecords()
{
    bool more = true;
    // Without a data set the report prints one detail, or as many as
    // OnNeedData asks for.
    if (!m_dataSet && !m_report->OnNeedData().IsEmpty())
        m_report->OnNeedData().Call<TQuickRep::TQROnNeedDataEvent>(m_report, more);
    if (more) {
        // Called for its effect: it keeps the first record's names for ChangedGroup to compare
        // with. The answer does not matter, as all groups open on the first record.
        GroupNamesChanged();
        for (const auto &g : m_groups)
            g->Value = g->Expression.Evaluate();
        PrintGroupHeaders(0);
    }
    while (more && !m_cancelled) {
        // Counted before the band prints, so the first detail sees 1.
        ++m_detailNumber;
        PrintBand(m_detail, TPlace::Body);
        PrintSubDetails(m_detail);
        if (m_detailNumber % ProgressStride == 0)
            ReportProgress(m_detailNumber);
        // After the last record the loop ends before ChangedGroup, so the closing footers of all
        // groups come from the call below the loop.
        if (m_cancelled || !NextRecord())
            break;
        if (const qsizetype changed = ChangedGroup(); changed >= 0)
            PrintGroupChange(changed);
    }
    if (!m_cancelled)
        PrintGroupFooters(0);
}

void TQRPreparation::EndDocument()
{
    m_printer->EndPreparation();
    // Comes once the printer object has finished the document. A report refused by BeforePrint
    // does not get here, as Run ends its preparation directly.
    m_report->AfterPrint().Call<TNotifyEvent>(m_report);
}

bool TQRPreparation::Run()
{
    TPreparingScope preparing(m_report, this, m_report->m_preparation);
    m_startTime = QDateTime::currentDateTime();
    OpenReportDataSet();
    CollectBands();
    OpenSubDetailDataSets();
    // Set up before BeginPrint, so printables already begun are ended even if a later one throws.
    // Being destroyed before the scope above, it runs while the report is still marked as
    // preparing.
    const auto endPrint = qScopeGuard([this] { EndPrint(); });
    BeginDocument();
    BeginPrint();

    bool printReport = true;
    m_report->BeforePrint().Call<TQuickRep::TQRReportBeforePrintEvent>(m_report, printReport);
    if (!printReport) {
        m_printer->EndPreparation();
        return true;
    }
    // Positioned and counted after BeforePrint, so that what its handler does to the data set is
    // taken into account.
    if (m_dataSet) {
        m_dataSet->First();
        m_recordCount = m_dataSet->RecordCount();
    }
    // Stays false without a data set, so such a report goes on to print.
    const bool empty = m_dataSet && m_dataSet->IsEmpty();
    // Ends with no page at all, yet AfterPrint is still called and the pass counts as completed.
    if (empty && !m_report->PrintIfEmpty()) {
        EndDocument();
        return true;
    }

    StartPage();
    // An empty report with PrintIfEmpty gets its title, headers and summary, but no details and no
    // groups.
    if (!empty)
        PrintRecords();
    if (!m_cancelled && m_summary)
        PrintBand(m_summary, TPlace::Body);
    // A cancelled pass still closes the page it was on, but does not mark it as the last.
    EndPage(!m_cancelled);
    EndDocument();
    return !m_cancelled;
}
