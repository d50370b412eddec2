#pragma once

#include "moxplatform_export.h"

#include "platform/data/DataPacket.h"
#include "platform/data/DataSet.h"
#include "platform/data/IndexDefs.h"

#include <QStringList>

#include <memory>

class IAppServer;

/// A data set that holds its records in memory and gets them from an
/// application server (RemoteServer, not owned, and ProviderName) or from a
/// data packet (Data). It logs every insert, change and delete since the last
/// apply; ApplyUpdates sends them to the server as a delta packet.
///
/// With PacketRecords above 0 the server answers a data request with that
/// many records at most, and the rest comes in further packets: on demand
/// (FetchOnDemand, when navigation passes the last record fetched; Last,
/// Locate and Lookup fetch all), or through GetNextPacket and FetchAll.
///
/// Order: IndexFieldNames (";"-separated, ascending) or IndexName, one of
/// IndexDefs; setting one clears the other.
class MOXPLATFORM_EXPORT TClientDataSet : public TDataSet
{
    Q_OBJECT
    Q_PROPERTY(QString ProviderName READ ProviderName WRITE SetProviderName)
    Q_PROPERTY(int PacketRecords READ PacketRecords WRITE SetPacketRecords)
    Q_PROPERTY(bool FetchOnDemand READ FetchOnDemand WRITE SetFetchOnDemand)
    Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    Q_PROPERTY(QString XMLData READ XMLData WRITE SetXMLData STORED false)

public:
    explicit TClientDataSet(TComponent *owner);
    ~TClientDataSet() override;

    // --- the server
    IAppServer *RemoteServer() const { return m_server; }
    void SetRemoteServer(IAppServer *server) { m_server = server; }
    QString ProviderName() const { return m_providerName; }
    void SetProviderName(const QString &name) { m_providerName = name; }
    /// Sends a request to the provider and returns its answer, a data packet
    /// of at most PacketRecords records. Setting that answer as Data lets the
    /// data set fetch the rest of the provider's result later. Raises
    /// EDatabaseError without a server; the server's errors pass on.
    QString DataRequest(const QString &request);

    // --- the data
    /// The snapshot of the records and their pending changes (the data packet
    /// of DataPacket::WriteSnapshot); empty while closed. A record being
    /// edited counts only once posted.
    QString Data() const;
    /// Replaces the records by those of a packet (and its pending changes)
    /// and opens the data set; an empty text closes it and drops the records.
    /// A malformed packet raises EDatabaseError and leaves everything as it
    /// was.
    void SetData(const QString &data);
    QString XMLData() const { return Data(); }
    void SetXMLData(const QString &data) { SetData(data); }
    /// Opens empty over new records with the columns of FieldDefs.
    void CreateDataSet();
    /// Drops every record and the change log; the data set stays open.
    void EmptyDataSet();

    // --- fetching
    /// Records a data request and each further packet brings at most; -1 all.
    int PacketRecords() const { return m_packetRecords; }
    void SetPacketRecords(int count) { m_packetRecords = count; }
    bool FetchOnDemand() const { return m_fetchOnDemand; }
    void SetFetchOnDemand(bool fetch) { m_fetchOnDemand = fetch; }
    /// Whether the provider's result has records not fetched yet.
    bool HasMoreRecords() const { return m_moreRecords; }
    /// Fetches the next packet; returns the number of records it brought.
    int GetNextPacket();
    /// Fetches every record not fetched yet.
    void FetchAll();

    // --- changes
    /// Changes since the last apply (a change that restores every original
    /// value does not count).
    int ChangeCount() const;
    /// Sends the changes to the server, at most maxErrors of them may fail
    /// (-1: any number). Returns the number that failed. The changes the
    /// server applied leave the log; those that failed stay in it, and with
    /// more errors than allowed (nothing applied), or when the answer does
    /// not name every failed change, all stay. The server's errors pass on
    /// with the log unchanged.
    int ApplyUpdates(int maxErrors);
    /// The server's reasons for the changes the last apply could not make.
    const QStringList &UpdateErrors() const { return m_updateErrors; }
    /// Takes every change as applied.
    void MergeChangeLog();
    /// Undoes every change since the last apply.
    void CancelUpdates();

    // --- order
    TIndexDefs &IndexDefs() { return m_indexDefs; }
    const TIndexDefs &IndexDefs() const { return m_indexDefs; }
    QString IndexName() const { return m_indexName; }
    /// Orders by a definition of IndexDefs; EDatabaseError when there is none
    /// of that name.
    void SetIndexName(const QString &name);
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &fieldNames);

    // --- locating: all records are fetched first
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options) override;
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    TRecordView *CursorView() const override;
    void InternalPost() override;
    void InternalDelete() override;
    bool FetchMoreRecords(bool all) override;

    /// Finishes a pending edit and, when fetching on demand, fetches every
    /// record: what locating records needs.
    void PrepareLocate();
    /// The values of fields (";"-separated) in the record at a position,
    /// its calculated fields computed in a temporary state: one value or a
    /// QVariantList.
    QVariant RecordValuesAt(int position, QStringView fieldNames);

private:
    std::shared_ptr<TRecordStore> ReadPacket(const QString &packet, DataPacket::TRowChanges &changes) const;
    void ResetView();
    void ApplyIndex();
    void ChangeIndex(const QString &name, const QString &fieldNames);
    int FetchPacket(int count);
    void ForgetAnswer();

    IAppServer *m_server = nullptr;
    QString m_providerName;
    int m_packetRecords = -1;
    bool m_fetchOnDemand = true;
    bool m_moreRecords = false;
    // The last answer of DataRequest, while the provider may have more.
    QString m_openAnswer;

    std::shared_ptr<TRecordStore> m_store;
    std::unique_ptr<TRecordView> m_view;
    DataPacket::TRowChanges m_changes;
    QStringList m_updateErrors;

    TIndexDefs m_indexDefs;
    QString m_indexName;
    QString m_indexFieldNames;
};
