#pragma once

// Pieces the data packet and the delta packet share: type names, value
// texts, the packet's head and a reader of its columns and rows.

#include "platform/data/FieldDefs.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QXmlStreamReader>

#include <optional>

class QXmlStreamWriter;
class TRecordStore;

namespace DataPacket {
struct TDeltaRow;
}

namespace DataPacket::Detail {

/// RowState of the original values that precede a modification's row.
inline constexpr int OriginalState = 1;

/// What the CHANGE element of a row says.
struct TChangeInfo
{
    qint64 Id = 0;
    QString Error;
    QList<int> NullColumns;
};

/// The packet's text of a value in its field type's representation.
QString ValueText(const QVariant &value, TFieldType type);

/// Writes the document element, the columns and PARAMS (with DATASET_DELTA
/// when delta) and opens ROWDATA.
void WriteHead(QXmlStreamWriter &xml, const TFieldDefs &defs, bool delta);
/// Writes a ROW with the values of a store row that are not null.
void WriteStoreRow(QXmlStreamWriter &xml, const TRecordStore &store, int row);
/// Writes the rows of a change (a modification's original values first) with
/// its CHANGE element.
void WriteDeltaRow(QXmlStreamWriter &xml, const TFieldDefs &defs, const TDeltaRow &row);
/// Closes ROWDATA and the document element; the complete one-line packet.
QString Finish(QXmlStreamWriter &xml, const QString &body);

/// Reads a packet: the columns, then each ROW through ReadRow. The first
/// failure wins; it names the line and column where it happened.
class TPacketReader
{
public:
    explicit TPacketReader(QStringView xml);
    virtual ~TPacketReader();
    TPacketReader(const TPacketReader &) = delete;
    TPacketReader &operator=(const TPacketReader &) = delete;

    /// False on a malformed packet, with the reason in error.
    bool Read(QString *error);

protected:
    /// The columns are known, before any row.
    virtual void FieldsRead(const TFieldDefs &defs) = 0;
    /// Reads the ROW element the reader stands on (row numbers from 0), up to
    /// and including its end; false after a Fail.
    virtual bool ReadRow(int row) = 0;
    /// Whether the last row read holds original values that wait for their
    /// change; the packet may not end then.
    virtual bool AwaitsChange() const { return false; }

    bool Fail(const QString &message);
    const TFieldDefs &Defs() const { return m_defs; }
    /// The column of a field name, -1 when no field declares it.
    int ColumnOf(QStringView name) const;
    /// Hands the value of every field the ROW the reader stands on carries
    /// (its RowState aside) to store(column, text), which returns false after
    /// a Fail; fails on a field that no one declares.
    template <typename TStore>
    bool ReadValues(int row, TStore &&store)
    {
        for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
            if (attribute.name() == u"RowState")
                continue;
            const int column = ColumnOf(attribute.name());
            if (column < 0)
                return FailUndeclared(attribute.name(), row);
            if (!store(column, attribute.value()))
                return false;
        }
        return true;
    }
    /// The value of an attribute as the column's field type reads it (its
    /// storage representation); nothing after a Fail.
    std::optional<QVariant> ReadValue(int column, QStringView text, int row);
    /// Fails for a text that does not read as the column's field type.
    bool FailValue(int column, QStringView text, int row);
    /// Fails for a value that the column cannot hold.
    bool FailNotFitting(int column, QStringView text, int row, const Exception &e);
    /// The RowState of the ROW the reader stands on, 0 when it has none;
    /// nothing after a Fail.
    std::optional<int> RowState(int row);
    /// Checks the RowState of a row of changes against the row before: a
    /// modification (8) comes right after the original values (1) it
    /// changes, nothing else does, and no other state occurs but an insert
    /// or a delete (or 0, a row without a change, where plainRows may stand
    /// between); false after a Fail.
    bool CheckChangeState(int state, bool afterOriginal, bool plainRows, int row);
    /// Reads the rest of the ROW the reader stands on: its CHANGE element, if
    /// any, and its end.
    bool ReadChangeElement(TChangeInfo &info, int row);

    QXmlStreamReader m_xml;

private:
    bool FailUndeclared(QStringView name, int row);
    bool ReadPacket();
    bool ReadMetaData();
    bool ReadField();
    bool ReadRows();

    TFieldDefs m_defs;
    QHash<QString, int> m_columns;
    QString m_error;
};

} // namespace DataPacket::Detail
