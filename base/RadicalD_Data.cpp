// The data module and its server: connection and set-up, reading and
// refreshing the master, and saving it with retries.
#include "base/RadicalD.h"

#include "base/Radical.h"
#include "base/urClientDataSet.h"
#include "base/urCommon.h"
#include "base/urInterpreter.h"
#include "host/urDecoder.h"
#include "platform/data/AppServer.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DCOMConnection.h"
#include "platform/data/Field.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Both states count: dsEdit for an existing record and dsInsert for a new one not yet posted.
bool Editing(const TDataSet *dataSet)
{
    return dataSet->State() == dsEdit || dataSet->State() == dsInsert;
}

// Waits below a second, letting the user interface paint meanwhile (the
// user's input waits: the save is still running).
void RandomPause()
{
    // Clients that collided on the same number wait different times, 0 to 999 ms, and so are less
    // likely to collide again. The nested loop keeps handling timers and paint events, so other
    // code can run during a save.
    QEventLoop loop;
    QTimer::singleShot(int(QRandomGenerator::global()->bounded(1000)), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// ---- creation and server ------------------------------------------------------------------

void TdmRadical::DataModuleCreate()
{
    // The context comes first because SetupServer passes FConnectString on to the server. With a
    // null server SetupServer returns at once, FPhantom stays nullptr, and a later SaveMaster
    // reports that no server is available.
    ReadContext();
    FServer = ConnectServer();
    try {
        SetupServer(FServer);
    } catch (const EAppServerError &e) {
        // The server went away during the set-up: the module works without it.
        cdsMaster->SetRemoteServer(nullptr);
        FServer = nullptr;
        // FServer was obtained from this connection, so the master is detached and the pointer
        // cleared before the connection is deleted.
        delete FConnection;
        FConnection = nullptr;
        ShowServerError(e);
    }
}

void TdmRadical::SetupServer(IAppServer *Connection)
{
    const QString description = ipMaster->Metaphor().Text();
    if (description.trimmed().isEmpty() || !Connection)
        return;
    Connection->SetConnectionString(FConnectString);
    Connection->SetProviderMetaData(description);
    cdsMaster->SetRemoteServer(Connection);
    // A description with parameters leaves the master closed, and OpenMaster has to be called once
    // their values are known.
    if (!ipMaster->HasParams())
        OpenMaster({}, {}, -1);
    // The working copy is created once; a second set-up only points it at the master's current
    // server and provider.
    if (!FPhantom) {
        FPhantom = new TClientDataSet(this);
        FPhantom->SetName(u"cdsPhantom"_s);
    }
    FPhantom->SetRemoteServer(cdsMaster->RemoteServer());
    FPhantom->SetProviderName(cdsMaster->ProviderName());
}

void TdmRadical::LoadFieldTable()
{
    if (!FServer)
        return;
    try {
        const QList<QStringList> rows = FServer->GetFieldTable();
        // value() gives an empty list for a missing row, so a short answer from the server leaves
        // an empty table instead of failing on the index.
        FFieldTable = {rows.value(0), rows.value(1)};
    } catch (const EAppServerError &e) {
        // Keys are then looked up by the client's field names.
        ShowServerError(e);
    }
}

void TdmRadical::ShowServerError(const Exception &error) const
{
    Dialogs::MessageBox(u"無法連線到應用程式伺服器：\r\n"_s + error.Message(), u"應用程式伺服器"_s,
                        MB_OK | MB_ICONERROR);
}

// ---- reading data -------------------------------------------------------------------------

void TdmRadical::OpenMaster(const QString &Filter, const QString &OrderBy, int MaxRows)
{
    QString order = OrderBy;
    // The caller's order wins, then FOrderBy, then the keys with their separator changed: "K1;K2"
    // becomes "K1,K2". The same text goes into the request and into the local sort.
    if (order.isEmpty())
        order = FOrderBy.isEmpty() ? QString(ipMaster->UniqueKeys()).replace(u';', u',') : FOrderBy;
    {
        DataSetUtils::TEventsDetached detached(cdsMaster);
        RequestData(cdsMaster, Filter, MaxRows, order);
        DataSetUtils::SetSortOrder(cdsMaster, order);
    }
    if (cdsMaster->Active())
        cdsMaster->First();
}

void TdmRadical::RequestData(TClientDataSet *DataSet, const QString &Filter, int MaxRows, const QString &OrderBy)
{
    const DataSetUtils::TEventsDetached controlsDisabled(DataSet, false);
    // Reload relies on this to empty a data set without asking the server. On a closed data set -1
    // does not stop here and is sent with the request.
    if (MaxRows == -1 && DataSet->Active()) {
        DataSet->EmptyDataSet();
        return;
    }
    if (!FDecoder)
        throw EDatabaseError(u"%1 DataRequest 發生錯誤: no connector"_s.arg(DataSet->Name()));
    try {
        DataSet->SetData(DataSet->DataRequest(FDecoder->BuildFilterPacket(Filter, OrderBy, MaxRows)));
    } catch (const EServerUnreachable &e) {
        // The exception type is kept while the text is extended, because SaveMaster shows an
        // unreachable server differently from other errors.
        throw EServerUnreachable(DataRequestError(DataSet, e));
    } catch (const Exception &e) {
        throw EAppServerError(DataRequestError(DataSet, e));
    }
    // Keys are marked after the data is loaded; CopyData and the retry in SaveDirectly do the same
    // after their own SetData.
    MarkKeyFields(DataSet);
}

QString TdmRadical::DataRequestError(const TDataSet *dataSet, const Exception &error) const
{
    // The window's class name heads the message. Without an owner that first line is empty.
    const QObject *window = Owner() ? Owner()->Self() : nullptr;
    return (window ? QString::fromLatin1(window->metaObject()->className()) : QString()) + u"\r\n"_s + dataSet->Name()
           + u" DataRequest 發生錯誤"_s + u"\r\n"_s + error.Message();
}

void TdmRadical::MarkKeyFields(TDataSet *dataSet) const
{
    const QList<TField *> keys = KeyFields(dataSet);
    // The key flag is added to the field's other provider flags, which stay as they are.
    for (TField *key : keys)
        key->SetProviderFlags(key->ProviderFlags() | pfInKey);
}

bool TdmRadical::HasPendingChanges() const
{
    // A record still being edited is tested by state, since its values are not posted yet; the
    // change count is read only on an open data set.
    return Editing(cdsMaster) || (cdsMaster->Active() && cdsMaster->ChangeCount() > 0);
}

bool TdmRadical::Reload(bool Refetch)
{
    // Here the master keeps its list and the working copy receives the single fetched record. In
    // the other mode the roles swap: the master's records are parked in the working copy before
    // the fetch overwrites the master. Failures arrive as exceptions, so the result is true on
    // both paths.
    if (FUsePhantom) {
        if (Refetch)
            RefetchRecord(cdsMaster, FPhantom);
        else
            RequestData(FPhantom, {}, -1, {});
        return true;
    }
    CopyData(false);
    if (Refetch)
        RefetchRecord(FPhantom, cdsMaster);
    else
        RequestData(cdsMaster, {}, -1, {});
    return true;
}

void TdmRadical::RefetchRecord(TClientDataSet *Source, TClientDataSet *Dest)
{
    // The closing MergeChangeLog covers the whole of Source, not just the refreshed record, so
    // changes in Source that still have to be sent must be applied before this call.
    if (!Source || !Dest || !Source->Active())
        return;
    if (Source->Eof() && !Source->IsEmpty() && Source->State() == dsBrowse)
        Source->Last();
    bool found = false;
    // If "A1" is gone from the server, it is deleted here and the loop asks for the record that
    // becomes current, say "A2". It ends when one is found, Source is empty or no key filter can
    // be built.
    while (!Source->IsEmpty() && !found) {
        const QString filter = DataSetUtils::KeyFilter(Source, KeyFieldTable(Source));
        if (filter.isEmpty())
            break; // without a key every record would come back as this one
        RequestData(Dest, filter, 0, {});
        if (Dest->IsEmpty()) {
            // Gone from the server: gone here too.
            Source->Delete();
        } else {
            DataSetUtils::CopyRecord(Dest, Source, true, false);
            found = true;
        }
    }
    // What the server holds is no change of the user's.
    Source->MergeChangeLog();
}

void TdmRadical::CopyData(bool ToMaster)
{
    TClientDataSet *from = ToMaster ? FPhantom : cdsMaster;
    TClientDataSet *to = ToMaster ? cdsMaster : FPhantom;
    if (!from || !to)
        return;
    // The position is read before the load and set only when positive, so an empty source moves
    // nothing.
    const int recNo = from->RecNo();
    to->SetData(from->Data());
    MarkKeyFields(to);
    if (to->Active() && recNo > 0)
        to->SetRecNo(recNo);
}

// ---- saving -------------------------------------------------------------------------------

TdmRadical::TKeyTexts TdmRadical::KeyTexts() const
{
    TKeyTexts texts;
    QStringList names, values, labels, raw;
    const QList<TField *> keys = KeyFields(cdsMaster);
    for (const TField *key : keys) {
        names.append(key->FieldName());
        // Values "O'1" and "2" give Values "O''1;2" but ValuesBar "O'1;|2". The latter stays raw
        // because SaveMaster quotes it as a whole for its SQL.
        values.append(QString(key->AsString()).replace(u"'"_s, u"''"_s));
        raw.append(key->AsString());
        labels.append(key->DisplayLabel());
    }
    texts.Names = names.join(u';');
    texts.Values = values.join(u';');
    if (const TField *date = FNumberDateField.isEmpty() ? nullptr : cdsMaster->FindField(FNumberDateField))
        texts.Values += u'\t' + date->AsString();
    texts.ValuesBar = raw.join(u";|"_s);
    texts.Labels = labels.join(u';');
    return texts;
}

bool TdmRadical::SaveMaster(bool Saving)
{
    // Action and adding are fixed before Post, which ends the insert state they depend on. FNoLog
    // silences saves only; a delete is still logged.
    const int action = !Saving ? raDelete : FNoLog ? raNone : DataState() == 2 ? raAdd : raChange;
    const bool adding = Saving && DataState() == 2;
    // Read once before posting, so that the log has a key even when Post raises.
    TKeyTexts keys = KeyTexts();
    bool result = true;
    bool applied = false;
    const QScopedValueRollback<bool> saving(FSaving, true);
    try {
        if (Editing(cdsMaster))
            cdsMaster->Post();
        // The key of a numbered record is known once it has its number.
        keys = KeyTexts();
        // Tested after the post, so without a server the user's entries remain in the master as a
        // posted change.
        if (!FServer || !FPhantom)
            throw EServerUnreachable(u"沒有可用的應用程式伺服器，資料無法存檔。"_s);
        applied = FUsePhantom ? SaveThroughPhantom(Saving, keys) : SaveDirectly(Saving, adding, keys);
        if (FPhantom && FPhantom->Active())
            FPhantom->EmptyDataSet();
    } catch (const EAbort &) {
        // A cancelled post ends the save without a message from here.
        result = false;
    } catch (const EServerUnreachable &e) {
        result = false;
        ShowServerError(e);
    } catch (const Exception &e) {
        result = false;
        Dialogs::MessageBox(u"存檔時發生錯誤：\r\n"_s + e.Message(), Window() ? Window()->windowTitle() : QString(),
                            MB_OK | MB_ICONERROR);
    }

    // Rows tied to the deleted record go only after the server accepted the delete. The key text
    // was taken beforehand, since the master may now stand on another record.
    if (result && applied && !Saving && FDecoder) {
        QString answer;
        FDecoder->RequestSql(u"delete from MOXBGA where BGA001 = "_s
                                 + urCommon::QuotedStr(FDecoder->GetValue(TurDecoder::AppInfo, u"Name"_s))
                                 + u" and BGA002 = "_s + urCommon::QuotedStr(keys.ValuesBar),
                             0, answer);
    }
    // A change the server refused is logged as failed, though the result
    // stays true (the user was told and the record reloaded).
    if (action != raNone)
        LogRecordAction(action, keys.Names, result && applied, keys.Labels, keys.Values);
    return result;
}

bool TdmRadical::SaveThroughPhantom(bool Saving, TKeyTexts &keys)
{
    if (Saving) {
        if (Editing(cdsMaster)) {
            if (cdsMaster->State() == dsInsert && AutoNumbering())
                AssignNextNumber(false);
            cdsMaster->Post();
            keys = KeyTexts();
        }
        DataSetUtils::CopyRecord(cdsMaster, FPhantom, true, false);
    } else if (cdsMaster->State() == dsBrowse) {
        // RefetchRecord moves on when the record is gone, so the key is compared with the one from
        // before the reload. This keeps the next record from being deleted in its place.
        const QStringList key = KeyValues(cdsMaster);
        Reload(true);
        if (FPhantom->IsEmpty() || KeyValues(FPhantom) != key) {
            Radical::ShowMessageByID(Window(), u"110001002"_s);
            return false;
        }
        FPhantom->Delete();
    }
    // Zero means that no record was refused. After a delete the master still holds the old record;
    // RefetchRecord finds it missing on the server, removes it and refreshes the next one.
    if (FPhantom->ApplyUpdates(0) == 0) {
        RefetchRecord(cdsMaster, FPhantom);
        return true;
    }
    Radical::ShowMessageByID(Window(), u"110001002"_s);
    Reload(true);
    return false;
}

bool TdmRadical::SaveDirectly(bool Saving, bool adding, TKeyTexts &keys)
{
    // Only a new, automatically numbered record is retried; other changes leave the loop after
    // their first refusal.
    const bool numbered = adding && AutoNumbering();
    QString snapshot;
    QVariantList numberedKey;
    for (int attempt = 1; attempt <= MaxSaveAttempts; ++attempt) {
        if (numbered) {
            if (cdsMaster->State() == dsBrowse)
                cdsMaster->Edit();
            AssignNextNumber(false);
            cdsMaster->Post();
            // Taken after the post and before the apply, so a retry starts from the record as it
            // was sent.
            snapshot = cdsMaster->Data();
            keys = KeyTexts();
            for (const QString &value : KeyValues(cdsMaster))
                numberedKey.append(value);
        }
        if (!Saving && cdsMaster->State() == dsBrowse) {
            // Refresh the record first; when another user deleted it the
            // refresh moves on to another record, which must not be deleted.
            const QStringList key = KeyValues(cdsMaster);
            Reload(true);
            if (cdsMaster->IsEmpty() || KeyValues(cdsMaster) != key) {
                Radical::ShowMessageByID(Window(), u"110001002"_s);
                return false;
            }
            // After Reload the master holds just the fetched record, while the working copy keeps
            // the full list.
            cdsMaster->Delete();
        }
        if (cdsMaster->ApplyUpdates(0) == 0) {
            // The working copy takes the saved record and the master its
            // refreshed records; a working copy that holds nothing yet takes
            // all of the master's.
            if (!FPhantom->Active() || FPhantom->IsEmpty())
                CopyData(false);
            else if (adding)
                DataSetUtils::AppendRecord(cdsMaster, FPhantom, true);
            // The refresh runs on the list in the working copy and uses the master as its
            // one-record target; it also drops a record just deleted. CopyData then returns the
            // full list to the master.
            RefetchRecord(FPhantom, cdsMaster);
            CopyData(true);
            return true;
        }
        if (!numbered)
            break;
        // The last attempt skips the pause and the restore, so 20 attempts wait at most 19 times.
        if (attempt < MaxSaveAttempts) {
            // Someone took the number meanwhile: try again with a new one.
            RandomPause();
            // Back to the new record as it was before the apply (the snapshot
            // opens on the first record).
            cdsMaster->SetData(snapshot);
            MarkKeyFields(cdsMaster);
            // One key field is searched by a plain value, several by a list in key order.
            cdsMaster->Locate(ipMaster->UniqueKeys(),
                              numberedKey.size() == 1 ? numberedKey.constFirst() : QVariant(numberedKey), {});
            // Without this the next attempt would append to the old values, giving four values for
            // two key fields.
            numberedKey.clear();
        }
    }
    Radical::ShowMessageByID(Window(), u"110001002"_s);
    Reload(true);
    return false;
}

QStringList TdmRadical::KeyValues(const TDataSet *dataSet) const
{
    // Values are compared as texts in key order, so two lists match only when each key field does.
    QStringList values;
    const QList<TField *> keys = KeyFields(dataSet);
    for (const TField *key : keys)
        values.append(key->AsString());
    return values;
}

IAppServer *TdmRadical::ConnectServer()
{
    QString error;
    FConnection = DataSetUtils::OpenDCOMConnection(this, TDCOMConnection::DefaultServerName, QString(), &error);
    if (!FConnection) {
        // The exception object only carries the text to the message box; it is not thrown, and
        // creation continues without a server.
        ShowServerError(EServerUnreachable(error));
        return nullptr;
    }
    return FConnection->AppServer();
}
