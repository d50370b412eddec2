/*
 * Writes records as an XML record set: a schema, then one element per row with the values as
 * attributes. The calls must come in order: WriteSchema once, then for each row BeginRow, the
 * value writers in ascending column order and EndRow, and at last Finish. WriteRow and WriteRows
 * go through the same row calls for whole records. Output gathers in one text buffer, either the
 * caller's string or an own one that is sent to the device as UTF-8 between rows. A failed device
 * write is remembered and reported by Finish.
 */
#include "platform/data/RecordSetWriter.h"

#include "platform/data/DataTypes.h"
#include "platform/data/RecordSetSchema.h"
#include "platform/data/RecordStore.h"
#include "platform/data/RecordView.h"

#include <QIODevice>
#include <QSet>

#include <charconv>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Counted in UTF-16 units, not bytes. The size is looked at only after the schema and after a row,
// so one large row can push the buffer well past it.
constexpr qsizetype FlushChars = 128 * 1024;

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// A colon is left out, so a column name can never look like a namespace prefix. Halves of
// surrogate pairs are not letters either, so names with such characters get an alias.
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c.isMark();
}

// A name that can stand as an attribute name of a row.
bool IsRowAttributeName(const QString &name)
{
    if (name.isEmpty() || !IsNameStart(name.front()))
        return false;
    // XML reserves names that begin with "xml" in any mix of case, so such a column gets an alias.
    if (name.startsWith(u"xml"_s, Qt::CaseInsensitive))
        return false;
    for (QChar c : name) {
        if (!IsNameChar(c))
            return false;
    }
    return true;
}

// Wraps the characters without copying them, so the text behind the view has to outlive the
// result.
QLatin1StringView Latin1(std::string_view s)
{
    return QLatin1StringView(s.data(), qsizetype(s.size()));
}

} // namespace

// The output buffer and the row state behind the public methods. Text points either at the
// caller's string or at Own, so a caller's string must outlive the writer.
struct TRecordSetWriter::TPrivate
{
    QString *Text = nullptr; // the caller's text, or Own when writing to a device
    QString Own;
    // Null when writing to a string, which turns Flush into a no-op. The device is not owned.
    QIODevice *Device = nullptr;
    // Once set it stays set, so a later successful write cannot hide an earlier failure.
    bool Failed = false;
    bool SchemaWritten = false;
    bool Finished = false;
    bool InRow = false;
    // The column last written in the current row, or -1 at its start. It keeps an attribute from
    // appearing twice in one element.
    int LastColumn = -1;
    TFieldDefs Columns;
    std::vector<QString> AttributePrefixes; // " name='"
    // Parallel to AttributePrefixes: both have one entry per column, in schema order.
    std::vector<TFieldType> Types;

    QString &Out() { return *Text; }

    // Called only where the buffer ends on complete markup, so the UTF-8 conversion never splits a
    // surrogate pair between two writes.
    void Flush(bool force)
    {
        if (!Device || (!force && Own.size() < FlushChars))
            return;
        const QByteArray utf8 = Own.toUtf8();
        // A short write counts as a failure. The buffer is cleared even then, which keeps memory
        // bounded while the caller goes on writing.
        if (Device->write(utf8) != utf8.size())
            Failed = true;
        Own.clear();
    }

    // Copies stretches of ordinary characters in one piece and breaks off only where one must
    // change. For "a<b" it appends "a" and the entity at index 1, moves `run` to 2 and appends "b"
    // after the loop.
    void AppendEscaped(QStringView value)
    {
        QString &out = Out();
        const QChar *p = value.data();
        const qsizetype n = value.size();
        qsizetype run = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = p[i].unicode();
            const char *entity = nullptr;
            bool replace = false;
            // The characters that have entities and the control characters all lie below 0x3f, the
            // highest being '>' at 0x3e. Letters pass with this one comparison and the surrogate
            // test.
            if (c < 0x3f) {
                switch (c) {
                case u'&':
                    entity = "&amp;";
                    break;
                case u'<':
                    entity = "&lt;";
                    break;
                case u'>':
                    entity = "&gt;";
                    break;
                case u'\'':
                    entity = "&apos;";
                    break;
                // An XML parser turns a raw tab or line break in an attribute into a space.
                // Character references for these three keep them intact.
                case u'\t':
                    entity = "&#x9;";
                    break;
                case u'\n':
                    entity = "&#xA;";
                    break;
                case u'\r':
                    entity = "&#xD;";
                    break;
                default:
                    // XML 1.0 does not allow the other control characters even as references, so
                    // they become the replacement character.
                    replace = c < 0x20;
                    break;
                }
            } else if (c >= 0xd800) {
                if (c == 0xfffe || c == 0xffff) {
                    replace = true;
                } else if (QChar::isHighSurrogate(c)) {
                    // A complete pair stays in the current run, and its low half is skipped so
                    // that it is not taken for a lone one.
                    if (i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
                        ++i;
                        continue;
                    }
                    replace = true;
                } else if (QChar::isLowSurrogate(c)) {
                    replace = true;
                }
            }
            if (!entity && !replace)
                continue;
            out.append(QStringView(p + run, i - run));
            if (entity)
                out.append(QLatin1StringView(entity));
            else
                out.append(QChar(QChar::ReplacementCharacter));
            // The next run starts after the character just replaced.
            run = i + 1;
        }
        out.append(QStringView(p + run, n - run));
    }

    void Attribute(const char *name, QStringView value)
    {
        QString &out = Out();
        out.append(u' ');
        out.append(QLatin1StringView(name));
        out.append(u"='");
        AppendEscaped(value);
        out.append(u'\'');
    }

    // Adds the value without escaping, so it is only for constants and digits. Names and other
    // text from the columns must go through the QStringView overload.
    void Attribute(const char *name, std::string_view value)
    {
        QString &out = Out();
        out.append(u' ');
        out.append(QLatin1StringView(name));
        out.append(u"='");
        out.append(Latin1(value));
        out.append(u'\'');
    }

    void Attribute(const char *name, int value)
    {
        // The longest int, -2147483648, takes 11 characters.
        char buffer[16];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        Attribute(name, std::string_view(buffer, size_t(r.ptr - buffer)));
    }

    // Starts the attribute of a column in the row being written.
    bool BeginValue(int column)
    {
        Q_ASSERT(InRow);
        Q_ASSERT(column > LastColumn && column < Columns.Count());
        // Repeats the assertions for builds where they are compiled out. A value out of order, for
        // an unknown column or outside a row is then dropped, and the caller must not go on to
        // EndValue.
        if (!InRow || column <= LastColumn || column >= Columns.Count())
            return false;
        LastColumn = column;
        Out().append(AttributePrefixes[size_t(column)]);
        return true;
    }

    void EndValue() { Out().append(u'\''); }

    // For digits, signs and hex text only, since nothing is escaped here.
    void AppendAscii(const char *p, qsizetype n) { Out().append(QLatin1StringView(p, n)); }
};

// The output is added to the end of `text`; what it already holds stays.
TRecordSetWriter::TRecordSetWriter(QString &text) : d(std::make_unique<TPrivate>())
{
    d->Text = &text;
}

TRecordSetWriter::TRecordSetWriter(QIODevice &device) : d(std::make_unique<TPrivate>())
{
    d->Device = &device;
    d->Text = &d->Own;
    // The extra room lets the buffer pass the flush limit by a modest row without growing.
    d->Own.reserve(FlushChars + 4096);
}

// Does not finish the document. Without a call to Finish the closing tags are missing, and text
// still buffered for a device is lost.
TRecordSetWriter::~TRecordSetWriter() = default;

void TRecordSetWriter::WriteSchema(const TFieldDefs &columns)
{
    Q_ASSERT(!d->SchemaWritten);
    d->SchemaWritten = true;
    // Kept as a copy, because the row methods need the column count long after this call.
    d->Columns = columns;
    QString &out = d->Out();
    out.append(u"<xml xmlns:s='"_s % Latin1(RecordSetSchema::SchemaNamespace) % u"'\n\txmlns:dt='"_s
               % Latin1(RecordSetSchema::DataTypeNamespace) % u"'\n\txmlns:rs='"_s
               % Latin1(RecordSetSchema::RowsetNamespace) % u"'\n\txmlns:z='"_s % Latin1(RecordSetSchema::RowNamespace)
               % u"'>\n"_s);
    out.append(u"<s:Schema id='RowsetSchema'>\n\t<s:ElementType name='row' content='eltOnly'>\n"_s);

    // Attribute names: the column name when it can be one and is unique,
    // otherwise "c" + ordinal with the name in rs:name.
    QSet<QString> used;
    std::vector<QString> names(size_t(columns.Count()));
    for (int i = 0; i < columns.Count(); ++i) {
        const QString &name = columns[i].Name;
        // The comparison is case-sensitive, as XML attribute names are, so "ID" and "id" can both
        // stand. Of two equal names the first column keeps it.
        if (IsRowAttributeName(name) && !used.contains(name)) {
            names[size_t(i)] = name;
            used.insert(name);
        }
    }
    // Aliases wait until every usable real name is taken, so that none displaces a later column.
    // With the columns "Total Sum" and "c0", the first would become "c0", finds it used and ends
    // as "c0_".
    for (int i = 0; i < columns.Count(); ++i) {
        if (!names[size_t(i)].isEmpty())
            continue;
        QString alias = u"c"_s + QString::number(i);
        while (used.contains(alias))
            alias += u'_';
        names[size_t(i)] = alias;
        used.insert(alias);
    }

    d->AttributePrefixes.clear();
    d->Types.clear();
    for (int i = 0; i < columns.Count(); ++i) {
        const TFieldDef &def = columns[i];
        const RecordSetSchema::TColumnType type = RecordSetSchema::ColumnTypeOf(def.DataType);
        out.append(u"\t\t<s:AttributeType");
        d->Attribute("name", names[size_t(i)]);
        // The real name is written only when an alias stands in for it.
        if (names[size_t(i)] != def.Name)
            d->Attribute("rs:name", def.Name);
        // Numbers start at 1 while aliases use the index from 0, so an alias "c2" belongs to
        // number 3.
        d->Attribute("rs:number", i + 1);
        if (!def.Required)
            d->Attribute("rs:nullable", std::string_view("true"));
        d->Attribute("rs:writeunknown", std::string_view("true"));
        if (!def.BaseTable.isEmpty())
            d->Attribute("rs:basetable", def.BaseTable);
        if (!def.BaseColumn.isEmpty())
            d->Attribute("rs:basecolumn", def.BaseColumn);
        if (def.KeyColumn)
            d->Attribute("rs:keycolumn", std::string_view("true"));
        if (def.DataType == ftAutoInc)
            d->Attribute("rs:autoincrement", std::string_view("true"));
        out.append(u">\n\t\t\t<s:datatype");
        d->Attribute("dt:type", type.Type);
        if (!type.DbType.empty())
            d->Attribute("rs:dbtype", type.DbType);
        // A length fixed by the type wins over the column's size: an integer gets 4, a string of
        // size 40 gets 40. When both are 0 the attribute is left out.
        const int maxLength = type.MaxLength > 0 ? type.MaxLength : def.Size;
        if (maxLength > 0)
            d->Attribute("dt:maxLength", maxLength);
        // Currency stays out of this branch and gets its fixed precision further down, with no
        // scale.
        if (DataTypes::IsDecimalType(def.DataType) && def.DataType != ftCurrency) {
            d->Attribute("rs:scale", def.Scale);
            d->Attribute("rs:precision", def.Precision > 0 ? def.Precision : type.Precision);
        } else if (def.DataType == ftTimeStamp) {
            // Three decimals match the milliseconds that WriteDateTime puts out.
            d->Attribute("rs:scale", 3);
            d->Attribute("rs:precision", type.Precision);
        } else if (type.Precision > 0) {
            d->Attribute("rs:precision", type.Precision);
        }
        if (type.FixedLength)
            d->Attribute("rs:fixedlength", std::string_view("true"));
        if (type.Long)
            d->Attribute("rs:long", std::string_view("true"));
        if (def.Required)
            d->Attribute("rs:maybenull", std::string_view("false"));
        out.append(u"/>\n\t\t</s:AttributeType>\n");

        // Built once per column so that a row value needs only an append. The 3 extra characters
        // are the space, the equals sign and the quote.
        QString prefix;
        prefix.reserve(names[size_t(i)].size() + 3);
        prefix.append(u' ');
        prefix.append(names[size_t(i)]);
        prefix.append(u"='");
        d->AttributePrefixes.push_back(prefix);
        d->Types.push_back(def.DataType);
    }
    out.append(u"\t\t<s:extends type='rs:rowbase'/>\n\t</s:ElementType>\n</s:Schema>\n<rs:data>\n");
    d->Flush(false);
}

// Leaves the start tag open, because the values follow as attributes inside it. Rows cannot nest.
void TRecordSetWriter::BeginRow()
{
    Q_ASSERT(d->SchemaWritten && !d->InRow);
    d->InRow = true;
    d->LastColumn = -1;
    d->Out().append(u"\t<z:row");
}

// Closes the element itself, so a row without values is a bare element and reads as all NULL.
void TRecordSetWriter::EndRow()
{
    Q_ASSERT(d->InRow);
    d->InRow = false;
    d->Out().append(u"/>\n");
    d->Flush(false);
}

// An empty text still writes its attribute, which keeps it apart from NULL, for which the caller
// writes nothing.
void TRecordSetWriter::WriteText(int column, QStringView value)
{
    if (!d->BeginValue(column))
        return;
    d->AppendEscaped(value);
    d->EndValue();
}

void TRecordSetWriter::WriteInteger(int column, qint64 value)
{
    if (!d->BeginValue(column))
        return;
    // A 64-bit integer needs at most 20 characters with its sign.
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    d->AppendAscii(buffer, r.ptr - buffer);
    d->EndValue();
}

void TRecordSetWriter::WriteFloat(int column, double value)
{
    if (!d->BeginValue(column))
        return;
    // Not-a-number and the infinities are written in the spelling of XML Schema, not in that of
    // to_chars.
    if (std::isnan(value)) {
        d->AppendAscii("NaN", 3);
    } else if (std::isinf(value)) {
        if (value < 0)
            d->AppendAscii("-INF", 4);
        else
            d->AppendAscii("INF", 3);
    } else {
        char buffer[32];
        // Without a format or precision, to_chars gives the shortest text that reads back as the
        // same double, so 0.1 stays "0.1".
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        d->AppendAscii(buffer, r.ptr - buffer);
    }
    d->EndValue();
}

void TRecordSetWriter::WriteDecimal(int column, const TDecimal &value)
{
    if (!d->BeginValue(column))
        return;
    char buffer[48];
    const int n = value.ToChars(buffer);
    d->AppendAscii(buffer, n);
    d->EndValue();
}

void TRecordSetWriter::WriteBoolean(int column, bool value)
{
    if (!d->BeginValue(column))
        return;
    // ParseBoolean accepts exactly these spellings among others.
    if (value)
        d->AppendAscii("True", 4);
    else
        d->AppendAscii("False", 5);
    d->EndValue();
}

// The column's type decides which parts are written: a date alone, a time alone, or both joined by
// 'T'.
void TRecordSetWriter::WriteDateTime(int column, qint64 code)
{
    if (!d->BeginValue(column))
        return;
    const TFieldType type = d->Types[size_t(column)];
    char buffer[32];
    char *p = buffer;
    // Expects a value from 0 to 99; anything larger would not give a digit.
    auto two = [&p](int v) {
        *p++ = char('0' + v / 10);
        *p++ = char('0' + v % 10);
    };
    if (type != ftTime) {
        int y = 0, m = 0, day = 0;
        DataTypes::CodeToDate(code).getDate(&y, &m, &day);
        if (y < 0)
            *p++ = '-';
        const int ay = y < 0 ? -y : y;
        *p++ = char('0' + (ay / 1000) % 10);
        *p++ = char('0' + (ay / 100) % 10);
        // Together with the two digits before it this pads the year to four places: 987 gives
        // "0987". The reading side expects that width.
        two(ay % 100);
        *p++ = '-';
        two(m);
        *p++ = '-';
        two(day);
    }
    if (type != ftDate) {
        if (type != ftTime)
            *p++ = 'T';
        const QTime t = DataTypes::CodeToTime(code);
        two(t.hour());
        *p++ = ':';
        two(t.minute());
        *p++ = ':';
        two(t.second());
        // Whole seconds carry no fraction. Otherwise there are always three digits, so 45
        // milliseconds give ".045".
        if (t.msec() != 0) {
            *p++ = '.';
            *p++ = char('0' + t.msec() / 100);
            two(t.msec() % 100);
        }
    }
    d->AppendAscii(buffer, p - buffer);
    d->EndValue();
}

void TRecordSetWriter::WriteBytes(int column, const QByteArray &value)
{
    if (!d->BeginValue(column))
        return;
    // Two hex digits per byte, and an empty array gives an empty attribute instead of NULL.
    const QByteArray hex = value.toHex();
    d->AppendAscii(hex.constData(), hex.size());
    d->EndValue();
}

// Values are matched to columns by position. Columns beyond the end of `values` stay invalid and
// so become NULL, and surplus values are ignored.
void TRecordSetWriter::WriteRow(std::span<const QVariant> values)
{
    const int count = d->Columns.Count();
    // Convert everything first, so that a bad value writes nothing.
    std::vector<QVariant> converted(static_cast<size_t>(count));
    for (int i = 0; i < count && i < int(values.size()); ++i)
        converted[size_t(i)] = DataTypes::ConvertValue(values[size_t(i)], d->Types[size_t(i)]);
    BeginRow();
    for (int i = 0; i < count; ++i) {
        const QVariant &v = converted[size_t(i)];
        if (!v.isValid())
            continue;
        // The column's type selects the writer, not the type the caller passed in.
        switch (TColumnData::StorageOf(d->Types[size_t(i)])) {
        case TColumnData::TStorage::Text:
            WriteText(i, v.toString());
            break;
        case TColumnData::TStorage::Integer:
            WriteInteger(i, v.toLongLong());
            break;
        case TColumnData::TStorage::Float:
            WriteFloat(i, v.toDouble());
            break;
        case TColumnData::TStorage::Decimal:
            WriteDecimal(i, v.value<TDecimal>());
            break;
        case TColumnData::TStorage::Boolean:
            WriteBoolean(i, v.toBool());
            break;
        case TColumnData::TStorage::DateTime:
            // A value holding only a date or only a time is paired with a null counterpart to form
            // the code.
            if (v.typeId() == QMetaType::QDate)
                WriteDateTime(i, DataTypes::DateTimeCode(v.toDate(), QTime()));
            else if (v.typeId() == QMetaType::QTime)
                WriteDateTime(i, DataTypes::DateTimeCode(QDate(), v.toTime()));
            else
                WriteDateTime(i, DataTypes::DateTimeCode(v.toDateTime().date(), v.toDateTime().time()));
            break;
        case TColumnData::TStorage::Bytes:
            WriteBytes(i, v.toByteArray());
            break;
        }
    }
    EndRow();
}

// Writes the rows in the order of the view. Columns are paired with the schema by position and
// values are not converted, so the store's column types have to match those given to WriteSchema.
// Columns that only one side has are skipped.
void TRecordSetWriter::WriteRows(const TRecordView &view)
{
    const TRecordStore &store = view.Store();
    const int columns = std::min(store.ColumnCount(), d->Columns.Count());
    const int count = view.Count();
    for (int i = 0; i < count; ++i) {
        // A position in the view is not a row number of the store, so it is translated before the
        // columns are read.
        const int row = view.RowAt(i);
        BeginRow();
        for (int c = 0; c < columns; ++c) {
            const TColumnData &col = store.Column(c);
            if (col.IsNull(row))
                continue;
            switch (col.Storage()) {
            case TColumnData::TStorage::Text:
                WriteText(c, col.Text(row));
                break;
            case TColumnData::TStorage::Integer:
                WriteInteger(c, col.Integer(row));
                break;
            case TColumnData::TStorage::Float:
                WriteFloat(c, col.Float(row));
                break;
            case TColumnData::TStorage::Decimal:
                WriteDecimal(c, col.Decimal(row));
                break;
            case TColumnData::TStorage::Boolean:
                WriteBoolean(c, col.Boolean(row));
                break;
            case TColumnData::TStorage::DateTime:
                WriteDateTime(c, col.DateTime(row));
                break;
            case TColumnData::TStorage::Bytes:
                WriteBytes(c, col.Bytes(row));
                break;
            }
        }
        EndRow();
    }
}

// Completes the document and may be called again, which adds nothing and returns the same result.
// When writing to a string the result is always true.
bool TRecordSetWriter::Finish()
{
    if (!d->Finished) {
        d->Finished = true;
        // Without a schema there would be no opening tags to close, so an empty one is written
        // first. An open row is closed next, and only then do the end tags follow.
        if (!d->SchemaWritten)
            WriteSchema(TFieldDefs());
        if (d->InRow)
            EndRow();
        d->Out().append(u"</rs:data>\n</xml>\n");
        // Forced, because what remains is usually below the flush limit.
        d->Flush(true);
    }
    return !d->Failed;
}
