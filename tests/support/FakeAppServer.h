#pragma once

// An application server in the test process: providers over tables held in
// memory, data requests in packets, optimistic updates in one transaction.

#include "platform/data/AppServer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TRecordStore;

class TFakeAppServer : public IAppServer
{
public:
    TFakeAppServer();
    ~TFakeAppServer() override;

    /// Serves the rows of a data packet under a provider name; keyFields
    /// (";"-separated) must be unique among them.
    void SetTable(const QString &provider, const QString &dataPacket, const QString &keyFields);
    /// The provider's rows as a data packet.
    QString Table(const QString &provider) const;
    /// The provider's rows.
    const TRecordStore &Store(const QString &provider) const;

    /// Every call raises EServerUnreachable while set.
    bool Unreachable = false;
    /// The answer of the next DataRequest or GetRecords when set (the
    /// provider's result stays where it was).
    QString NextAnswer;
    /// ApplyUpdates counts its failed changes but leaves them out of the answer.
    bool OmitFailedRows = false;
    /// What the client asked for.
    QStringList Requests;
    QList<int> GetRecordsCounts;
    QStringList Deltas;
    QString ConnectionString;
    QString ProviderMetaData;

    void SetConnectionString(const QString &connectionString) override;
    void SetProviderMetaData(const QString &metaData) override;
    QList<QStringList> GetFieldTable() override;
    QString DataRequest(const QString &provider, const QString &request, int packetRecords) override;
    QString GetRecords(const QString &provider, int count, int &recordsOut) override;
    QString ApplyUpdates(const QString &provider, const QString &delta, int maxErrors, int &errorCount) override;

private:
    struct TProvider;
    TProvider &Provider(const QString &provider);
    const TProvider &Provider(const QString &provider) const;
    QString Packet(TProvider &provider, int count, int &recordsOut);
    void CheckReachable() const;

    QHash<QString, std::shared_ptr<TProvider>> m_providers;
};
