#pragma once

#include "moxplatform_export.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

class QIODevice;
class TRecordStore;

/// Reads a record set in the XML persistence form into a record store.
///
/// The text arrives as UTF-8 in pieces of any size (Feed); only the schema
/// and a bounded window of rows are held as a document at any time, so memory
/// stays close to the size of the records themselves. Namespaces are resolved
/// by URI, never by prefix. A column whose name is not an XML name is read by
/// its alias with the real name from rs:name. NULL is an absent attribute.
///
/// The input is rejected (with a message) when it is not well-formed, is not
/// a record set (no schema, no rs:data), ends early, names a type the reader
/// does not know, has a row attribute the schema lacks, or has a value that
/// does not read as its column's type.
class MOXPLATFORM_EXPORT TRecordSetReader
{
public:
    TRecordSetReader();
    ~TRecordSetReader();
    TRecordSetReader(const TRecordSetReader &) = delete;
    TRecordSetReader &operator=(const TRecordSetReader &) = delete;

    /// Hint: the total input size, to reserve the records' storage once.
    void SetExpectedSize(qint64 bytes);
    /// Takes the next piece of the text. False once the input was rejected.
    bool Feed(QByteArrayView utf8);
    /// Ends the input: the records, or nullptr when the input was rejected.
    std::shared_ptr<TRecordStore> Finish();
    QString ErrorString() const;

    /// Reads a device from its current position to its end.
    static std::shared_ptr<TRecordStore> Read(QIODevice &device, QString *error = nullptr);
    /// Reads a complete text.
    static std::shared_ptr<TRecordStore> Read(QByteArrayView utf8, QString *error = nullptr);

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};
