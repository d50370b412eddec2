#pragma once

#include "moxframework_export.h"

#include "platform/data/ADODataSet.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class QIODevice;
class TRecordSet;

/// The data set that holds the host's answer to an SQL or code request: the
/// record-set text the host sends, loaded into a client-side static record set
/// with batch-optimistic locking, with Locate and Lookup of its own.
class MOXFRAMEWORK_EXPORT TurADODataSet : public TADODataSet
{
    Q_OBJECT

public:
    explicit TurADODataSet(TComponent *owner);
    ~TurADODataSet() override;

    /// Loads an answer already decoded to text. An empty text gives False and
    /// changes nothing; otherwise the result of LoadFromStream on the text as
    /// UTF-8.
    bool LoadFromText(const QString &Text);
    /// Loads an answer in the host's 8-bit code page (Big5) as LoadFromText does.
    bool LoadFromText(const QByteArray &Text);
    /// Closes the data set, destroys its fields and opens it over the record
    /// set read from the stream (from its start, XML persistence form). False
    /// on any error; the data set is then closed.
    virtual bool LoadFromStream(QIODevice &Stream);
    /// Writes the record set to the stream (from its start) in the XML
    /// persistence form. False without a record set or on an error.
    virtual bool SaveToStream(QIODevice &Stream);
    /// Why the last load or save failed; empty after a success.
    QString LastError() const { return FLastError; }

    /// Locate and Lookup through LocateKey: an exact, case-sensitive scan of
    /// the values as text; only with loPartialKey, when the scan finds nothing,
    /// a case-insensitive search by the partial key.
    bool Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options) override;
    QVariant Lookup(const QString &KeyFields, const QVariant &KeyValues, const QString &ResultFields) override;

    /// The table whose columns may be updated (empty in this system), and a
    /// value passed along with it that is not read.
    QString UpdateTable() const { return FUpdateTable; }
    void SetUpdateTable(const QString &TableName, const QVariant &Value = QVariant());

    /// One term of a location filter: "(name=value)" with the name in brackets
    /// when it holds a space, "Null" for a null value, dates delimited by "#",
    /// text by "'" (by "#" when it holds "'") and, with Partial and a value,
    /// " like " and a trailing "*".
    static QString FilterTerm(const TField *Field, const QVariant &Value, bool Partial);

protected:
    void InternalOpen() override;
    void DestroyLookupCursor() override;

    /// Sets the provider flags of the fields from the record set's column
    /// description of TableName; nothing when it is empty.
    void ApplyKeyInfo(const QString &TableName);
    /// Finds the record whose key fields hold the values. With SyncCursor the
    /// data set's record set moves to it; without, its values are copied into
    /// the temporary record buffer. Any error counts as not found.
    bool LocateKey(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options, bool SyncCursor);

private:
    bool ScanExact(const QList<TField *> &fields, const QVariantList &values);

    QString FUpdateTable;
    QVariant FUpdateValue;
    std::unique_ptr<TRecordSet> FLookupCursor;
    TRecordBuffer FFilterBuffer;
    QString FLastError;
};
