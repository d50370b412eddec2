#pragma once

#include "moxplatform_export.h"

#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/data/DataTypes.h"
#include "platform/data/FieldDefs.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class TDataSet;
class TDataSource;
class TField;
class TFilterExpression;
class TRecordStore;
class TRecordView;

/// Signature of the data set events.
using TDataSetNotifyEvent = void(TDataSet *DataSet);

/// A position in a data set that survives sorting, filtering and other edits.
struct TBookmark
{
    int Row = -1;
    bool IsNull() const { return Row < 0; }
    friend bool operator==(const TBookmark &, const TBookmark &) = default;
};

/// Values of one record, one slot per field; what edits and temporary states
/// work on.
using TRecordBuffer = QList<QVariant>;

/// What a data set tells its data sources.
enum class TDataEvent {
    FieldChange,   ///< a field of the current record changed
    RecordChange,  ///< the current record changed as a whole
    DataSetChange, ///< records were added, removed, reordered, or the data set opened
    DataSetScroll, ///< the current record moved
    LayoutChange,  ///< fields were added, removed, moved or shown/hidden
    UpdateState,   ///< the state changed
};

/// A data set: records with typed fields, a current record, states, events.
///
/// The records live in a column store (TRecordStore) shared by every cursor
/// over it; a data set reads them through a TRecordView (record order, filter,
/// position) that the derived class supplies. Field access, First, Next,
/// Prior, Last and RecNo are O(1).
///
/// Eof and Bof follow the platform: after First, Bof is true; Next on the last
/// record sets Eof and stays there; after Last, Eof is true. An empty data set
/// has both.
///
/// The event properties come first, in the order in which they are suspended
/// and restored by name: AfterScroll, AfterEdit, AfterInsert, AfterOpen,
/// AfterPost, AfterDelete, BeforeEdit, BeforeInsert, BeforeOpen, BeforePost,
/// BeforeDelete, OnCalcFields, OnNewRecord. Every handler has the signature
/// TDataSetNotifyEvent.
class MOXPLATFORM_EXPORT TDataSet : public TComponentObject
{
    Q_OBJECT
    Q_PROPERTY(TMethod AfterScroll READ AfterScroll WRITE SetAfterScroll)
    Q_PROPERTY(TMethod AfterEdit READ AfterEdit WRITE SetAfterEdit)
    Q_PROPERTY(TMethod AfterInsert READ AfterInsert WRITE SetAfterInsert)
    Q_PROPERTY(TMethod AfterOpen READ AfterOpen WRITE SetAfterOpen)
    Q_PROPERTY(TMethod AfterPost READ AfterPost WRITE SetAfterPost)
    Q_PROPERTY(TMethod AfterDelete READ AfterDelete WRITE SetAfterDelete)
    Q_PROPERTY(TMethod BeforeEdit READ BeforeEdit WRITE SetBeforeEdit)
    Q_PROPERTY(TMethod BeforeInsert READ BeforeInsert WRITE SetBeforeInsert)
    Q_PROPERTY(TMethod BeforeOpen READ BeforeOpen WRITE SetBeforeOpen)
    Q_PROPERTY(TMethod BeforePost READ BeforePost WRITE SetBeforePost)
    Q_PROPERTY(TMethod BeforeDelete READ BeforeDelete WRITE SetBeforeDelete)
    Q_PROPERTY(TMethod OnCalcFields READ OnCalcFields WRITE SetOnCalcFields)
    Q_PROPERTY(TMethod OnNewRecord READ OnNewRecord WRITE SetOnNewRecord)
    Q_PROPERTY(TMethod BeforeScroll READ BeforeScroll WRITE SetBeforeScroll)
    Q_PROPERTY(TMethod BeforeClose READ BeforeClose WRITE SetBeforeClose)
    Q_PROPERTY(TMethod AfterClose READ AfterClose WRITE SetAfterClose)
    Q_PROPERTY(TMethod BeforeCancel READ BeforeCancel WRITE SetBeforeCancel)
    Q_PROPERTY(TMethod AfterCancel READ AfterCancel WRITE SetAfterCancel)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
    Q_PROPERTY(DataTypes::TFilterOptions FilterOptions READ FilterOptions WRITE SetFilterOptions)

public:
    explicit TDataSet(TComponent *owner);
    ~TDataSet() override;

    // --- opening and state
    void Open();
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active);
    TDataSetState State() const { return m_state; }
    /// Raises EDatabaseError when the data set is closed.
    void CheckActive() const;

    // --- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    /// Moves by `distance` records (negative: backwards); returns the distance
    /// moved.
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    /// 1-based number of the current record; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);
    int RecordCount() const;

    // --- bookmarks
    TBookmark GetBookmark() const;
    /// Moves to the bookmarked record; EDatabaseError when it is not there.
    void GotoBookmark(const TBookmark &bookmark);
    bool BookmarkValid(const TBookmark &bookmark) const;
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmark &bookmark) { GotoBookmark(bookmark); }

    // --- fields
    int FieldCount() const { return int(m_fields.size()); }
    TField *Fields(int index) const;
    const QList<TField *> &FieldList() const { return m_fields; }
    /// The field of that name (case-insensitive); EDatabaseError when missing.
    TField *FieldByName(QStringView name) const;
    /// The field of that name (case-insensitive), or nullptr.
    TField *FindField(QStringView name) const;
    /// The fields named in a ";"-separated list, in list order; EDatabaseError
    /// when one is missing.
    QList<TField *> GetFieldList(QStringView fieldNames) const;
    /// Values of the fields named in a ";"-separated list: one value, or a
    /// QVariantList for several.
    QVariant FieldValues(QStringView fieldNames) const;
    /// Column descriptions of the record source; filled when the data set
    /// opens, or set beforehand to create a record source (CreateDataSet).
    const TFieldDefs &FieldDefs() const { return m_fieldDefs; }
    TFieldDefs &FieldDefs() { return m_fieldDefs; }

    // --- locating
    /// Moves to the first record whose key fields (";"-separated) equal the
    /// values (one value, or a QVariantList for several). With
    /// loCaseInsensitive text compares without regard to case; with
    /// loPartialKey a text value matches a field that begins with it. A null
    /// value matches a null field. Returns whether a record was found; the
    /// current record stays when none was.
    virtual bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options);
    /// The values of resultFields in the first record whose key fields equal
    /// the values (one value, or a QVariantList for several result fields),
    /// without moving; null when there is none.
    virtual QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // --- filtering
    /// Filter expression: comparisons of fields with literals ("[F]='x'",
    /// "G IS NULL", "H >= 10", "D = #2006-01-01#"), joined with AND, OR, NOT
    /// and parentheses. A text literal ending in "*" compares a prefix unless
    /// foNoPartialCompare is set. Applied while Filtered is set.
    QString Filter() const { return m_filter; }
    void SetFilter(const QString &filter);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(TFilterOptions options);

    // --- data-aware controls
    /// Suspends the notification of data sources; calls nest. The last
    /// EnableControls sends what was held back.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // --- editing
    /// True when records may be changed (open, and the record source allows it).
    virtual bool CanModify() const;
    /// Puts the current record in edit state.
    void Edit();
    /// Starts a new record before the current one.
    void Insert();
    /// Starts a new record after the last one.
    void Append();
    /// Stores the record being edited or inserted; required fields must have
    /// values.
    void Post();
    /// Drops the changes of the record being edited or inserted.
    void Cancel();
    /// Deletes the current record.
    void Delete();
    /// Posts a modified record being edited, cancels an unmodified one.
    void CheckBrowseMode();
    /// True when a field of the record being edited or inserted was changed.
    bool Modified() const { return m_modified; }
    /// Brings fields and data sources up to date with the record source after
    /// the cursor was moved underneath.
    void Resync();

    /// Value of a field in the record at 0-based position `index`, without
    /// moving (grids): the value or the text the field shows.
    QVariant FieldValueAt(const TField *field, int index);
    QString DisplayTextAt(const TField *field, int index);

    // --- event properties
    TMethod AfterScroll() const { return m_afterScroll; }
    void SetAfterScroll(const TMethod &m) { m_afterScroll = m; }
    TMethod AfterEdit() const { return m_afterEdit; }
    void SetAfterEdit(const TMethod &m) { m_afterEdit = m; }
    TMethod AfterInsert() const { return m_afterInsert; }
    void SetAfterInsert(const TMethod &m) { m_afterInsert = m; }
    TMethod AfterOpen() const { return m_afterOpen; }
    void SetAfterOpen(const TMethod &m) { m_afterOpen = m; }
    TMethod AfterPost() const { return m_afterPost; }
    void SetAfterPost(const TMethod &m) { m_afterPost = m; }
    TMethod AfterDelete() const { return m_afterDelete; }
    void SetAfterDelete(const TMethod &m) { m_afterDelete = m; }
    TMethod BeforeEdit() const { return m_beforeEdit; }
    void SetBeforeEdit(const TMethod &m) { m_beforeEdit = m; }
    TMethod BeforeInsert() const { return m_beforeInsert; }
    void SetBeforeInsert(const TMethod &m) { m_beforeInsert = m; }
    TMethod BeforeOpen() const { return m_beforeOpen; }
    void SetBeforeOpen(const TMethod &m) { m_beforeOpen = m; }
    TMethod BeforePost() const { return m_beforePost; }
    void SetBeforePost(const TMethod &m) { m_beforePost = m; }
    TMethod BeforeDelete() const { return m_beforeDelete; }
    void SetBeforeDelete(const TMethod &m) { m_beforeDelete = m; }
    TMethod OnCalcFields() const { return m_onCalcFields; }
    void SetOnCalcFields(const TMethod &m) { m_onCalcFields = m; }
    TMethod OnNewRecord() const { return m_onNewRecord; }
    void SetOnNewRecord(const TMethod &m) { m_onNewRecord = m; }
    TMethod BeforeScroll() const { return m_beforeScroll; }
    void SetBeforeScroll(const TMethod &m) { m_beforeScroll = m; }
    TMethod BeforeClose() const { return m_beforeClose; }
    void SetBeforeClose(const TMethod &m) { m_beforeClose = m; }
    TMethod AfterClose() const { return m_afterClose; }
    void SetAfterClose(const TMethod &m) { m_afterClose = m; }
    TMethod BeforeCancel() const { return m_beforeCancel; }
    void SetBeforeCancel(const TMethod &m) { m_beforeCancel = m; }
    TMethod AfterCancel() const { return m_afterCancel; }
    void SetAfterCancel(const TMethod &m) { m_afterCancel = m; }

protected:
    /// Where field values are read from: a record of a store, a buffer, or
    /// both (data fields from the store row, calculated fields from the buffer).
    struct TRecordRef
    {
        const TRecordStore *Store = nullptr;
        int Row = -1;
        TRecordBuffer *Buffer = nullptr;
        bool BufferHoldsData = false;
    };

    /// Opens the record source: FieldDefs filled, the cursor view ready, then
    /// CreateFields (the base work of every override).
    virtual void InternalOpen() = 0;
    /// Closes the record source.
    virtual void InternalClose() = 0;
    /// The cursor the data set reads; nullptr while closed.
    virtual TRecordView *CursorView() const = 0;
    /// Writes the record being posted; the default stores the edit buffer in
    /// the cursor's store.
    virtual void InternalPost();
    /// Deletes the current record; the default marks it deleted in the store.
    virtual void InternalDelete();
    /// Drops what was prepared for locating records.
    virtual void DestroyLookupCursor();
    /// Called when the cursor view's record order or filter must be rebuilt.
    virtual void ApplyFilter();
    /// Brings more records of the record source into the cursor (a data set
    /// that fetches on demand): all that remain, or the next packet. Returns
    /// whether records were added; the default has none to add.
    virtual bool FetchMoreRecords(bool all);

    /// Creates default fields for FieldDefs unless persistent fields exist,
    /// then binds every data field to its column (EDatabaseError when a
    /// persistent field has no column).
    void CreateFields();
    /// Destroys the default fields.
    void DestroyFields();

    // Events and notifications. Most events have no handler, and a report
    // moves through every record: the check for one is inline.
    void DoBeforeScroll() { CallEvent(m_beforeScroll); }
    void DoAfterScroll() { CallEvent(m_afterScroll); }
    void DataEvent(TDataEvent event, TField *field = nullptr, int info = 0);
    void CallEvent(const TMethod &event)
    {
        if (!event.IsEmpty())
            CallHandler(event);
    }

    // Temporary states: fields read the record the state designates.
    TDataSetState SetTempState(TDataSetState state);
    void RestoreState(TDataSetState state);
    /// The record read in dsFilter state: a store row, calculated values from
    /// the buffer.
    void SetFilterRecord(const TRecordStore *store, int row, TRecordBuffer *buffer = nullptr);
    /// The buffer of temporary values (Lookup): sized to the fields.
    TRecordBuffer &TempBuffer();
    /// Copies the data field values of a store row into a buffer.
    void FillBuffer(TRecordBuffer &buffer, const TRecordStore &store, int row) const;
    /// Computes the calculated fields of a record into its buffer (OnCalcFields
    /// in dsCalcFields state).
    void CalculateFields(const TRecordRef &record);
    /// The record the fields read in the current state.
    TRecordRef ActiveRecord();
    /// The cursor whose current record the fields read, in browse state while
    /// no other row is peeked; nullptr otherwise (ActiveRecord tells). Asked
    /// for every value a report prints: inline, and read anew each time, as
    /// the cursor may move or be replaced underneath (a record set's own
    /// navigation, reopening it).
    const TRecordView *BrowseCursor() const
    {
        return m_peekRow < 0 && (m_state == dsBrowse || m_state == dsBlockRead) ? CursorView() : nullptr;
    }
    /// FieldValues of the named fields as they read in a record (in
    /// dsCalcFields state, so calculated values come from its buffer).
    QVariant RecordFieldValues(const TRecordRef &record, QStringView fieldNames);
    bool HasCalcFields() const { return m_calcFieldCount > 0; }

    /// Re-reads the current position from the cursor (after it was moved by
    /// something other than the data set).
    void CursorPosChanged();
    /// Closes without events and notifications; derived destructors call it
    /// while their record source still exists.
    void CloseSilently();
    /// The filter expression of Filter/FilterOptions, or nullptr when not
    /// filtered.
    std::shared_ptr<const TFilterExpression> ActiveFilter() const;

private:
    friend class TField;
    friend class TDataSource;

    void SetState(TDataSetState state);
    void OpenCursor();
    void CloseCursor();
    void AfterCursorMoved(bool fireDataEvent);
    void RecalcCurrent();
    void InitEditBuffer(bool fromCurrent);
    void StartInsert(bool append);
    QVariant GetFieldValue(const TField *field);
    void SetFieldValue(TField *field, const QVariant &value);
    void AddField(TField *field);
    void RemoveField(TField *field);
    void MoveField(TField *field, int index);
    void AddDataSource(TDataSource *source);
    void RemoveDataSource(TDataSource *source);
    void NotifySources(TDataEvent event, TField *field, int info);
    void CallHandler(const TMethod &event);
    void CheckFieldsClosed() const;
    bool RecordMatches(const QList<TField *> &fields, const QVariantList &values, int position, TLocateOptions options);
    int FindRecord(const QString &keyFields, const QVariant &keyValues, TLocateOptions options);
    void DetachAll();

    TDataSetState m_state = dsInactive;
    QList<TField *> m_fields;
    TFieldDefs m_fieldDefs;
    QList<QPointer<TDataSource>> m_dataSources;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    int m_disableCount = 0;
    bool m_pendingChange = false;
    bool m_pendingState = false;
    int m_calcFieldCount = 0;
    int m_slotCount = 0;

    // Edit and insert.
    TRecordBuffer m_editBuffer;
    int m_editRow = -1;     // store row edited; -1 while inserting
    int m_insertIndex = -1; // view position of the inserted record
    // Calculated values of the current record in browse state.
    TRecordBuffer m_calcBuffer;
    TRecordBuffer m_tempBuffer;
    TRecordRef m_calcRecord;   // record being calculated (dsCalcFields)
    TRecordRef m_filterRecord; // record read in dsFilter
    // Record shown to field reads while a grid reads another row.
    int m_peekRow = -1;
    TRecordBuffer m_peekBuffer;
    bool m_silent = false;

    QString m_filter;
    bool m_filtered = false;
    TFilterOptions m_filterOptions;

    TMethod m_afterScroll, m_afterEdit, m_afterInsert, m_afterOpen, m_afterPost, m_afterDelete;
    TMethod m_beforeEdit, m_beforeInsert, m_beforeOpen, m_beforePost, m_beforeDelete;
    TMethod m_onCalcFields, m_onNewRecord;
    TMethod m_beforeScroll, m_beforeClose, m_afterClose, m_beforeCancel, m_afterCancel;
};
