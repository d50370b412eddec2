/*
 * Keeps the display style of a result set's fields as a table of rows, one per field, and moves it
 * between file, field format dialog and grid. Loading decodes the file's bytes to text, parses
 * that as a client data set packet into a table, takes the table over only if the result set has
 * every field it names, and then brings the rows in step with the result set. Saving runs the
 * other way and clears the modified flag once the file is written. Rows are found by exact field
 * name and kept sorted by their sequence number, so an index is good only until the next change
 * that sorts. The result set must be assigned before a load, since without one every row counts as
 * naming an unknown field.
 */
#include "report/RPDataViewFmt.h"

#include "report/RPDataViewFmtF.h"

#include "base/urClientDataSet.h"

#include "platform/core/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/os/Big5.h"
#include "platform/os/Files.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A minimum: ToPacket widens the column when a field name is longer, so a name of 27 characters
// gives a width of 27.
constexpr int FieldNameWidth = 20;
constexpr int MaxDefaultLength = 40;

// These values index the packet's columns by position, so their order must match both
// StyleColumnNames and the order in which ToPacket defines its fields.
enum TStyleColumn : int { scSeq, scFieldName, scCaption, scLength, scAlign, scBGColor, scVisible, scNegStyle };

const QStringList &StyleColumnNames()
{
    static const QStringList names = {u"Seq"_s,   u"FieldName"_s, u"Caption"_s, u"Length"_s,
                                      u"Align"_s, u"BGColor"_s,   u"Visible"_s, u"NegStyle"_s};
    return names;
}

// The member pointer lets one loop measure either field names or captions; an empty table gives 0,
// which leaves the caller's minimum width in force.
qsizetype LongestText(const QList<TFieldStyle> &rows, QString TFieldStyle::*member)
{
    qsizetype longest = 0;
    for (const TFieldStyle &row : rows)
        longest = std::max(longest, (row.*member).size());
    return longest;
}

// A style file as text: the UTF-8 form declares itself, any other is Big5.
QString PacketText(const QByteArray &bytes)
{
    // Only the text before the first "?>" is searched, so an encoding mentioned later in the data
    // cannot decide the decoding. Without a declaration the search text is empty and the bytes are
    // read as Big5.
    const qsizetype end = bytes.indexOf("?>");
    const QByteArray declaration = end < 0 ? QByteArray() : bytes.left(end).toLower();
    if (declaration.contains("encoding=\"utf-8\"") || declaration.contains("encoding='utf-8'"))
        return QString::fromUtf8(bytes);
    return Big5::decode(bytes);
}

} // namespace

// ---- one field's style

TFieldStyle TFieldStyle::Defaults(const TField &Field, int Seq)
{
    TFieldStyle style;
    style.Seq = Seq;
    style.FieldName = Field.FieldName();
    style.Caption = Field.FieldName();
    switch (Field.DataType()) {
    case ftSmallint:
        style.Length = 6;
        break;
    case ftInteger:
    case ftAutoInc:
        style.Length = 10;
        break;
    case ftWord:
        style.Length = 5;
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        style.Length = 12;
        break;
    case ftDate:
        style.Length = 10;
        break;
    case ftTime:
        style.Length = 8;
        break;
    case ftDateTime:
    case ftTimeStamp:
        style.Length = 20;
        break;
    // Size 0 gives 10, size 8 gives 8 and size 4000 gives 40.
    default:
        // A type without a size of its own (a 64-bit integer) still gets a
        // column one can see, and a text the host declares 4000 characters
        // wide (it knows no better) one that fits on the screen.
        style.Length = Field.Size() > 0 ? std::min(Field.Size(), MaxDefaultLength) : 10;
        break;
    }
    // Alignment is chosen apart from width because the groups differ: ftLargeint takes the default
    // width above, yet aligns right like the other numbers.
    switch (Field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftAutoInc:
    case ftLargeint:
        style.Align = alRight;
        break;
    default:
        style.Align = alLeft;
        break;
    }
    return style;
}

// Works on the formatted text, so separators and decimals survive: "-1,234.50" becomes
// "(1,234.50)" or "1,234.50". An unknown style leaves the minus sign in place. Colour is decided
// separately by NegativeInRed.
QString TFieldStyle::NegativeText(const QString &Text, int NegStyle)
{
    if (!Text.startsWith(u'-'))
        return Text;
    switch (NegStyle) {
    case nsParenthesesBlack:
    case nsParenthesesRed:
        return u'(' + Text.mid(1) + u')';
    case nsNoSignRed:
        return Text.mid(1);
    default:
        return Text;
    }
}

bool TFieldStyle::NegativeInRed(int NegStyle)
{
    return NegStyle == nsMinusRed || NegStyle == nsParenthesesRed || NegStyle == nsNoSignRed;
}

// ---- the style table

int TDataViewStyleTable::IndexOf(QStringView FieldName) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).FieldName == FieldName)
            return i;
    }
    return -1;
}

void TDataViewStyleTable::Append(const TFieldStyle &Row)
{
    m_rows.append(Row);
    SortBySeq();
}

// The index must be valid, and the row may stand elsewhere afterwards because of the sort, so
// callers look it up again by name.
void TDataViewStyleTable::Replace(int index, const TFieldStyle &Row)
{
    m_rows[index] = Row;
    SortBySeq();
}

// Stability matters while numbers are being reassigned: two rows may briefly share a number, and
// they then keep their relative order.
void TDataViewStyleTable::SortBySeq()
{
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const TFieldStyle &a, const TFieldStyle &b) { return a.Seq < b.Seq; });
}

void TDataViewStyleTable::Renumber()
{
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i].Seq = i + 1;
}

// From and To are compared with Seq values, not list indexes. With rows A1, B2, C3, exchanging 1
// and 3 gives C1, B2, A3. If the numbers have a gap, as in 1, 2, 4, exchanging 2 and 3 finds no
// row for 3 and changes nothing.
bool TDataViewStyleTable::Exchange(int From, int To)
{
    const int count = Count();
    if (From < 1 || From > count || To < 1 || To > count || From == To)
        return false;
    int from = -1;
    int to = -1;
    for (int i = 0; i < count; ++i) {
        if (m_rows.at(i).Seq == From && from < 0)
            from = i;
        else if (m_rows.at(i).Seq == To && to < 0)
            to = i;
    }
    if (from < 0 || to < 0)
        return false;
    m_rows[from].Seq = To;
    m_rows[to].Seq = From;
    SortBySeq();
    return true;
}

// Builds a temporary data set with one record per row and returns its XML. Text columns grow to
// the longest value present, so long names and captions fit the declared width.
QString TDataViewStyleTable::ToPacket() const
{
    TurClientDataSet styles(nullptr);
    TFieldDefs &defs = styles.FieldDefs();
    defs.Add(u"Seq"_s, ftInteger);
    defs.Add(u"FieldName"_s, ftString,
             int(std::max<qsizetype>(FieldNameWidth, LongestText(m_rows, &TFieldStyle::FieldName))));
    defs.Add(u"Caption"_s, ftString,
             int(std::max<qsizetype>(TFieldStyle::MaxCaption, LongestText(m_rows, &TFieldStyle::Caption))));
    defs.Add(u"Length"_s, ftInteger);
    defs.Add(u"Align"_s, ftInteger);
    defs.Add(u"BGColor"_s, ftInteger);
    defs.Add(u"Visible"_s, ftString, 1);
    defs.Add(u"NegStyle"_s, ftInteger);
    styles.CreateDataSet();
    for (const TFieldStyle &row : m_rows) {
        styles.Append();
        styles.Fields(scSeq)->SetAsInteger(row.Seq);
        styles.Fields(scFieldName)->SetAsString(row.FieldName);
        styles.Fields(scCaption)->SetAsString(row.Caption);
        styles.Fields(scLength)->SetAsInteger(row.Length);
        styles.Fields(scAlign)->SetAsInteger(row.Align);
        styles.Fields(scBGColor)->SetAsInteger(row.BGColor);
        styles.Fields(scVisible)->SetAsString(row.Visible ? u"Y"_s : u"N"_s);
        styles.Fields(scNegStyle)->SetAsInteger(row.NegStyle);
        styles.Post();
    }
    // The file holds the rows, not how they came about.
    styles.MergeChangeLog();
    return styles.XMLData();
}

std::optional<TDataViewStyleTable> TDataViewStyleTable::FromPacket(QStringView Packet, QString *Error)
{
    // Sets the reason if the caller wants one and yields the empty result, so each failure below
    // is a single return.
    const auto fail = [Error](const QString &why) {
        if (Error)
            *Error = why;
        return std::nullopt;
    };
    TurClientDataSet styles(nullptr);
    try {
        styles.SetXMLData(Packet.toString());
    } catch (const Exception &e) {
        return fail(e.Message());
    }
    if (!styles.Active())
        return fail(u"the file holds no data packet"_s);
    // All columns are resolved by name before any row is read, so the file may hold them in
    // another order and a missing one is reported even when there are no rows.
    std::array<TField *, 8> columns{};
    for (int i = 0; i < StyleColumnNames().size(); ++i) {
        columns[size_t(i)] = styles.FindField(StyleColumnNames().at(i));
        if (!columns[size_t(i)])
            return fail(u"the column %1 is missing"_s.arg(StyleColumnNames().at(i)));
    }
    TDataViewStyleTable table;
    int row = 0;
    for (styles.First(); !styles.Eof(); styles.Next()) {
        ++row;
        TFieldStyle style;
        // The two arrays run in parallel: entry i of the first is the member that receives the
        // column at entry i of the second. Text that does not convert, including an empty value,
        // rejects the whole file.
        std::array<int *, 5> numbers = {&style.Seq, &style.Length, &style.Align, &style.BGColor, &style.NegStyle};
        const std::array<int, 5> numberColumns = {scSeq, scLength, scAlign, scBGColor, scNegStyle};
        for (size_t i = 0; i < numbers.size(); ++i) {
            bool ok = false;
            *numbers[i] = columns[size_t(numberColumns[i])]->AsString().toInt(&ok);
            if (!ok)
                return fail(u"row %1: %2 is no number"_s.arg(row).arg(StyleColumnNames().at(numberColumns[i])));
        }
        // Values no dialog gives fall back to what the grid can show.
        style.Length = std::clamp(style.Length, 1, TFieldStyle::MaxLength);
        if (style.Align < TFieldStyle::alLeft || style.Align > TFieldStyle::alCenter)
            style.Align = TFieldStyle::alLeft;
        if (style.NegStyle < TFieldStyle::nsMinusBlack || style.NegStyle > TFieldStyle::nsNoSignRed)
            style.NegStyle = TFieldStyle::nsMinusBlack;
        style.FieldName = columns[scFieldName]->AsString();
        if (style.FieldName.isEmpty())
            return fail(u"row %1 names no field"_s.arg(row));
        if (table.IndexOf(style.FieldName) >= 0)
            return fail(u"the field %1 has two rows"_s.arg(style.FieldName));
        style.Caption = columns[scCaption]->AsString();
        // Anything other than exactly "Y" hides the field.
        style.Visible = columns[scVisible]->AsString() == u"Y";
        table.m_rows.append(style);
    }
    // Rows were appended directly in file order, so one sort here is enough; rows with equal
    // numbers stay in file order.
    table.SortBySeq();
    return table;
}

// ---- the style

TDataViewFmt::TDataViewFmt(TComponent *owner) : TComponentObject(owner) {}

TDataViewFmt::~TDataViewFmt() = default;

void TDataViewFmt::SetDataSet(TDataSet *DataSet)
{
    // Held through a QPointer, which turns null when the data set is destroyed; the methods that
    // use it test for that.
    FDataSet = DataSet;
}

bool TDataViewFmt::HasField(QStringView FieldName) const
{
    // Rows are keyed by the exact name, as GetFieldStyle finds them.
    const TField *field = FDataSet ? FDataSet->FindField(FieldName) : nullptr;
    return field && field->FieldName() == FieldName;
}

// Marks the style modified even when the new table equals the old one, which is why EditStyles
// compares first.
void TDataViewFmt::SetStyles(const TDataViewStyleTable &Styles)
{
    FStyles = Styles;
    FStyles.SortBySeq();
    FModified = true;
}

void TDataViewFmt::Post(int index, const TFieldStyle &Row)
{
    FStyles.Replace(index, Row);
    FModified = true;
}

void TDataViewFmt::NewStyle()
{
    FStyles.Clear();
}

TDataViewFmt::TLoadResult TDataViewFmt::Load(const QString &FileName, QString *Error)
{
    TLoadResult result = lrLoaded;
    // The table is emptied first, so each failure path leaves it empty and SyncWithData below
    // fills it with defaults.
    NewStyle();
    const QString path = Files::toPlatformPath(FileName);
    if (Files::fileExists(path)) {
        QFile file(path);
        QString error;
        std::optional<TDataViewStyleTable> table;
        if (!file.open(QIODevice::ReadOnly))
            error = file.errorString();
        else
            table = TDataViewStyleTable::FromPacket(PacketText(file.readAll()), &error);
        if (!table) {
            result = lrUnreadable;
            if (Error)
                *Error = error;
        } else {
            // All unknown names are collected before deciding, so the error lists every one of
            // them, and a single one is enough to reject the file's table.
            QStringList unknown;
            for (const TFieldStyle &row : table->Rows()) {
                if (!HasField(row.FieldName))
                    unknown.append(row.FieldName);
            }
            if (unknown.isEmpty()) {
                FStyles = *table;
            } else {
                result = lrUnknownFields;
                if (Error)
                    *Error = unknown.join(u", "_s);
            }
        }
    }
    SyncWithData();
    // Must follow SyncWithData, which sets the flag whenever it adds default rows.
    FModified = false;
    return result;
}

bool TDataViewFmt::Save(const QString &FileName, QString *Error)
{
    if (!Files::writeAtomic(Files::toPlatformPath(FileName), FStyles.ToPacket().toUtf8(), Error))
        return false;
    FModified = false;
    return true;
}

void TDataViewFmt::SyncWithData()
{
    bool deleted = false;
    // Runs from the end because removing a row shifts the ones after it.
    for (int i = FStyles.Count() - 1; i >= 0; --i) {
        if (!HasField(FStyles.At(i).FieldName)) {
            FStyles.RemoveAt(i);
            deleted = true;
        }
    }
    if (deleted) {
        FStyles.Renumber();
        FModified = true;
    }
    if (!FDataSet)
        return;
    // After a removal the rows are numbered 1 to Count, so new fields follow on: with A1, B2, C3
    // and B gone, C becomes 2 and the first new field gets 3.
    int next = FStyles.Count() + 1;
    for (const TField *field : FDataSet->FieldList()) {
        if (FStyles.IndexOf(field->FieldName()) >= 0)
            continue;
        FStyles.Append(TFieldStyle::Defaults(*field, next++));
        FModified = true;
    }
}

const TFieldStyle *TDataViewFmt::GetFieldStyle(QStringView FieldName)
{
    const int index = FStyles.IndexOf(FieldName);
    if (index < 0)
        return nullptr;
    // Returns a copy held in a member, so the pointer outlives sorting of the table, but the next
    // successful call overwrites what it points to.
    FFieldStyle = FStyles.At(index);
    return &FFieldStyle;
}

void TDataViewFmt::SeqFromFieldOrder()
{
    if (!FDataSet)
        return;
    QStringList names;
    for (const TField *field : FDataSet->FieldList())
        names.append(field->FieldName());
    SeqFromOrder(names);
}

void TDataViewFmt::SeqFromOrder(const QStringList &FieldNames)
{
    // Works on a copy so that the comparison at the end can tell whether anything changed; an
    // order equal to the present one leaves the style unmodified.
    TDataViewStyleTable styles = FStyles;
    for (int position = 0; position < FieldNames.size(); ++position) {
        // Looked up anew for each name because Replace sorts. For A1, B2, C3 and the list C, A, B
        // the steps give A1 C1 B2, then C1 A2 B2, then C1 A2 B3. A name without a row is skipped
        // but still uses up its position.
        const int index = styles.IndexOf(FieldNames.at(position));
        if (index < 0)
            continue;
        TFieldStyle row = styles.At(index);
        row.Seq = position + 1;
        styles.Replace(index, row);
    }
    if (!(styles == FStyles)) {
        FStyles = styles;
        FModified = true;
    }
}

void TDataViewFmt::SetFieldLength(QStringView FieldName, int Length)
{
    const int index = FStyles.IndexOf(FieldName);
    // An unchanged width returns early so that it does not mark the style modified.
    if (index < 0 || FStyles.At(index).Length == Length)
        return;
    TFieldStyle row = FStyles.At(index);
    row.Length = Length;
    Post(index, row);
}

bool TDataViewFmt::EditStyles(QWidget *Parent)
{
    std::optional<TDataViewStyleTable> edited = RPDataViewFmtF::EditStyles(FStyles, Parent);
    if (!edited)
        return false;
    // Confirming the dialog without a change still returns true but leaves the modified flag as it
    // was.
    if (!(*edited == FStyles))
        SetStyles(*edited);
    return true;
}
