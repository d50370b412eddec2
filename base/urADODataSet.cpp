/*
 * Loads a data set from record set text or a stream, saves it back, marks which fields an update
 * writes or compares, and finds records by key. Text is wrapped in a stream that hands it out as
 * UTF-8, and LoadFromStream reads that into a new record set and opens the data set on it. Opening
 * sets the update flags, so SetUpdateTable has to come before the load. Locate and Lookup share
 * LocateKey, which searches a clone of the record set so that the current record stays put until a
 * match is known. Loading and saving leave their error text in FLastError.
 */
#include "base/urADODataSet.h"

#include "platform/data/Field.h"
#include "platform/data/RecordSet.h"
#include "platform/data/RecordStore.h"
#include "platform/data/RecordView.h"
#include "platform/os/Big5.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A read-only stream of UTF-8 made from text a piece at a time, so that a
// large answer is never held twice. Sequential; reset() starts over.
class TUtf8TextStream : public QIODevice
{
public:
    // Text already decoded.
    explicit TUtf8TextStream(const QString &text) : m_text(&text) { open(ReadOnly | Unbuffered); }
    // Text in the code page.
    explicit TUtf8TextStream(const QByteArray &codePageText) : m_bytes(&codePageText) { open(ReadOnly | Unbuffered); }

    bool isSequential() const override { return true; }
    // The default reset() seeks, which a sequential device cannot do. LoadFromStream rewinds
    // before reading, so starting over has to work here.
    bool reset() override
    {
        m_source = 0;
        m_piece.clear();
        m_offset = 0;
        return true;
    }
    // The UTF-8 length of text not yet converted is unknown, so it counts as 1: enough to say that
    // more will come, not how much.
    qint64 bytesAvailable() const override
    {
        return qint64(m_piece.size() - m_offset) + (SourceLeft() > 0 ? 1 : 0) + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return m_offset >= m_piece.size() && SourceLeft() == 0; }

protected:
    // Fills the request across piece borders, converting the next piece only when the present one
    // is used up. Returns less than maxSize only at the end of the text, and 0 from then on.
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 done = 0;
        while (done < maxSize) {
            if (m_offset >= m_piece.size() && !NextPiece())
                break;
            const qint64 n = std::min<qint64>(maxSize - done, m_piece.size() - m_offset);
            memcpy(data + done, m_piece.constData() + m_offset, size_t(n));
            done += n;
            m_offset += n;
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    static constexpr qsizetype PieceChars = 128 * 1024;

    // Counts in the units of m_source: UTF-16 units for decoded text, bytes for code page text.
    // One constructor sets m_text, the other m_bytes, so one of the two is always null.
    qsizetype SourceLeft() const { return (m_text ? m_text->size() : m_bytes->size()) - m_source; }

    bool NextPiece()
    {
        m_piece.clear();
        m_offset = 0;
        if (SourceLeft() == 0)
            return false;
        if (m_text) {
            // If unit 131072 of a piece is a high surrogate, the piece takes 131073 units.
            // Converted apart, the two halves would each come out as an invalid character.
            qsizetype n = std::min(PieceChars, SourceLeft());
            // Never split a surrogate pair.
            if (n < SourceLeft() && m_text->at(m_source + n - 1).isHighSurrogate())
                ++n;
            m_piece = QStringView(*m_text).mid(m_source, n).toUtf8();
            m_source += n;
        } else {
            // Cut after a byte below 0x40: never part of a double-byte
            // character, so every piece decodes on its own.
            qsizetype end = std::min(m_source + PieceChars, m_bytes->size());
            if (end < m_bytes->size()) {
                // Walks back until the byte before the cut is below 0x40, such as a space, digit
                // or line break.
                qsizetype cut = end;
                while (cut > m_source && static_cast<unsigned char>(m_bytes->at(cut - 1)) >= 0x40)
                    --cut;
                if (cut == m_source) {
                    // Nothing suitable lies in the whole piece, so the search goes forward from
                    // its end, at most to the end of the text. The piece grows past PieceChars but
                    // is never empty, which keeps NextPiece advancing.
                    cut = end;
                    while (cut < m_bytes->size() && static_cast<unsigned char>(m_bytes->at(cut - 1)) >= 0x40)
                        ++cut;
                }
                end = cut;
            }
            m_piece = Big5::decode(QByteArrayView(*m_bytes).sliced(m_source, end - m_source)).toUtf8();
            m_source = end;
        }
        return true;
    }

    // The source is pointed to, not copied, so it must outlive the stream.
    const QString *m_text = nullptr;
    const QByteArray *m_bytes = nullptr;
    qsizetype m_source = 0;
    QByteArray m_piece;
    qsizetype m_offset = 0;
};

// "%*s": the text right-aligned in a field of `width` characters.
QString RightAligned(const QString &text, int width)
{
    // A text longer than width is kept whole, not cut.
    return text.rightJustified(width, u' ');
}

} // namespace

TurADODataSet::TurADODataSet(TComponent *owner) : TADODataSet(owner)
{
    SetCommandType(cmdText);
    SetCursorLocation(clUseClient);
    SetCursorType(ctStatic);
    SetLockType(ltBatchOptimistic);
}

TurADODataSet::~TurADODataSet()
{
    // LoadFromStream falls back on the same call when Close throws; an exception leaving a
    // destructor would end the program.
    CloseSilently();
}

// Only stores the values. The table name takes effect at the next InternalOpen, not on fields
// already open.
void TurADODataSet::SetUpdateTable(const QString &TableName, const QVariant &Value)
{
    FUpdateTable = TableName;
    FUpdateValue = Value;
}

// An empty text returns false before anything is closed, so the open data and FLastError stay as
// they were.
bool TurADODataSet::LoadFromText(const QString &Text)
{
    if (Text.isEmpty())
        return false;
    TUtf8TextStream stream(Text);
    return LoadFromStream(stream);
}

// Takes text still in the code page; the stream decodes it from Big5 piece by piece.
bool TurADODataSet::LoadFromText(const QByteArray &Text)
{
    if (Text.isEmpty())
        return false;
    TUtf8TextStream stream(Text);
    return LoadFromStream(stream);
}

// Replaces the content with the record set read from the start of Stream. The old data is dropped
// before reading, so a failed load leaves the data set closed and without its former records.
// Exceptions do not reach the caller: they become false and a text in FLastError.
bool TurADODataSet::LoadFromStream(QIODevice &Stream)
{
    FLastError.clear();
    try {
        Close();
        // The fields and the records are those of the record set being
        // replaced; let them go before the new one is read.
        while (FieldCount() > 0)
            delete Fields(FieldCount() - 1);
        SetRecordset(nullptr);
        if (!Stream.isReadable()) {
            FLastError = u"The stream cannot be read"_s;
            return false;
        }
        auto recordset = std::make_shared<TRecordSet>();
        Stream.reset();
        if (recordset->State() == TRecordSet::adStateOpen)
            recordset->Close();
        QString error;
        if (!recordset->Open(Stream, &error)) {
            FLastError = error;
            Stream.reset();
            SetRecordset(nullptr);
            return false;
        }
        Stream.reset();
        if (!recordset->Bof())
            recordset->MoveFirst();
        // Attached only after it was read completely and set to its first record; Open then builds
        // on it.
        SetRecordset(std::move(recordset));
        Open();
        Resync();
        return true;
    } catch (const std::exception &e) {
        FLastError = QString::fromUtf8(e.what());
    } catch (...) {
        FLastError = u"Loading the record set failed"_s;
    }
    try {
        Close();
    } catch (...) {
        CloseSilently();
    }
    return false;
}

// Writes the record set from the start of Stream over what was there, and rewinds afterwards so
// that the caller can read it at once.
bool TurADODataSet::SaveToStream(QIODevice &Stream)
{
    FLastError.clear();
    const std::shared_ptr<TRecordSet> &recordset = Recordset();
    if (!recordset || recordset->State() != TRecordSet::adStateOpen) {
        FLastError = u"No record set to save"_s;
        return false;
    }
    if (!Stream.isWritable()) {
        FLastError = u"The stream cannot be written"_s;
        return false;
    }
    try {
        Stream.reset();
        // The position after Save is the new length. Writing 300 bytes over 1000 would otherwise
        // leave 700 old bytes behind the document, hence the cut for buffers and files.
        const bool saved = recordset->Save(Stream);
        // Nothing of an earlier, longer content may remain behind the document.
        if (auto *buffer = qobject_cast<QBuffer *>(&Stream))
            buffer->buffer().truncate(buffer->pos());
        else if (auto *file = qobject_cast<QFileDevice *>(&Stream))
            file->resize(file->pos());
        Stream.reset();
        if (!saved)
            FLastError = u"Writing the record set failed: %1"_s.arg(Stream.errorString());
        return saved;
    } catch (const std::exception &e) {
        FLastError = QString::fromUtf8(e.what());
        return false;
    }
}

void TurADODataSet::InternalOpen()
{
    TADODataSet::InternalOpen();
    // Comes after the inherited open, because the flags are set on the fields and read from the
    // record set in place by then. Without a table name the flags are left alone.
    ApplyKeyInfo(FUpdateTable.trimmed());
}

void TurADODataSet::DestroyLookupCursor()
{
    TADODataSet::DestroyLookupCursor();
    // LocateKey makes a new clone when it finds none, so a stale one is not searched.
    FLookupCursor.reset();
}

void TurADODataSet::ApplyKeyInfo(const QString &TableName)
{
    if (TableName.isEmpty())
        return;
    const TRecordSet *recordset = Recordset().get();
    for (TField *field : FieldList()) {
        // Flags start empty, so fields without a column in the record set, and those a join brings
        // from another table, are neither written nor compared by what this loop sets.
        field->SetProviderFlags(TProviderFlags());
        if (!recordset || field->FieldNo() <= 0)
            continue;
        // FieldNo counts from 1, the record set's columns from 0.
        const int column = field->FieldNo() - 1;
        const QVariant table = recordset->FieldProperty(column, u"BASETABLENAME"_s);
        if (!table.isValid() || table.toString().compare(TableName, Qt::CaseInsensitive) != 0)
            continue;
        // A column is written only under its own name, so one selected under an alias gets no
        // pfInUpdate. Key columns identify the record in the where part.
        TProviderFlags flags;
        if (recordset->FieldProperty(column, u"BASECOLUMNNAME"_s)
                .toString()
                .compare(field->FieldName(), Qt::CaseInsensitive)
            == 0)
            flags |= pfInUpdate;
        if (recordset->FieldProperty(column, u"KEYCOLUMN"_s).toBool())
            flags |= TProviderFlags(pfInWhere | pfInKey);
        field->SetProviderFlags(flags);
    }
    // The audit columns: who changed the record is compared, the time stamp
    // is written and compared (the optimistic check of an update).
    const QString prefix = TableName.mid(3, 3);
    // For the table MOXDEA the prefix is DEA and the fields are DEA902 and DEA904. The flags set
    // here replace those from the loop.
    if (TField *field = FindField(QString(prefix + u"902"_s)))
        field->SetProviderFlags(pfInWhere);
    if (TField *field = FindField(QString(prefix + u"904"_s)))
        field->SetProviderFlags(TProviderFlags(pfInUpdate | pfInWhere));
}

// Builds one comparison for Find or SetFilter. A partial text AB on NAME gives (NAME like 'AB*'),
// the number 5 on a field called Cust No gives ([Cust No]=5), and a null gives (NAME=Null). An
// empty text gets no wildcard, as it would match any text.
QString TurADODataSet::FilterTerm(const TField *Field, const QVariant &Value, bool Partial)
{
    QString op = u"="_s;
    QString name = Field->FieldName();
    if (name.contains(u' '))
        name = u"["_s + name + u"]"_s;
    const bool isNull = !Value.isValid() || Value.isNull();
    QString value = isNull ? u"Null"_s : DataTypes::ValueToText(Value);
    QString delimiter;
    if (!isNull) {
        const TFieldType type = Field->DataType();
        if (type == ftDate || type == ftTime || type == ftDateTime) {
            delimiter = u"#"_s;
        } else if (type == ftString || type == ftFixedChar || type == ftWideString) {
            if (Partial && !value.isEmpty()) {
                value += u'*';
                op = u" like "_s;
            }
            // A text that holds an apostrophe is enclosed in # instead, so the apostrophe does not
            // end it early.
            delimiter = value.contains(u'\'') ? u"#"_s : u"'"_s;
        }
    }
    // The four values go in with one arg call, so a percent sign with a digit inside a value is
    // not replaced again.
    return u"(%1%2%3%4%3)"_s.arg(name, op, delimiter, value);
}

// Compares values as text, case included, from the clone's present record onward. It stops on the
// match or runs to Eof, and LocateKey reads the outcome from that position.
bool TurADODataSet::ScanExact(const QList<TField *> &fields, const QVariantList &values)
{
    const TRecordView *view = FLookupCursor->View();
    const TRecordStore &store = view->Store();
    if (fields.size() == 1) {
        TField *field = fields.front();
        const QString key = DataTypes::ValueToText(values.value(0));
        for (; !FLookupCursor->Eof(); FLookupCursor->MoveNext()) {
            // Points the fields at the clone's row, so that AsString below reads this row and not
            // the current record.
            SetFilterRecord(&store, view->CurrentRow(), &FFilterBuffer);
            if (!field->IsNull() && field->AsString() == key)
                return true;
        }
        return false;
    }
    // Padding keeps the key parts apart: with two fields of size 3, A and BC give "  A BC" while
    // AB and C give " AB  C". Unpadded, both would read ABC.
    QString key;
    for (int i = 0; i < fields.size(); ++i)
        key += RightAligned(DataTypes::ValueToText(values.value(i)), fields.at(i)->Size());
    for (; !FLookupCursor->Eof(); FLookupCursor->MoveNext()) {
        SetFilterRecord(&store, view->CurrentRow(), &FFilterBuffer);
        QString record;
        for (TField *field : fields)
            record += RightAligned(field->AsString(), field->Size());
        if (record == key)
            return true;
    }
    return false;
}

// Tries an exact match first and a partial one only if that fails and loPartialKey is set. An
// exception counts as not found. With SyncCursor the record set moves to the match; without it the
// row is only copied to TempBuffer.
bool TurADODataSet::LocateKey(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options,
                              bool SyncCursor)
{
    bool found = false;
    bool filtering = false;
    TDataSetState previous = State();
    try {
        CheckBrowseMode();
        CursorPosChanged();
        const bool partial = Options.testFlag(loPartialKey);
        DoBeforeScroll();
        const QList<TField *> fields = GetFieldList(KeyFields);
        if (fields.isEmpty())
            return false;
        if (!FLookupCursor)
            FLookupCursor = Recordset()->Clone(true);
        if (CursorLocation() == clUseClient) {
            QString sort;
            for (TField *field : fields) {
                const QString &name = field->FieldName();
                if (name.contains(u' '))
                    sort += u"["_s + name + u"],"_s;
                else
                    sort += name + u","_s;
            }
            sort.chop(1);
            // The clone is kept between searches, so it is sorted again only when the key fields
            // change. For A and B C the order reads A,[B C] once the last comma is gone.
            if (FLookupCursor->Sort() != sort)
                FLookupCursor->SetSort(sort);
        }
        // An earlier partial search on several fields leaves its filter on the clone, which would
        // hide records from this one.
        FLookupCursor->SetFilter(QString());
        previous = SetTempState(dsFilter);
        // Set right after the state change, so the state is restored below even when a later step
        // throws.
        filtering = true;
        FFilterBuffer = TRecordBuffer(FieldCount());
        SetFilterRecord(&FLookupCursor->View()->Store(), -1, &FFilterBuffer);

        // One field takes KeyValues whole; several expect a list, where a missing entry reads as
        // an invalid value.
        const QVariantList values = fields.size() == 1 ? QVariantList{KeyValues} : KeyValues.toList();
        found = ScanExact(fields, values);
        if (!found && partial) {
            // The exact scan has left the clone at Eof.
            FLookupCursor->MoveFirst();
            if (fields.size() == 1) {
                // Find takes a condition on one column only, so several fields go through a filter
                // instead. There only the last field may match by its beginning.
                FLookupCursor->Find(FilterTerm(fields.front(), values.value(0), true));
            } else {
                QStringList terms;
                for (int i = 0; i < fields.size(); ++i)
                    terms.append(FilterTerm(fields.at(i), values.value(i), i == fields.size() - 1));
                FLookupCursor->SetFilter(terms.join(u" AND "_s));
            }
        }
        found = !FLookupCursor->Eof();
        if (found) {
            if (SyncCursor) {
                // A clone shares its bookmarks with the original, which lets the match be carried
                // over.
                Recordset()->SetBookmark(FLookupCursor->Bookmark());
                found = !(Recordset()->Bof() || Recordset()->Eof());
            } else {
                FillBuffer(TempBuffer(), FLookupCursor->View()->Store(), FLookupCursor->View()->CurrentRow());
            }
        }
    } catch (...) {
        found = false;
    }
    if (filtering) {
        SetFilterRecord(nullptr, -1);
        RestoreState(previous);
    }
    return found;
}

// The record set has moved beneath the data set's buffers, so Resync reads them anew before the
// scroll event is raised. Without a match neither happens.
bool TurADODataSet::Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options)
{
    DoBeforeScroll();
    const bool found = LocateKey(KeyFields, KeyValues, Options, true);
    if (found) {
        Resync();
        DoAfterScroll();
    }
    return found;
}

// Passes no options, so only an exact match counts, and returns an invalid QVariant when there is
// none. The current record does not move.
QVariant TurADODataSet::Lookup(const QString &KeyFields, const QVariant &KeyValues, const QString &ResultFields)
{
    if (!LocateKey(KeyFields, KeyValues, TLocateOptions(), false))
        return QVariant();
    TRecordRef record;
    record.Buffer = &TempBuffer();
    record.BufferHoldsData = true;
    // Calculated fields are filled in first, so ResultFields may name them too.
    CalculateFields(record);
    return RecordFieldValues(record, ResultFields);
}
