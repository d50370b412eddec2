#pragma once

#include "moxplatform_export.h"

#include "platform/data/DataSet.h"
#include "platform/data/FieldDefs.h"

#include <QString>
#include <QVariant>

#include <memory>

class QIODevice;
class TRecordStore;
class TRecordView;

/// A record set as the data-access layer has it: columns, records, a cursor
/// with EOF and BOF, Sort, Filter, Find, bookmarks and clones; opened from and
/// saved to a stream in the XML persistence form (RecordSetReader,
/// RecordSetWriter).
///
/// The cursor has no current record before the first (Bof) and after the last
/// (Eof). Filter, Find and Sort compare text without regard to case. A clone
/// shares the records and starts on the first one, with its own cursor, order
/// and filter.
class MOXPLATFORM_EXPORT TRecordSet
{
public:
    enum TObjectState { adStateClosed = 0, adStateOpen = 1 };
    enum TSearchDirection { adSearchBackward = -1, adSearchForward = 1 };

    TRecordSet();
    ~TRecordSet();
    TRecordSet(const TRecordSet &) = delete;
    TRecordSet &operator=(const TRecordSet &) = delete;

    /// Opens from a stream in the XML persistence form (read from the current
    /// position to the end). On failure the record set stays closed and
    /// `error` says why.
    bool Open(QIODevice &source, QString *error = nullptr);
    /// Opens over records read elsewhere, on the first record.
    void Open(std::shared_ptr<TRecordStore> store);
    /// Opens empty with the given columns, ready for AddNew.
    void Open(const TFieldDefs &columns);
    void Close();
    TObjectState State() const { return m_view ? adStateOpen : adStateClosed; }
    /// Writes the records the cursor shows, in its order, in the XML
    /// persistence form. False on a write error or when closed.
    bool Save(QIODevice &target) const;
    /// A cursor over the same records; a read-only clone refuses changes.
    std::unique_ptr<TRecordSet> Clone(bool readOnly = false) const;
    bool IsReadOnly() const { return m_readOnly; }

    // --- columns
    int FieldCount() const;
    const TFieldDefs &Fields() const;
    /// Index of a column by name (case-insensitive), -1 when missing.
    int FieldIndex(QStringView name) const;
    /// The column's dynamic properties "BASETABLENAME", "BASECOLUMNNAME"
    /// (text, null when unknown) and "KEYCOLUMN" (bool); invalid for others.
    QVariant FieldProperty(int column, QStringView name) const;
    /// Value of a column in the current record (the column type's
    /// representation, DataTypes::ConvertValue); invalid when null.
    /// EDatabaseError without a current record.
    QVariant Value(int column) const;
    QVariant Value(QStringView name) const;
    void SetValue(int column, const QVariant &value);

    // --- cursor
    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void Move(int records);
    int RecordCount() const;
    /// 1-based position of the current record; -1 when there is none.
    int AbsolutePosition() const;
    TBookmark Bookmark() const;
    /// Moves to a bookmarked record; EDatabaseError when it is not shown.
    void SetBookmark(const TBookmark &bookmark);

    // --- order, filter, search
    /// Column names separated by ",", each optionally "[in brackets]" and
    /// followed by ASC or DESC; empty for the stored order. EDatabaseError on
    /// an unknown column.
    QString Sort() const { return m_sort; }
    void SetSort(const QString &sort);
    /// A filter expression (TFilterExpression, case-insensitive, "*" only with
    /// LIKE); empty shows all records. Moves to the first record.
    QString Filter() const { return m_filterText; }
    void SetFilter(const QString &criteria);
    /// Searches from the current record (after skipping `skipRecords`) in the
    /// direction for a record matching the criteria and moves to it; when none
    /// does, ends at Eof (forward) or Bof (backward). EDatabaseError on bad
    /// criteria.
    bool Find(const QString &criteria, int skipRecords = 0, TSearchDirection direction = adSearchForward);

    // --- changes
    /// Adds an empty record at the end and makes it current.
    void AddNew();
    /// Deletes the current record; the cursor moves to the next.
    void Delete();

    /// The cursor itself, for data sets that read through it; nullptr when
    /// closed.
    TRecordView *View() const { return m_view.get(); }

private:
    void CheckOpen() const;
    void CheckCurrent() const;
    void CheckWritable() const;

    std::unique_ptr<TRecordView> m_view;
    QString m_sort;
    QString m_filterText;
    bool m_readOnly = false;
};
