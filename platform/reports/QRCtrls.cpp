/*
 * Turns the printable controls of a report into page items: texts, database fields, expressions,
 * system values, memos, shapes and pictures. For the text controls a pass starts with
 * BeginPrint(), which drops what the last pass cached; PrepareValue() then obtains the text from
 * the subclass's PrintValue() and lets the OnPrint handler change it, and StretchedHeight() and
 * EmitItems() work from that stored text. So PrepareValue() has to come before those two. Widths,
 * interned contents and number formats are kept between records and worked out again when their
 * text, font or mask changes. Shapes and pictures hold no prepared value: they emit straight from
 * their properties, and paint themselves on screen by separate code.
 */
#include "platform/reports/QRCtrls.h"

#include "platform/core/Font.h"
#include "platform/data/DataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/reports/Picture.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRPreparation.h"
#include "platform/reports/QRStrings.h"
#include "platform/reports/QRStyles.h"
#include "platform/reports/QRUnits.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Controls.h"

#include <QFontMetricsF>
#include <QMetaEnum>
#include <QPainter>

#include <bit>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

TQRItemAlignment ItemAlignment(TQRCustomLabel::TAlignment alignment)
{
    switch (alignment) {
    case TQRCustomLabel::taRightJustify:
        return TQRItemAlignment::Right;
    case TQRCustomLabel::taCenter:
        return TQRItemAlignment::Center;
    case TQRCustomLabel::taLeftJustify:
        break;
    }
    return TQRItemAlignment::Left;
}

// The geometry as stored, without bringing an AutoSize width up to date; in
// one read for the controls on a band.
QRect StoredGeometry(const QWidget *w)
{
    // For a window, geometry() is a position on the desktop, so the four stored values are read
    // from ControlGeometry instead.
    if (!w->isWindow())
        return w->geometry();
    return QRect(ControlGeometry::Left(w), ControlGeometry::Top(w), ControlGeometry::Width(w),
                 ControlGeometry::Height(w));
}

// The text as the engine measures it outside a preparation.
double DesignTextWidth(const TFont &font, const QString &text)
{
    QFont qfont = font.ToQFont();
    // Hinting would round glyph advances to the screen's pixel grid; without it the width comes
    // close to what scales to a page.
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetricsF(qfont).horizontalAdvance(text);
}

} // namespace

// ---- TQRCustomLabel

TQRCustomLabel::TQRCustomLabel(TComponent *owner, QWidget *parent) : TQRPrintable(owner, parent)
{
    resize(65, 17);
    SetTransparent(false);
}

TQRCustomLabel::~TQRCustomLabel() = default;

void TQRCustomLabel::SetAlignment(TAlignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    // The width does not depend on the alignment, so a repaint is enough. An AutoSize update still
    // pending takes the alignment in force when it runs.
    update();
}

void TQRCustomLabel::SetAlignToBand(bool value)
{
    m_alignToBand = value;
}

void TQRCustomLabel::SetAutoSize(bool value)
{
    if (m_autoSize == value)
        return;
    m_autoSize = value;
    // Switching AutoSize on measures the text here; switching it off leaves the width as it last
    // was.
    ContentChanged();
}

void TQRCustomLabel::SetWordWrap(bool value)
{
    if (m_wordWrap == value)
        return;
    m_wordWrap = value;
    ContentChanged();
}

QString TQRCustomLabel::DesignValue() const
{
    return Name();
}

QString TQRCustomLabel::DesignText() const
{
    return DesignValue();
}

void TQRCustomLabel::ContentChanged()
{
    // Captions change for every record while a report prepares: a hidden
    // control has nothing to repaint.
    if (isVisible())
        update();
    // With word wrap the width is an input to the line breaking, so the text may not change it.
    if (!m_autoSize || m_wordWrap)
        return;
    // Captions set for every record must not be measured for every record:
    // while a report prepares, the width is brought up to date when read.
    const TQuickRep *report = ParentReport();
    // Set before the Preparing() test because UpdateBounds() returns at once while the flag is
    // clear.
    m_boundsDirty = true;
    if (!report || !report->Preparing())
        UpdateBounds();
}

void TQRCustomLabel::UpdateBounds() const
{
    if (!m_boundsDirty)
        return;
    // Cleared before measuring and SetBounds(), so that a nested call made from there returns at
    // the first test instead of recursing.
    m_boundsDirty = false;
    if (!m_autoSize || m_wordWrap)
        return;
    // Read from ControlGeometry, as the stored values are the anchor that the new width is worked
    // out from.
    const int oldLeft = ControlGeometry::Left(this);
    const int oldWidth = ControlGeometry::Width(this);
    // While a report prepares, measure as the pass does (and from its cache).
    const TQuickRep *report = ParentReport();
    TQRPreparation *preparation = report ? report->Preparation() : nullptr;
    const double measured = preparation ? preparation->TextWidth(FontIndex(*preparation), DesignValue())
                                        : DesignTextWidth(*Font(), DesignValue());
    // Rounded up, as a width cut to whole pixels could be narrower than its text.
    const int width = int(std::ceil(measured));
    int left = oldLeft;
    if (m_alignment == taRightJustify)
        left = oldLeft + oldWidth - width;
    else if (m_alignment == taCenter)
        left = oldLeft + (oldWidth - width) / 2;
    auto *self = const_cast<TQRCustomLabel *>(this);
    ControlGeometry::SetBounds(self, left, ControlGeometry::Top(this), width, ControlGeometry::Height(this));
}

// Interned contents and mask indexes belong to the document of one preparation, so none may
// survive into the next pass. Setting m_measuredFont to -1 makes the first PrintedWidth() measure.
void TQRCustomLabel::BeginPrint(TQRPreparation &preparation)
{
    TQRPrintable::BeginPrint(preparation);
    m_printText.clear();
    m_printIsNumber = false;
    m_printLateBound = false;
    m_printValue.clear();
    m_internedContent = nullptr;
    m_measuredFont = -1;
    m_internedMask.clear();
    m_internedMaskIndex = -1;
}

// Fixes the text and number that the other print methods use for this record. m_printValue keeps
// what PrintValue() gave and m_printText what will print; they share their data until a handler
// changes the latter. After such a change they are no longer shared, so the next record starts
// again from the plain value instead of the handler's text.
void TQRCustomLabel::PrepareValue(TQRPreparation &preparation)
{
    bool isNumber = false;
    double number = 0;
    // Texts are assigned only where they differ from the record before's: a
    // caption that stays costs no copy.
    PrintValue(preparation, m_printValue, isNumber, number);
    if (!m_printText.isSharedWith(m_printValue))
        m_printText = m_printValue;
    m_printLateBound = false;
    if (!m_onPrint.IsEmpty()) {
        m_onPrint.Call<TQRLabelOnPrintEvent>(this, m_printText);
        // A handler that rewrites the text prints a text, not the number;
        // it may leave placeholders for values known when the pass ends.
        if (!m_printText.isSharedWith(m_printValue) && m_printText != m_printValue) {
            // Reached when the characters really differ: a handler that assigns an equal text
            // keeps the number. Placeholders are looked for in rewritten texts alone, so a caption
            // or field value that happens to contain one prints as it stands.
            isNumber = false;
            m_printLateBound = TQRDocument::HasLatePlaceholder(m_printText);
        }
    }
    m_printIsNumber = isNumber;
    m_printNumber = number;
}

// The height the text needs at the stored width, but at least the control's own height: with
// height 17, a needed 33.2 gives 34 and a needed 12 gives 17.
int TQRCustomLabel::StretchedHeight(TQRPreparation &preparation) const
{
    if (!m_autoStretch)
        return Height();
    const double needed =
        preparation.TextHeight(FontIndex(preparation), m_printText, ControlGeometry::Width(this), m_wordWrap);
    return std::max(Height(), int(std::ceil(needed)));
}

// The left edge, in band pixels, of a text of the given width. With AlignToBand the box is
// ignored: in a band 700 wide, a text 41 wide starts at 659 (right), 329.5 (centre) or 0 (left).
// Otherwise the box is the anchor, with the sums of UpdateBounds() but keeping half pixels.
double TQRCustomLabel::AlignedLeft(const QRect &box, double width, int bandWidth) const
{
    if (m_alignToBand) {
        switch (m_alignment) {
        case taRightJustify:
            return bandWidth - width;
        case taCenter:
            return (bandWidth - width) / 2;
        case taLeftJustify:
            break;
        }
        return 0;
    }
    // The stored geometry anchors the text even while an AutoSize width is
    // out of date: the edge (or centre) it keeps is the same.
    const double left = box.left();
    const double boxWidth = box.width();
    switch (m_alignment) {
    case taRightJustify:
        return left + boxWidth - width;
    case taCenter:
        return left + (boxWidth - width) / 2;
    case taLeftJustify:
        break;
    }
    return left;
}

// The cache is keyed by font alone. EmitItems() resets m_measuredFont when the text has changed;
// without that the width of the earlier text would be returned.
double TQRCustomLabel::PrintedWidth(TQRPreparation &preparation, quint16 font)
{
    // Captions that stay print on every page: measured once.
    if (m_measuredFont != font) {
        // A late-bound text measures with the values known so far.
        m_measuredWidth = preparation.TextWidth(font, m_printLateBound ? preparation.Document().ResolveLate(m_printText)
                                                                       : m_printText);
        m_measuredFont = font;
    }
    return m_measuredWidth;
}

const QString &TQRCustomLabel::NumberMask() const
{
    // Static because the method returns a reference, which must outlive the call.
    static const QString none;
    return none;
}

// The document's index for the current mask, interned again when the mask changes. The test for a
// negative index is needed: after BeginPrint() an empty mask equals the cleared m_internedMask,
// and -1 would go out as 255.
quint8 TQRCustomLabel::NumberFormatIndex(TQRPreparation &preparation)
{
    const QString &mask = NumberMask();
    if (m_internedMaskIndex < 0 || (!mask.isSharedWith(m_internedMask) && mask != m_internedMask)) {
        m_internedMaskIndex = preparation.Document().InternNumberFormat(mask);
        m_internedMask = mask;
    }
    return quint8(m_internedMaskIndex);
}

// Compares the number alone; EmitItems() has already dropped the content if the text differs. The
// bits are compared so that a NaN matches itself and 0.0 stays distinct from -0.0. Texts that are
// no number are interned with 0.
const TQRItemText *TQRCustomLabel::PrintedContent(TQRPreparation &preparation)
{
    const double number = m_printIsNumber ? m_printNumber : 0;
    if (!m_internedContent || std::bit_cast<quint64>(m_internedNumber) != std::bit_cast<quint64>(number)) {
        m_internedContent = preparation.Document().InternText(m_printText, number);
        m_internedNumber = number;
    }
    return m_internedContent;
}

void TQRCustomLabel::EmitItems(TQRPreparation &preparation, const QPointF &origin, int bandWidth)
{
    const quint16 font = FontIndex(preparation);
    // A white or clNone background counts as no fill, so an empty label without a frame adds
    // nothing to the page, while an empty one with a frame or a coloured fill still emits its box.
    const bool frameOrFill = Frame()->AnySide() || (!Transparent() && Color() != clWhite && Color() != clNone);
    if (m_printText.isEmpty() && !frameOrFill)
        return;
    // What was worked out for the text printed before holds while the
    // content shares the text's data.
    if (m_internedContent
        && (!OwnsItsData(m_printText) || m_internedContent->Text.constData() != m_printText.constData()
            || m_internedContent->Text.size() != m_printText.size())) {
        m_internedContent = nullptr;
        m_measuredFont = -1;
    }
    const QRect box = StoredGeometry(this);
    // An AutoSize control takes the width of the text being printed, as its stored width may be
    // out of date during a pass; the stored box then serves as the anchor in AlignedLeft().
    double width = box.width();
    if (m_autoSize && !m_wordWrap)
        width = std::ceil(PrintedWidth(preparation, font));
    const double height = m_autoStretch ? StretchedHeight(preparation) : box.height();
    TQRPageItem item =
        MakeItem(preparation, origin, QRectF(AlignedLeft(box, width, bandWidth), box.top(), width, height));
    item.Kind = TQRItemKind::Text;
    // Records where the control itself stands, which differs from the item's left when a
    // right-justified or centred text is narrower or wider than its box.
    if (!m_alignToBand)
        item.ControlLeft = float(origin.x() + QRUnits::PixelsToPoints(box.left()));
    item.Alignment = ItemAlignment(m_alignment);
    item.Font = font;
    item.Color = preparation.Rgb(Font()->Color());
    // Wrapped text in a box of fixed height may need more lines than fit, so it is clipped. A
    // stretched box has been given the height its text needs.
    if (m_wordWrap) {
        item.Flags |= ifWordWrap;
        if (!m_autoStretch)
            item.Flags |= ifClip;
    }
    if (m_printIsNumber) {
        item.Flags |= ifNumber;
        item.NumberFormat = NumberFormatIndex(preparation);
    }
    item.Content = PrintedContent(preparation);
    preparation.AddItem(std::move(item), m_printLateBound);
}

// ---- TQRLabel

TQRLabel::TQRLabel(TComponent *owner, QWidget *parent) : TQRCustomLabel(owner, parent) {}

TQRLabel::~TQRLabel() = default;

void TQRLabel::SetCaption(const QString &caption)
{
    // Cleared before the early return: setting the same caption as plain text must still end the
    // printing as a number.
    m_hasNumber = false;
    // Event code sets captions for every record: most differ in length.
    if (m_caption.size() == caption.size()
        && (m_caption.isSharedWith(caption) || caption.isEmpty() || m_caption == caption))
        return;
    m_caption = caption;
    ContentChanged();
}

void TQRLabel::SetNumberCaption(const QString &caption, double value, const QString &mask)
{
    // SetCaption() clears m_hasNumber, so it has to run before the number is set.
    SetCaption(caption);
    m_hasNumber = true;
    m_number = value;
    if (!m_numberMask.isSharedWith(mask))
        m_numberMask = mask;
}

void TQRLabel::PrintValue(TQRPreparation &, QString &text, bool &isNumber, double &number)
{
    if (m_hasNumber) {
        isNumber = true;
        number = m_number;
    }
    // The text is handed over by sharing and left alone when already shared, so an unchanged
    // caption keeps the data that EmitItems() recognises.
    if (!text.isSharedWith(m_caption))
        text = m_caption;
}

QString TQRLabel::DesignValue() const
{
    return m_caption;
}

// ---- TQRDBText

TQRDBText::TQRDBText(TComponent *owner, QWidget *parent) : TQRCustomLabel(owner, parent) {}

TQRDBText::~TQRDBText() = default;

TDataSet *TQRDBText::DataSet() const
{
    return qobject_cast<TDataSet *>(m_dataSet.data());
}

void TQRDBText::SetDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
}

void TQRDBText::SetDataField(const QString &field)
{
    if (m_dataField == field)
        return;
    m_dataField = field;
    ContentChanged();
}

void TQRDBText::BeginPrint(TQRPreparation &preparation)
{
    TQRCustomLabel::BeginPrint(preparation);
    TDataSet *ds = DataSet() ? DataSet() : preparation.DataSet();
    // The field is looked up once per pass rather than per record. The control's own data set goes
    // before the report's; with an inactive data set or no field name, m_field stays null and the
    // control prints an empty text.
    m_field = ds && ds->Active() && !m_dataField.isEmpty() ? ds->FindField(m_dataField) : nullptr;
}

void TQRDBText::EndPrint()
{
    // The plain pointer is valid for the pass at most, as the data set may drop its fields
    // afterwards.
    m_field = nullptr;
    TQRCustomLabel::EndPrint();
}

void TQRDBText::PrintValue(TQRPreparation &, QString &text, bool &isNumber, double &number)
{
    // A null value prints as empty text and leaves isNumber false, so it does not turn into a 0.
    if (!m_field || m_field->IsNull()) {
        text = QString();
        return;
    }
    const TFieldType type = m_field->DataType();
    if (DataTypes::IsNumericType(type)) {
        // The item carries the unrounded value next to the formatted text, whether a mask or the
        // field's own display format produced that text.
        number = m_field->AsFloat();
        isNumber = true;
        text = m_mask.isEmpty() ? m_field->DisplayText() : DisplayFormat::FormatFloat(m_mask, number);
    } else if (DataTypes::IsDateTimeType(type) && !m_mask.isEmpty()) {
        text = DisplayFormat::FormatDateTime(m_mask, m_field->AsDateTime());
    } else {
        text = m_field->DisplayText();
    }
}

QString TQRDBText::DesignValue() const
{
    return m_dataField.isEmpty() ? Name() : m_dataField;
}

// ---- TQRExpr

TQRExpr::TQRExpr(TComponent *owner, QWidget *parent) : TQRCustomLabel(owner, parent) {}

TQRExpr::~TQRExpr() = default;

void TQRExpr::SetExpression(const QString &expression)
{
    if (m_expression == expression)
        return;
    m_expression = expression;
    ContentChanged();
}

void TQRExpr::BeginPrint(TQRPreparation &preparation)
{
    TQRCustomLabel::BeginPrint(preparation);
    // Compiled anew for this preparation, which supplies the names. An error is thrown on with the
    // control's name in front, so the user can tell which expression is at fault.
    try {
        m_compiled.Compile(m_expression, &preparation);
    } catch (const EQRError &e) {
        throw EQRError(Name() + u".Expression: "_s + e.Message());
    }
    // Asked after Compile(), as the answer depends on the compiled expression. The preparation
    // gets the address of the same object that PrintValue() evaluates.
    if (m_compiled.HasAggregates())
        preparation.RegisterAggregate(&m_compiled, m_master);
}

void TQRExpr::AfterBandPrint(TQRPreparation &)
{
    // Runs once the band has printed, so the total is already on the page when the count starts
    // over for the next group.
    if (m_resetAfterPrint)
        m_compiled.ResetAggregates();
}

void TQRExpr::PrintValue(TQRPreparation &, QString &text, bool &isNumber, double &number)
{
    TQRExprValue value = m_compiled.Evaluate();
    // Numbers and dates go through the mask even when it is empty, unlike in TQRDBText, where an
    // empty mask selects the field's display text.
    switch (value.Kind()) {
    case TQRExprValue::Number:
        number = value.ToNumber();
        isNumber = true;
        text = DisplayFormat::FormatFloat(m_mask, number);
        break;
    case TQRExprValue::DateTime:
        text = DisplayFormat::FormatDateTime(m_mask, value.ToDateTime());
        break;
    default:
        text = std::move(value).ToText();
        break;
    }
}

QString TQRExpr::DesignValue() const
{
    return m_expression;
}

// ---- TQRSysData

TQRSysData::TQRSysData(TComponent *owner, QWidget *parent) : TQRCustomLabel(owner, parent) {}

TQRSysData::~TQRSysData() = default;

void TQRSysData::SetData(TQRSysDataType data)
{
    if (m_data == data)
        return;
    m_data = data;
    ContentChanged();
}

void TQRSysData::SetText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    ContentChanged();
}

void TQRSysData::PrintValue(TQRPreparation &preparation, QString &text, bool &isNumber, double &number)
{
    text = SystemText(preparation, isNumber, number);
}

QString TQRSysData::SystemText(TQRPreparation &preparation, bool &isNumber, double &number) const
{
    // A number behind a prefix is text: page 3 with an empty Text prints "3" as a number, but with
    // Text "Page " it prints "Page 3" without the number flag.
    auto numeric = [this, &isNumber, &number](int value) -> QString {
        number = value;
        isNumber = m_text.isEmpty();
        return m_text + QString::number(value);
    };
    // Times come from the start of the preparation, so all pages of a report show the same moment.
    // In these masks "nn" is minutes and "mm" the month.
    switch (m_data) {
    case qrsTime:
        return m_text + DisplayFormat::FormatDateTime(u"hh:nn:ss"_s, preparation.StartTime());
    case qrsDate:
        return m_text + DisplayFormat::FormatDateTime(u"yyyy/mm/dd"_s, preparation.StartTime());
    case qrsDateTime:
        return m_text + DisplayFormat::FormatDateTime(u"yyyy/mm/dd hh:nn:ss"_s, preparation.StartTime());
    case qrsPageNumber:
        return numeric(preparation.PageNumber());
    case qrsReportTitle:
        return m_text + preparation.Report()->ReportTitle();
    case qrsDetailCount:
        return numeric(preparation.RecordCount());
    case qrsDetailNo:
        return numeric(preparation.DetailNumber());
    }
    return m_text;
}

QString TQRSysData::DesignValue() const
{
    const QMetaEnum types = QMetaEnum::fromType<TQRSysDataType>();
    // Shows the enumerator's name in place of a value: Text "Page " with qrsPageNumber gives "Page
    // (qrsPageNumber)".
    return m_text + u'(' + QString::fromLatin1(types.valueToKey(m_data)) + u')';
}

// ---- TQRMemo

TQRMemo::TQRMemo(TComponent *owner, QWidget *parent) : TQRCustomLabel(owner, parent), m_lines(new TQRStrings(this))
{
    // Without AutoSize and with word wrap, a change of the lines repaints the memo but leaves its
    // width alone.
    SetAutoSize(false);
    SetWordWrap(true);
    resize(185, 41);
    // Covers edits made directly to the Lines object as well as those through SetLines().
    connect(m_lines, &TPersistent::Changed, this, &TQRMemo::ContentChanged);
}

TQRMemo::~TQRMemo() = default;

void TQRMemo::SetLines(TQRStrings *lines)
{
    // Copies the lines into the memo's own object, so the caller keeps its list and the Changed
    // connection stays valid. Null is ignored.
    if (lines)
        m_lines->Assign(lines);
}

void TQRMemo::PrintValue(TQRPreparation &, QString &text, bool &, double &)
{
    text = m_lines->Text();
}

QString TQRMemo::DesignValue() const
{
    return m_lines->Count() ? m_lines->Text() : Name();
}

// ---- TQRShape

TQRShape::TQRShape(TComponent *owner, QWidget *parent)
    : TQRPrintable(owner, parent), m_pen(new TQRPen(this)), m_brush(new TQRBrush(this))
{
    resize(65, 65);
    connect(m_pen, &TPersistent::Changed, this, qOverload<>(&QWidget::update));
    connect(m_brush, &TPersistent::Changed, this, qOverload<>(&QWidget::update));
}

TQRShape::~TQRShape() = default;

void TQRShape::SetShape(TQRShapeType shape)
{
    if (m_shape == shape)
        return;
    m_shape = shape;
    update();
}

void TQRShape::SetPen(TQRPen *pen)
{
    // Copied, not adopted: m_pen remains the object whose Changed signal the constructor
    // connected. SetBrush() works the same way.
    if (pen)
        m_pen->Assign(pen);
}

void TQRShape::SetBrush(TQRBrush *brush)
{
    if (brush)
        m_brush->Assign(brush);
}

// Adds the shape to the page in points, relative to the band's origin. Rectangles and circles
// become one item, lines one item per stroke; the band's width plays no part.
void TQRShape::EmitItems(TQRPreparation &preparation, const QPointF &origin, int)
{
    const quint16 pen = preparation.PenIndex(m_pen->Color(), m_pen->Width(), m_pen->Style());
    const QRectF r(Left(), Top(), Width(), Height());
    // Lines lie inside the rectangle: half the pen's width in from its edges.
    const double half = m_pen->Width() / 2.0;
    // A line item runs from its left and top by its width and height, so a horizontal line has
    // height 0 and a vertical one width 0. Without a pen there is nothing to draw and no item is
    // added.
    auto line = [&](double x1, double y1, double x2, double y2) {
        if (pen == TQRPageItem::NoPen)
            return;
        TQRPageItem item;
        item.Kind = TQRItemKind::Line;
        item.Pen = pen;
        item.Left = float(origin.x() + QRUnits::PixelsToPoints(x1));
        item.Top = float(origin.y() + QRUnits::PixelsToPoints(y1));
        item.Width = float(QRUnits::PixelsToPoints(x2 - x1));
        item.Height = float(QRUnits::PixelsToPoints(y2 - y1));
        preparation.AddItem(std::move(item));
    };
    switch (m_shape) {
    case qrsRectangle:
    case qrsCircle: {
        TQRPageItem item;
        item.Kind = m_shape == qrsCircle ? TQRItemKind::Ellipse : TQRItemKind::Rectangle;
        item.Pen = pen;
        // A clear brush leaves the background unset, so what lies beneath shows through.
        if (m_brush->Style() != TQRBrush::bsClear)
            item.Background = preparation.Rgb(m_brush->Color());
        item.Left = float(origin.x() + QRUnits::PixelsToPoints(r.left()));
        item.Top = float(origin.y() + QRUnits::PixelsToPoints(r.top()));
        item.Width = float(QRUnits::PixelsToPoints(r.width()));
        item.Height = float(QRUnits::PixelsToPoints(r.height()));
        // Neither outline nor fill would leave an invisible item in the document.
        if (item.Pen != TQRPageItem::NoPen || item.HasFill())
            preparation.AddItem(std::move(item));
        break;
    }
    case qrsHorLine: {
        const double y = r.top() + r.height() / 2;
        line(r.left(), y, r.right() + 1, y);
        break;
    }
    case qrsVertLine: {
        const double x = r.left() + r.width() / 2;
        line(x, r.top(), x, r.bottom() + 1);
        break;
    }
    // Example: top 20, height 65 and a pen 2 wide put the lines at 21 and 84, so the strokes cover
    // 20 to 22 and 83 to 85, inside the box.
    case qrsTopAndBottom:
        line(r.left(), r.top() + half, r.left() + r.width(), r.top() + half);
        line(r.left(), r.top() + r.height() - half, r.left() + r.width(), r.top() + r.height() - half);
        break;
    case qrsRightAndLeft:
        line(r.left() + half, r.top(), r.left() + half, r.top() + r.height());
        line(r.left() + r.width() - half, r.top(), r.left() + r.width() - half, r.top() + r.height());
        break;
    }
}

void TQRShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen(Colors::ToQColor(m_pen->Color()), std::max(1, m_pen->Width()), TQRFrame::ToQtPenStyle(m_pen->Style()));
    painter.setPen(pen);
    // Qt draws a one-pixel outline at the right and bottom coordinates themselves, one pixel past
    // the rectangle's width; without the reduction those two sides would fall outside the widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    switch (m_shape) {
    case qrsRectangle:
        // A default QBrush paints nothing, which leaves the inside of a clear shape untouched.
        painter.setBrush(m_brush->Style() == TQRBrush::bsClear ? QBrush() : QBrush(Colors::ToQColor(m_brush->Color())));
        painter.drawRect(r);
        break;
    case qrsCircle:
        painter.setBrush(m_brush->Style() == TQRBrush::bsClear ? QBrush() : QBrush(Colors::ToQColor(m_brush->Color())));
        painter.drawEllipse(r);
        break;
    case qrsHorLine:
        painter.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
        break;
    case qrsVertLine:
        painter.drawLine(r.center().x(), r.top(), r.center().x(), r.bottom());
        break;
    case qrsTopAndBottom:
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        break;
    case qrsRightAndLeft:
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.drawLine(r.topRight(), r.bottomRight());
        break;
    }
}

// ---- TQRImage

TQRImage::TQRImage(TComponent *owner, QWidget *parent) : TQRPrintable(owner, parent), m_picture(new TPicture(this))
{
    resize(105, 105);
    connect(m_picture, &TPersistent::Changed, this, qOverload<>(&QWidget::update));
}

TQRImage::~TQRImage() = default;

void TQRImage::SetPicture(TPicture *picture)
{
    if (picture)
        m_picture->Assign(picture);
}

void TQRImage::SetStretch(bool value)
{
    m_stretch = value;
    update();
}

void TQRImage::SetCenter(bool value)
{
    m_center = value;
    update();
}

// The picture's place within the control, in pixels. Stretch goes before Center and fills the
// control without keeping the proportions. A centred picture larger than the control gets a
// negative offset: 205 wide in a control of 105 starts at -50.
QRectF TQRImage::PictureRect() const
{
    if (m_stretch)
        return QRectF(0, 0, Width(), Height());
    const QSizeF size(m_picture->Width(), m_picture->Height());
    if (m_center)
        return QRectF((Width() - size.width()) / 2, (Height() - size.height()) / 2, size.width(), size.height());
    return QRectF(QPointF(0, 0), size);
}

void TQRImage::EmitItems(TQRPreparation &preparation, const QPointF &origin, int)
{
    // An empty picture adds no item at all, so the control leaves no trace on the page.
    if (m_picture->IsEmpty())
        return;
    const QRectF r = PictureRect().translated(Left(), Top());
    TQRPageItem item = MakeItem(preparation, origin, r);
    item.Kind = TQRItemKind::Picture;
    item.Background = 0;
    // The picture data goes into the document, and the item holds what InternPicture() returns for
    // it.
    item.Picture = preparation.Document().InternPicture(*m_picture);
    preparation.AddItem(std::move(item));
}

void TQRImage::paintEvent(QPaintEvent *event)
{
    // Without a picture the base class paints the control, so it stays visible on screen.
    if (m_picture->IsEmpty()) {
        TQRPrintable::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawImage(PictureRect(), m_picture->Image());
}
