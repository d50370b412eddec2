/*
 * Converts a record store to the XML text of a data packet and back. Writing goes from Write
 * through WriteHead, one WriteStoreRow per live row and Finish, which has to come last to close
 * what WriteHead opened. Reading is driven by TPacketReader, which walks the elements once,
 * collects the field definitions and then hands each ROW to a derived class; TStoreReader puts the
 * values into a store and, for a snapshot, records pending changes beside it. The reading methods
 * share one stream position, so each must leave it where its caller goes on. A failure ends the
 * reading with one message and no store.
 */
#include "platform/data/DataPacket.h"

#include "platform/data/DataPacket_p.h"
#include "platform/data/RecordStore.h"

#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace DataPacket {

namespace {

// The packet's name of a field type and its subtype.
struct TPacketType
{
    QString FieldType;
    QString SubType;
};

// The writing side's mapping; FieldTypeOf is its reverse and has to know each pair given here.
// ftUnknown shares the blob case, so such a field comes back as ftBlob. The switch has no default,
// which lets a compiler warn when a new type lacks a case.
TPacketType PacketType(TFieldType type)
{
    switch (type) {
    case ftString:
        return {u"string"_s, {}};
    case ftFixedChar:
        return {u"string"_s, u"FixedChar"_s};
    case ftGuid:
        return {u"string"_s, u"Guid"_s};
    case ftWideString:
        return {u"string.uni"_s, {}};
    case ftFixedWideChar:
        return {u"string.uni"_s, u"FixedChar"_s};
    case ftSmallint:
        return {u"i2"_s, {}};
    case ftInteger:
        return {u"i4"_s, {}};
    case ftAutoInc:
        return {u"i4"_s, u"Autoinc"_s};
    case ftWord:
        return {u"ui2"_s, {}};
    case ftLargeint:
        return {u"i8"_s, {}};
    case ftFloat:
        return {u"r8"_s, {}};
    case ftCurrency:
        return {u"r8"_s, u"Money"_s};
    case ftBCD:
        return {u"fixed"_s, {}};
    case ftFMTBcd:
        return {u"fixedFMT"_s, {}};
    case ftBoolean:
        return {u"boolean"_s, {}};
    case ftDate:
        return {u"date"_s, {}};
    case ftTime:
        return {u"time"_s, {}};
    case ftDateTime:
        return {u"dateTime"_s, {}};
    case ftTimeStamp:
        return {u"SQLdateTime"_s, {}};
    case ftMemo:
        return {u"bin.hex"_s, u"Text"_s};
    case ftWideMemo:
        return {u"bin.hex"_s, u"WideText"_s};
    case ftBlob:
    case ftUnknown:
        break;
    }
    return {u"bin.hex"_s, u"Binary"_s};
}

// Accepts more names than PacketType writes: narrow types go to a wider one, and ui4 becomes
// ftLargeint because 4294967295 does not fit a signed 32-bit integer. The subtype is compared
// without case and an unknown one gives the plain type, or ftBlob for bin.hex, while an unknown
// field type gives nullopt and fails the packet.
std::optional<TFieldType> FieldTypeOf(const QString &fieldType, const QString &subType)
{
    const auto sub = [&](QStringView name) { return subType.compare(name, Qt::CaseInsensitive) == 0; };
    if (fieldType == u"string")
        return sub(u"FixedChar") ? ftFixedChar : sub(u"Guid") ? ftGuid : ftString;
    if (fieldType == u"string.uni")
        return sub(u"FixedChar") ? ftFixedWideChar : ftWideString;
    if (fieldType == u"i1" || fieldType == u"i2")
        return ftSmallint;
    if (fieldType == u"ui1" || fieldType == u"ui2")
        return ftWord;
    if (fieldType == u"i4")
        return sub(u"Autoinc") ? ftAutoInc : ftInteger;
    if (fieldType == u"ui4" || fieldType == u"i8")
        return ftLargeint;
    if (fieldType == u"r4" || fieldType == u"r8")
        return sub(u"Money") ? ftCurrency : ftFloat;
    if (fieldType == u"fixed")
        return ftBCD;
    if (fieldType == u"fixedFMT")
        return ftFMTBcd;
    if (fieldType == u"boolean")
        return ftBoolean;
    if (fieldType == u"date")
        return ftDate;
    if (fieldType == u"time")
        return ftTime;
    if (fieldType == u"dateTime")
        return ftDateTime;
    if (fieldType == u"SQLdateTime")
        return ftTimeStamp;
    if (fieldType == u"bin.hex")
        return sub(u"Text") ? ftMemo : sub(u"WideText") ? ftWideMemo : ftBlob;
    return std::nullopt;
}

// Unicode text columns declare their width in bytes.
bool IsWideText(TFieldType type)
{
    return type == ftWideString || type == ftFixedWideChar;
}

// Dates "yyyymmdd", times "hh:nn:ss" with three millisecond digits (read
// also without them), date-times both joined by "T". Read and written by
// hand: this is every date of a packet, and QDateTime's local-time work
// costs more than the rest of a row.
QString DateTimeText(qint64 code, TFieldType type)
{
    const QDate date = DataTypes::CodeToDate(code);
    const QTime time = DataTypes::CodeToTime(code);
    // The usual longest form, such as 20240305T14:07:09025, has 20 characters, so 32 leave room
    // for the final zero. The clamp below covers a negative or larger result of snprintf.
    char text[32];
    int length = 0;
    if (type == ftTime)
        length = std::snprintf(text, sizeof text, "%02d:%02d:%02d%03d", time.hour(), time.minute(), time.second(),
                               time.msec());
    else if (type == ftDate)
        length = std::snprintf(text, sizeof text, "%04d%02d%02d", date.year(), date.month(), date.day());
    else
        length = std::snprintf(text, sizeof text, "%04d%02d%02dT%02d:%02d:%02d%03d", date.year(), date.month(),
                               date.day(), time.hour(), time.minute(), time.second(), time.msec());
    return QString::fromLatin1(text, std::clamp(length, 0, int(sizeof text) - 1));
}

// The number in count digits of text from a position; -1 when one is not a digit.
int Digits(QStringView text, qsizetype from, qsizetype count)
{
    // The caller guarantees that the positions lie inside the text and asks for at most four
    // digits, so the value cannot overflow. A sign is not a digit: "-5" gives -1, where toInt
    // would accept it.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

std::optional<QDate> ReadDate(QStringView text)
{
    if (text.size() != 8)
        return std::nullopt;
    const QDate date(Digits(text, 0, 4), Digits(text, 4, 2), Digits(text, 6, 2));
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QTime> ReadTime(QStringView text)
{
    // The length is tested first, which keeps positions 2 and 5 in range. 14:07:09 has 8
    // characters and means 0 milliseconds; 14:07:09025 has 11 and means 25.
    if ((text.size() != 8 && text.size() != 11) || text[2] != u':' || text[5] != u':')
        return std::nullopt;
    const int msec = text.size() == 11 ? Digits(text, 8, 3) : 0;
    const int hour = Digits(text, 0, 2);
    const int minute = Digits(text, 3, 2);
    const int second = Digits(text, 6, 2);
    if (msec < 0 || !QTime::isValid(hour, minute, second, msec))
        return std::nullopt;
    return QTime(hour, minute, second, msec);
}

// The date-time code of a date, time or date-time text.
std::optional<qint64> ReadDateTimeCode(QStringView text, TFieldType type)
{
    if (type == ftTime) {
        const auto time = ReadTime(text);
        return time ? std::optional(DataTypes::DateTimeCode(QDate(), *time)) : std::nullopt;
    }
    // A date-time without "T" is read as midnight of that day, while a pure date with a time part
    // is refused instead of losing it. For 20240305T14:07:09 t is 8, so the date is the 8
    // characters before it and the time starts at position 9.
    const qsizetype t = text.indexOf(u'T');
    if (type == ftDate && t >= 0)
        return std::nullopt;
    const auto date = ReadDate(t < 0 ? text : text.left(t));
    const auto time = t < 0 ? std::optional(QTime(0, 0)) : ReadTime(text.mid(t + 1));
    if (!date || !time)
        return std::nullopt;
    return DataTypes::DateTimeCode(*date, type == ftDate ? QTime() : *time);
}

// The value of an attribute in the representation of the field type; an
// invalid variant when the text does not read as that type.
QVariant ReadValue(QStringView text, TFieldType type)
{
    bool ok = false;
    switch (TColumnData::StorageOf(type)) {
    case TColumnData::TStorage::Text:
        // An empty attribute is a valid empty string here, whereas the number types below refuse
        // empty text.
        return text.toString();
    case TColumnData::TStorage::Integer: {
        const qint64 value = text.toLongLong(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    case TColumnData::TStorage::Float: {
        const double value = text.toDouble(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    case TColumnData::TStorage::Decimal: {
        const auto value = TDecimal::FromText(text);
        return value ? QVariant::fromValue(*value) : QVariant();
    }
    case TColumnData::TStorage::Boolean:
        if (text.compare(u"TRUE", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"FALSE", Qt::CaseInsensitive) == 0)
            return false;
        return {};
    case TColumnData::TStorage::DateTime: {
        const auto code = ReadDateTimeCode(text, type);
        if (!code)
            return {};
        if (type == ftDate)
            return DataTypes::CodeToDate(*code);
        if (type == ftTime)
            return DataTypes::CodeToTime(*code);
        return DataTypes::CodeToDateTime(*code);
    }
    case TColumnData::TStorage::Bytes: {
        // Characters outside Latin-1 become a question mark, which is no Base64 digit, so they
        // abort the decoding too. Empty text decodes to an empty array, which is a valid value.
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? QVariant(*decoded) : QVariant();
    }
    }
    return {};
}

// Reads rows into a store; with a change log also rows that carry pending
// changes.
class TStoreReader : public Detail::TPacketReader
{
public:
    // A null changes selects plain reading, where rows with pending changes are refused. The log
    // is borrowed and must outlive the reading.
    TStoreReader(QStringView xml, TRowChanges *changes) : TPacketReader(xml), m_changes(changes) {}
    std::shared_ptr<TRecordStore> Store() const { return m_store; }

protected:
    // Runs once METADATA is complete and before the first ROW, so ReadRow can rely on the store.
    // It stays null when reading fails earlier.
    void FieldsRead(const TFieldDefs &defs) override { m_store = std::make_shared<TRecordStore>(defs); }

    bool ReadRow(int row) override
    {
        const auto state = RowState(row);
        if (!state)
            return false;
        if (!m_changes) {
            if (*state != 0 && *state != Detail::OriginalState)
                return Fail(u"pending changes (RowState %1) are not supported"_s.arg(*state));
            Detail::TChangeInfo info;
            // The values are attributes of the ROW start element, and ReadChangeElement moves past
            // it, so they must be stored first. The content of a CHANGE element is checked here
            // but not used.
            return StoreValues(m_store->AppendRow(), row) && ReadChangeElement(info, row);
        }
        if (!CheckChangeState(*state, m_originalRow >= 0, true, row))
            return false;
        // Taken now, since the reader has left the ROW by the time the NULL columns are compared
        // with its attributes.
        const QXmlStreamAttributes attributes = m_xml.attributes();
        int storeRow = m_originalRow;
        switch (*state) {
        case 0:
        case Detail::OriginalState:
        case int(TChangeKind::Insert):
        case int(TChangeKind::Delete):
            storeRow = m_store->AppendRow();
            break;
        case int(TChangeKind::Modify):
            // The change overwrites the store row of its original, so the old values are saved
            // first. Fields missing in the change keep their original value: Name A, Qty 5
            // followed by a change with Qty 7 alone leaves A, 7 in the store and A, 5 in the log.
            m_changes->insert(storeRow, {TChangeKind::Modify, m_store->RowValues(storeRow)});
            m_originalRow = -1;
            break;
        }
        Detail::TChangeInfo info;
        if (!StoreValues(storeRow, row) || !ReadChangeElement(info, row))
            return false;
        // As a missing attribute means "not changed", a field set to NULL has to be listed in
        // CHANGE. The list is refused on other kinds of rows, and so is a field that has both a
        // value and an entry in it.
        for (const int column : std::as_const(info.NullColumns)) {
            if (*state != int(TChangeKind::Modify) || attributes.hasAttribute(Defs()[column].Name))
                return Fail(u"row %1 cannot set field '%2' to NULL"_s.arg(row + 1).arg(Defs()[column].Name));
            m_store->SetValue(column, storeRow, QVariant());
        }
        if (*state == Detail::OriginalState)
            m_originalRow = storeRow;
        else if (*state == int(TChangeKind::Insert))
            m_changes->insert(storeRow, {TChangeKind::Insert, {}});
        else if (*state == int(TChangeKind::Delete)) {
            // The log takes its copy of the values before the row is deleted.
            m_changes->insert(storeRow, {TChangeKind::Delete, m_store->RowValues(storeRow)});
            m_store->DeleteRow(storeRow);
        }
        return true;
    }

    bool AwaitsChange() const override { return m_originalRow >= 0; }

private:
    // Stores the values of the ROW the reader stands on in a store row.
    bool StoreValues(int storeRow, int row)
    {
        return ReadValues(row, [&](int column, QStringView text) {
            TColumnData &data = m_store->Column(column);
            // Date and time values go into the column as codes, without the detour through a
            // QVariant that ReadValue would take.
            if (data.Storage() == TColumnData::TStorage::DateTime) {
                const auto code = ReadDateTimeCode(text, data.DataType());
                if (!code)
                    return FailValue(column, text, row);
                data.SetDateTime(storeRow, *code);
                return true;
            }
            const auto value = ReadValue(column, text, row);
            if (!value)
                return false;
            // SetValue throws when a value reads well but the column cannot take it. The exception
            // ends here, since reading reports problems by false and a message.
            try {
                m_store->SetValue(column, storeRow, *value);
            } catch (const Exception &e) {
                return FailNotFitting(column, text, row, e);
            }
            return true;
        });
    }

    std::shared_ptr<TRecordStore> m_store;
    TRowChanges *m_changes;
    // Store row of the original values that still wait for their change, or -1. Plain reading
    // leaves it at -1.
    int m_originalRow = -1;
};

} // namespace

namespace Detail {

TPacketReader::TPacketReader(QStringView xml) : m_xml(xml.toString()) {}

TPacketReader::~TPacketReader() = default;

bool TPacketReader::Read(QString *error)
{
    // The stream, the definitions and the column index are not reset, so a reader serves one
    // packet. error may be null and is left alone on success.
    const bool ok = ReadPacket();
    if (!ok && error)
        *error = m_error;
    return ok;
}

bool TPacketReader::Fail(const QString &message)
{
    // A later call does not replace the first message, which lies closest to the cause. The result
    // is false in either case, so a caller can fail and return in one statement.
    if (m_error.isEmpty())
        m_error = u"Not a valid data packet: %1 (line %2, column %3)"_s.arg(message)
                      .arg(m_xml.lineNumber())
                      .arg(m_xml.columnNumber());
    return false;
}

int TPacketReader::ColumnOf(QStringView name) const
{
    return m_columns.value(name.toString(), -1);
}

std::optional<QVariant> TPacketReader::ReadValue(int column, QStringView text, int row)
{
    // Qualified, since this member hides the free function of the same name.
    const QVariant value = DataPacket::ReadValue(text, m_defs[column].DataType);
    if (!value.isValid()) {
        FailValue(column, text, row);
        return std::nullopt;
    }
    return value;
}

bool TPacketReader::FailValue(int column, QStringView text, int row)
{
    // Rows are counted from 0 in the code and from 1 in messages, so row 0 is reported as row 1.
    return Fail(u"'%1' is not a value of field '%2' (row %3)"_s.arg(text, m_defs[column].Name).arg(row + 1));
}

bool TPacketReader::FailNotFitting(int column, QStringView text, int row, const Exception &e)
{
    return Fail(
        u"'%1' does not fit field '%2' (row %3): %4"_s.arg(text, m_defs[column].Name).arg(row + 1).arg(e.Message()));
}

bool TPacketReader::FailUndeclared(QStringView name, int row)
{
    return Fail(u"row %1 has the value of an undeclared field '%2'"_s.arg(row + 1).arg(name));
}

std::optional<int> TPacketReader::RowState(int row)
{
    const QStringView text = m_xml.attributes().value(u"RowState"_s);
    // A missing attribute means state 0, an unchanged row. The nullopt below tells the caller that
    // the failure is already recorded.
    if (text.isNull())
        return 0;
    bool ok = false;
    const int state = text.toInt(&ok);
    if (!ok) {
        Fail(u"row %1 has the RowState '%2'"_s.arg(row + 1).arg(text));
        return std::nullopt;
    }
    return state;
}

bool TPacketReader::CheckChangeState(int state, bool afterOriginal, bool plainRows, int row)
{
    // Original values and their change come as two neighbouring rows in that order. An original
    // followed by another original, an insert or a plain row fails, and so does a change with no
    // original before it. State 0 depends on plainRows, so a caller can refuse unchanged rows.
    const bool modify = state == int(TChangeKind::Modify);
    if (afterOriginal && !modify)
        return Fail(u"row %1 follows original values but is not a change (RowState 8)"_s.arg(row + 1));
    if (modify && !afterOriginal)
        return Fail(u"row %1 is a change without its original values"_s.arg(row + 1));
    if (modify || state == OriginalState || state == int(TChangeKind::Insert) || state == int(TChangeKind::Delete)
        || (state == 0 && plainRows))
        return true;
    return Fail(u"row %1 has the RowState '%2', not one of a change"_s.arg(row + 1).arg(state));
}

bool TPacketReader::ReadChangeElement(TChangeInfo &info, int row)
{
    // When readNextStartElement returns false without an error, the reader stands on the end of
    // ROW. The loop thus also finishes the row and has to run for rows without a CHANGE; ReadRows
    // relies on that.
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() != u"CHANGE")
            return Fail(u"unexpected element <%1> in row %2"_s.arg(m_xml.name()).arg(row + 1));
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (attributes.hasAttribute(u"Id"_s)) {
            bool ok = false;
            info.Id = attributes.value(u"Id"_s).toLongLong(&ok);
            if (!ok)
                return Fail(u"row %1 has the change number '%2'"_s.arg(row + 1).arg(attributes.value(u"Id"_s)));
        }
        info.Error = attributes.value(u"Error"_s).toString();
        const auto nulls = attributes.value(u"Null"_s).split(u' ', Qt::SkipEmptyParts);
        for (const QStringView name : nulls) {
            const int column = ColumnOf(name);
            if (column < 0)
                return Fail(u"row %1 sets the undeclared field '%2' to NULL"_s.arg(row + 1).arg(name));
            info.NullColumns.append(column);
        }
        m_xml.skipCurrentElement();
    }
    return !m_xml.hasError() || Fail(m_xml.errorString());
}

bool TPacketReader::ReadPacket()
{
    if (!m_xml.readNextStartElement())
        return Fail(m_xml.hasError() ? m_xml.errorString() : u"the text holds no document"_s);
    if (m_xml.name() != u"DATAPACKET")
        return Fail(u"the document element is <%1>, not <DATAPACKET>"_s.arg(m_xml.name()));
    bool metaData = false;
    bool rowData = false;
    while (m_xml.readNextStartElement()) {
        // METADATA must come first and once, as the rows need its definitions. ROWDATA may be
        // missing, which gives a store without rows; a repeat of either falls to the error below.
        if (m_xml.name() == u"METADATA" && !metaData) {
            metaData = true;
            if (!ReadMetaData())
                return false;
        } else if (m_xml.name() == u"ROWDATA" && metaData && !rowData) {
            rowData = true;
            if (!ReadRows())
                return false;
        } else {
            return Fail(u"unexpected element <%1>"_s.arg(m_xml.name()));
        }
    }
    // The loop also ends on malformed XML, so a proper end of the element and an error have to be
    // told apart here.
    if (m_xml.hasError())
        return Fail(m_xml.errorString());
    if (!metaData)
        return Fail(u"the METADATA element is missing"_s);
    // Nothing may follow the document element.
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isStartElement())
            return Fail(u"more than one document element"_s);
    }
    if (m_xml.hasError())
        return Fail(m_xml.errorString());
    // Asked at the very end, because until then the change could still follow.
    return !AwaitsChange() || Fail(u"the last row holds original values without their change"_s);
}

bool TPacketReader::ReadMetaData()
{
    bool fields = false;
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == u"FIELDS" && !fields) {
            fields = true;
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() != u"FIELD")
                    return Fail(u"unexpected element <%1> in FIELDS"_s.arg(m_xml.name()));
                if (!ReadField())
                    return false;
                m_xml.skipCurrentElement();
            }
        } else {
            m_xml.skipCurrentElement(); // PARAMS and what a newer writer adds
        }
    }
    if (m_xml.hasError())
        return Fail(m_xml.errorString());
    if (!fields)
        return Fail(u"the FIELDS element is missing"_s);
    // The name index has to stand before the rows, where ColumnOf looks names up. FieldsRead comes
    // last so that a derived class gets the full list.
    for (int i = 0; i < m_defs.Count(); ++i)
        m_columns.insert(m_defs[i].Name, i);
    FieldsRead(m_defs);
    return true;
}

bool TPacketReader::ReadField()
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const QString name = attributes.value(u"attrname"_s).toString();
    if (name.isEmpty())
        return Fail(u"a field without attrname"_s);
    if (m_defs.IndexOf(name) >= 0)
        return Fail(u"field '%1' is declared twice"_s.arg(name));
    const QString fieldType = attributes.value(u"fieldtype"_s).toString();
    const auto type = FieldTypeOf(fieldType, attributes.value(u"SUBTYPE"_s).toString());
    if (!type)
        return Fail(u"field '%1' has the unknown type '%2'"_s.arg(name, fieldType));
    TFieldDef def;
    def.Name = name;
    def.DataType = *type;
    // A missing or unreadable WIDTH reads as 0. For string.uni a WIDTH of 40 gives a Size of 20,
    // and WriteHead doubles it again.
    const int width = attributes.value(u"WIDTH"_s).toInt();
    if (DataTypes::IsStringType(*type) || *type == ftGuid)
        def.Size = IsWideText(*type) ? width / 2 : width;
    if (DataTypes::IsDecimalType(*type)) {
        def.Precision = width;
        def.Scale = attributes.value(u"DECIMALS"_s).toInt();
        if (def.Scale < 0 || def.Scale > 38 || width < 0)
            return Fail(u"field '%1' has an impossible width or decimals"_s.arg(name));
    }
    def.Required = attributes.value(u"required"_s) == u"true";
    def.ReadOnly = attributes.value(u"readonly"_s) == u"true";
    m_defs.Add(def);
    return true;
}

bool TPacketReader::ReadRows()
{
    // row counts each ROW of the packet, originals included, and so can run ahead of the store: an
    // original and its change are rows 0 and 1 but share one store row. ReadRow must consume its
    // element, as nothing is skipped here.
    for (int row = 0; m_xml.readNextStartElement(); ++row) {
        if (m_xml.name() != u"ROW")
            return Fail(u"unexpected element <%1> in ROWDATA"_s.arg(m_xml.name()));
        if (!ReadRow(row))
            return false;
    }
    return !m_xml.hasError() || Fail(m_xml.errorString());
}

QString ValueText(const QVariant &value, TFieldType type)
{
    // The counterpart of ReadValue. The caller has to sort out NULL first: an invalid variant of
    // an integer field would be written as 0.
    switch (TColumnData::StorageOf(type)) {
    case TColumnData::TStorage::Text:
        return value.toString();
    case TColumnData::TStorage::Integer:
        return QString::number(value.toLongLong());
    case TColumnData::TStorage::Float:
        // Gives the shortest text that reads back as the same double: 0.1 stays 0.1 and does not
        // become 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case TColumnData::TStorage::Decimal:
        return value.value<TDecimal>().ToString();
    case TColumnData::TStorage::Boolean:
        return value.toBool() ? u"TRUE"_s : u"FALSE"_s;
    case TColumnData::TStorage::DateTime:
        if (type == ftDate)
            return DateTimeText(DataTypes::DateTimeCode(value.toDate(), QTime()), type);
        if (type == ftTime)
            return DateTimeText(DataTypes::DateTimeCode(QDate(), value.toTime()), type);
        return DateTimeText(DataTypes::DateTimeCode(value.toDateTime().date(), value.toDateTime().time()), type);
    case TColumnData::TStorage::Bytes:
        return QString::fromLatin1(value.toByteArray().toBase64());
    }
    return {};
}

void WriteHead(QXmlStreamWriter &xml, const TFieldDefs &defs, bool delta)
{
    xml.writeStartElement(u"DATAPACKET"_s);
    xml.writeAttribute(u"Version"_s, u"2.0"_s);
    xml.writeStartElement(u"METADATA"_s);
    xml.writeStartElement(u"FIELDS"_s);
    for (const TFieldDef &def : defs) {
        const TPacketType type = PacketType(def.DataType);
        xml.writeEmptyElement(u"FIELD"_s);
        xml.writeAttribute(u"attrname"_s, def.Name);
        xml.writeAttribute(u"fieldtype"_s, type.FieldType);
        if (!type.SubType.isEmpty())
            xml.writeAttribute(u"SUBTYPE"_s, type.SubType);
        if (DataTypes::IsStringType(def.DataType) || def.DataType == ftGuid)
            xml.writeAttribute(u"WIDTH"_s, QString::number(IsWideText(def.DataType) ? def.Size * 2 : def.Size));
        if (DataTypes::IsDecimalType(def.DataType)) {
            xml.writeAttribute(u"DECIMALS"_s, QString::number(def.Scale));
            xml.writeAttribute(u"WIDTH"_s, QString::number(def.Precision));
        }
        if (def.Required)
            xml.writeAttribute(u"required"_s, u"true"_s);
        if (def.ReadOnly)
            xml.writeAttribute(u"readonly"_s, u"true"_s);
    }
    xml.writeEndElement(); // FIELDS
    xml.writeEmptyElement(u"PARAMS"_s);
    // The writer accepts attributes for an empty element until something else is written, so the
    // mark still lands on PARAMS.
    if (delta)
        xml.writeAttribute(u"DATASET_DELTA"_s, u"1"_s);
    xml.writeEndElement(); // METADATA
    xml.writeStartElement(u"ROWDATA"_s);
}

void WriteStoreRow(QXmlStreamWriter &xml, const TRecordStore &store, int row)
{
    const TFieldDefs &defs = store.FieldDefs();
    xml.writeEmptyElement(u"ROW"_s);
    for (int column = 0; column < store.ColumnCount(); ++column) {
        const TColumnData &data = store.Column(column);
        // NULL is written by leaving the attribute out, which keeps it apart from an empty string.
        if (data.IsNull(row))
            continue;
        xml.writeAttribute(defs[column].Name, data.Storage() == TColumnData::TStorage::DateTime
                                                  ? DateTimeText(data.DateTime(row), data.DataType())
                                                  : ValueText(data.Value(row), data.DataType()));
    }
}

QString Finish(QXmlStreamWriter &xml, const QString &body)
{
    // The writer puts the closing tags into body and holds back the end of an empty ROW until
    // something follows, so body is complete only after both calls. The declaration is put in
    // front by hand, since nothing here asks the writer for one.
    xml.writeEndElement(); // ROWDATA
    xml.writeEndElement(); // DATAPACKET
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  "_s + body;
}

} // namespace Detail

QString Write(const TRecordStore &store)
{
    QString body;
    QXmlStreamWriter xml(&body);
    Detail::WriteHead(xml, store.FieldDefs(), false);
    for (int row = 0; row < store.RowCount(); ++row) {
        // Deleted rows are left out and the others carry their current values without a RowState,
        // so pending changes cannot be recovered from the result.
        if (!store.IsDeleted(row))
            Detail::WriteStoreRow(xml, store, row);
    }
    return Detail::Finish(xml, body);
}

std::shared_ptr<TRecordStore> Read(QStringView xml, QString *error)
{
    TStoreReader reader(xml, nullptr);
    // A store filled up to the point of a failure is dropped with the reader, so the caller gets a
    // whole store or null.
    return reader.Read(error) ? reader.Store() : nullptr;
}

std::shared_ptr<TRecordStore> ReadSnapshot(QStringView xml, TRowChanges &changes, QString *error)
{
    // Collected apart, so that changes keeps its old content when reading fails. On success it is
    // replaced, not added to.
    TRowChanges read;
    TStoreReader reader(xml, &read);
    if (!reader.Read(error))
        return nullptr;
    changes = std::move(read);
    return reader.Store();
}

} // namespace DataPacket
