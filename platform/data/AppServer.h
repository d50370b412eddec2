#pragma once

#include "moxplatform_export.h"

#include "platform/core/Exception.h"

#include <QString>
#include <QStringList>
#include <QVariant>

/// A provider call that failed on the server or on the way to it. The
/// message is the server's reason as it gave it.
MOX_DECLARE_EXCEPTION(EAppServerError, Exception, MOXPLATFORM_EXPORT)

/// The server cannot be reached (not running, gone away, no answer within
/// the call's time-out).
MOX_DECLARE_EXCEPTION(EServerUnreachable, EAppServerError, MOXPLATFORM_EXPORT)

/// What a client data set asks of the application server that serves it.
/// Every packet is the XML data packet of DataPacket; a provider is named on
/// every call, so one server object serves several providers.
///
/// One object stands for one connection: the connection's settings
/// (ConnectionString, ProviderMetaData) and each provider's open result are
/// kept per connection, never shared between two clients.
class MOXPLATFORM_EXPORT IAppServer
{
public:
    virtual ~IAppServer() = default;

    /// The connection string of the company database the providers read.
    virtual void SetConnectionString(const QString &connectionString) = 0;
    /// The table description (XML, "Projects\Project\TableInfo" with
    /// "Unique_Table" and "Unique_Keys") that the provider "dspProxy" serves.
    virtual void SetProviderMetaData(const QString &metaData) = 0;
    /// The field table: row 0 the client's field names, row 1 the server's
    /// column names, in column order.
    virtual QList<QStringList> GetFieldTable() = 0;

    /// Answers a data request. For "dspProxy" the request is the filter
    /// packet "<MOX><ServerPack MaxRows=…><Filter/><OrderBy/></ServerPack></MOX>"
    /// and the answer a data packet with the matching rows: MaxRows 0 or below
    /// means no limit. Values of the filter never change the structure of the
    /// statement the server runs. The request opens the provider's result;
    /// when packetRecords is above 0 the answer holds at most that many rows
    /// and the rest is fetched by GetRecords.
    virtual QString DataRequest(const QString &provider, const QString &request, int packetRecords) = 0;

    /// The next rows of the provider's open result, at most count of them
    /// (count below 0: all that remain). recordsOut is the number returned;
    /// a packet with fewer rows than asked for ends the result.
    virtual QString GetRecords(const QString &provider, int count, int &recordsOut) = 0;

    /// Applies a delta packet (rows with RowState 4 insert, 2 delete, 1 the
    /// original values of a change followed by a row with RowState 8 holding
    /// the changed values; DataPacket tells a value set to NULL from one left
    /// unchanged) in one transaction. An update or delete whose original
    /// values no longer match the stored row counts as an error. With more
    /// errors than maxErrors (maxErrors −1: any number is allowed) nothing is
    /// applied. Returns the rows that failed as a delta packet (empty when
    /// none) and their count in errorCount.
    virtual QString ApplyUpdates(const QString &provider, const QString &delta, int maxErrors, int &errorCount) = 0;
};
