#pragma once

#include "moxplatform_export.h"

#include "platform/data/DataSet.h"

#include <memory>

class TRecordSet;

/// A data set over a record set (TRecordSet): its fields are the record set's
/// columns, its cursor is the record set's cursor.
class MOXPLATFORM_EXPORT TADODataSet : public TDataSet
{
    Q_OBJECT
    Q_PROPERTY(TCommandType CommandType READ CommandType WRITE SetCommandType)
    Q_PROPERTY(TCursorLocation CursorLocation READ CursorLocation WRITE SetCursorLocation)
    Q_PROPERTY(TCursorType CursorType READ CursorType WRITE SetCursorType)
    Q_PROPERTY(TADOLockType LockType READ LockType WRITE SetLockType)
    Q_PROPERTY(QString Sort READ Sort WRITE SetSort)

public:
    enum TCommandType { cmdUnknown, cmdText, cmdTable, cmdStoredProc, cmdFile, cmdTableDirect };
    Q_ENUM(TCommandType)
    enum TCursorLocation { clUseServer, clUseClient };
    Q_ENUM(TCursorLocation)
    enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
    Q_ENUM(TCursorType)
    enum TADOLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
    Q_ENUM(TADOLockType)

    explicit TADODataSet(TComponent *owner);
    ~TADODataSet() override;

    /// The record set read; assigning one closes the data set first.
    const std::shared_ptr<TRecordSet> &Recordset() const { return m_recordset; }
    void SetRecordset(std::shared_ptr<TRecordSet> recordset);
    /// Opens over a new empty record set with the columns of FieldDefs.
    void CreateDataSet();
    /// False also with a read-only lock or a read-only record set.
    bool CanModify() const override;

    TCommandType CommandType() const { return m_commandType; }
    void SetCommandType(TCommandType type) { m_commandType = type; }
    TCursorLocation CursorLocation() const { return m_cursorLocation; }
    void SetCursorLocation(TCursorLocation location) { m_cursorLocation = location; }
    TCursorType CursorType() const { return m_cursorType; }
    void SetCursorType(TCursorType type) { m_cursorType = type; }
    TADOLockType LockType() const { return m_lockType; }
    void SetLockType(TADOLockType type) { m_lockType = type; }
    /// The record set's order ("A, B DESC"); kept for the next open.
    QString Sort() const { return m_sort; }
    void SetSort(const QString &sort);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    TRecordView *CursorView() const override;

private:
    std::shared_ptr<TRecordSet> m_recordset;
    TCommandType m_commandType = cmdText;
    TCursorLocation m_cursorLocation = clUseClient;
    TCursorType m_cursorType = ctStatic;
    TADOLockType m_lockType = ltOptimistic;
    QString m_sort;
};
