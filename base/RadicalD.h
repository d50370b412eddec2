#pragma once

#include "moxframework_export.h"

#include "base/DataSetUtils.h"
#include "platform/core/Component.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class Exception;
class IAppServer;
class TClientDataSet;
class TDCOMConnection;
class TDataSet;
class TField;
class TfrmRadical;
class TurADODataSet;
class TurDecoder;
class TurClientDataSet;
class TurInterpreter;

/// The data module of the windows that edit one master table; a window hands
/// it out through TfrmRadical::GetDataModule. Owned by its window.
///
/// It connects the master records (cdsMaster) to the application server that
/// serves the table ipMaster describes, stamps the audit columns before a
/// post, checks required and key fields, numbers new records from date
/// patterns, saves with retries when a number collides, logs every record
/// action through the window's program-use log, and converts field texts for
/// display and entry (the published field handlers a derived module wires to
/// its fields).
///
/// A derived module sets its settings (FAutoNumber, FNumberKind, ...), the
/// table description and the master's fields in its constructor; creation
/// (DataModuleCreate) runs once the most derived constructor has finished:
/// call AfterConstruction() right after constructing the module.
class MOXFRAMEWORK_EXPORT TdmRadical : public TComponentObject
{
    Q_OBJECT

public:
    /// Number patterns of NextNumber (FNumberKind).
    enum TNumberKind {
        nkDate = 0,            ///< the whole date text "yyyymmdd"
        nkYearMonth = 2,       ///< "yyyymm"
        nkYear = 3,            ///< "yyyy"
        nkPrefixDate = 4,      ///< prefix + "yyyymmdd"
        nkPrefixYearMonth = 5, ///< prefix + "yyyymm"
        nkPrefixYear = 6,      ///< prefix + "yyyy"
        nkNone = 7,            ///< no automatic number
    };
    /// Record actions of SaveMaster and LogRecordAction.
    enum TRecordAction { raNone = 0, raAdd = 1, raChange = 2, raDelete = 3 };

    /// Attempts a save makes when its automatic number collides.
    static constexpr int MaxSaveAttempts = 20;

    /// owner is the window; its connector becomes FDecoder.
    explicit TdmRadical(TComponent *owner);
    ~TdmRadical() override;

    /// Runs the creation step (DataModuleCreate) unless it ran already.
    void AfterConstruction();

    /// Reads FIsROC (CommonInfo "CAA002" is "T"), FDateSeparator (CommonInfo
    /// "CAA003"), FUserID (UsrInfo "ID") and FConnectString (ConnectInfo
    /// "ConnectString") from the window's context.
    virtual void ReadContext();

    /// The master records (cdsMaster).
    TDataSet *MasterDataSet() const;
    TurClientDataSet *Master() const { return cdsMaster; }
    /// The working copy "cdsPhantom", or nullptr before the server set-up.
    TClientDataSet *Phantom() const { return FPhantom; }
    /// The application server the master is served by, or nullptr when it
    /// could not be reached at creation.
    IAppServer *Server() const { return FServer; }
    TurInterpreter *Interpreter() const { return ipMaster; }
    /// The window that owns the module, or nullptr.
    TfrmRadical *Window() const;

    bool IsROC() const { return FIsROC; }
    QString DateSeparator() const { return FDateSeparator; }
    QString UserID() const { return FUserID; }
    QString ConnectString() const { return FConnectString; }
    int NumberKind() const { return FNumberKind; }
    /// True when new master records get their last key from NextNumber.
    bool AutoNumbering() const { return FAutoNumber && FNumberKind != nkNone; }

    // ---- the server and reading data

    /// Hands the server the connection string and the table description,
    /// serves the master (and the working copy) from it and, unless the
    /// description has parameters, opens the master with every record.
    /// Nothing without a description or a server.
    virtual void SetupServer(IAppServer *Connection);
    /// The server's field table into FFieldTable (the base window calls it
    /// when it gets its data module); a server that fails is reported.
    void LoadFieldTable();
    /// Fetches the master's records: those of Filter (an SQL condition),
    /// MaxRows at most (0: all), in the order OrderBy (default FOrderBy,
    /// else the key fields); the master goes to its first record.
    void OpenMaster(const QString &Filter, const QString &OrderBy, int MaxRows);
    /// Replaces the records of DataSet by the server's answer to the filter
    /// packet; MaxRows -1 on an open data set only empties it. Errors are
    /// raised again naming the window and the data set.
    virtual void RequestData(TClientDataSet *DataSet, const QString &Filter, int MaxRows, const QString &OrderBy);
    /// Refreshes the current record from the server: see RefetchRecord.
    /// Without the working copy the master's records go to the working copy
    /// first, and the master then holds the fetched record (Refetch) or none.
    bool Reload(bool Refetch);
    /// Refreshes Source's current record from the server, Dest receiving the
    /// fetched data; a record the server no longer has is deleted from
    /// Source and the next one is refreshed instead.
    void RefetchRecord(TClientDataSet *Source, TClientDataSet *Dest);
    /// The records of the working copy become the master's (ToMaster) or the
    /// other way round, on the same record.
    void CopyData(bool ToMaster);
    /// True while the master is edited or holds changes not yet saved.
    bool HasPendingChanges() const;

    // ---- saving

    /// Saves the master's record to the server (Saving) or deletes it: posts
    /// a record being edited, applies the changes (a new numbered record
    /// tries up to MaxSaveAttempts numbers, after a random pause each), and
    /// logs the action. A change the server refuses (another user changed
    /// the record first) shows message "110001002" and reloads the record.
    /// False when an error was raised (its message is shown; the edits stay
    /// in the master) or a check refused the record.
    bool SaveMaster(bool Saving);

    // ---- checks

    /// True when the record has no empty key field and no empty required
    /// field (FRequiredFields); otherwise, with showMessage, message
    /// "110001003" names the first offending field, which gets the focus.
    virtual bool CheckRequired(TDataSet *DataSet, bool ShowMessage);
    /// True when the table holds a row with the master's current key; with
    /// showMessage message "110001004" then names the key fields.
    virtual bool KeyExists(bool ShowMessage);
    /// True when every key field holds equal values in the current records of a and b.
    bool KeysEqual(TDataSet *A, TDataSet *B) const;

    // ---- numbers

    /// The next free number of the master's last key field for the current
    /// values of the other key fields: the base text (the date of
    /// FNumberDateField or today, cut and prefixed by FNumberKind) followed by
    /// the highest number the table holds for it plus increment, as many
    /// digits as the key column leaves.
    virtual void NextNumber(int Increment, QString &Number);
    /// Writes NextNumber(1) into the master's last key field (past its
    /// read-only flag and validation); a browsing master is edited first.
    virtual void AssignNextNumber(bool Generate);

    // ---- copying

    /// True when the master's last key field has a value; otherwise asks the
    /// user for it (AskKeyValue).
    virtual bool PrepareCopy();
    /// Asks for the field's value ("複製", "請輸入" and its label); false when
    /// nothing was entered. The answer, cut to the field's size, becomes the
    /// field's text.
    virtual bool AskKeyValue(const QString &FieldName);

    // ---- display of the audit columns and the extra field

    /// Shows or hides the audit columns of the master (prefix + "901" to
    /// "904"), moving them to the end, read-only.
    virtual void ToggleAuditFields();
    /// The field FExtraField of the master becomes visible and moves to the end.
    virtual void ShowExtraField();

    /// The table the module edits (ipMaster's UniqueTable).
    virtual void GetTableName(QString &Name);
    QString TableName();

    // ---- direct queries and the log

    /// The host's answer to an SQL statement, or nullptr when it did not
    /// read as a record set. The caller owns it.
    std::unique_ptr<TurADODataSet> OpenSQL(const QString &SQL, int MaxRows);
    /// Writes a program-use log entry of a record action through the window:
    /// "3A"/"4A"/"5A" (add, change, delete) when it succeeded, "3B"/"4B"/"5B"
    /// otherwise.
    void LogRecordAction(int Action, const QString &KeyNames, bool Succeeded, const QString &KeyLabels,
                         const QString &KeyValues);

    // ---- field display conversions (wire them to the fields that need them)

    /// Stored date "yyyymmdd" shown in the company's calendar and separator.
    void DateFieldGetText(TField *Sender, QString &Text, bool DisplayText);
    /// Typed date stored as "yyyymmdd".
    void DateFieldSetText(TField *Sender, const QString &Text);
    /// While editing, a date that is not valid for the field's size cancels the change.
    void DateFieldValidate(TField *Sender);
    /// 0.1234 shows "12.34%".
    void PercentFieldGetText(TField *Sender, QString &Text, bool DisplayText);
    /// "12.5%" stores 0.125; unreadable text stores 0.
    void PercentFieldSetText(TField *Sender, const QString &Text);
    /// The number in the field's display format, "0" when unreadable or out of range.
    void NumberFieldSetText(TField *Sender, const QString &Text);
    /// An aggregate value in its display format.
    void AggregateFieldGetText(TField *Sender, QString &Text, bool DisplayText);
    /// "0930" shows "09:30".
    void TimeFieldGetText(TField *Sender, QString &Text, bool DisplayText);
    /// "09:30" stores "0930".
    void TimeFieldSetText(TField *Sender, const QString &Text);
    /// While editing, an invalid time shows message "510021000" and cancels the change.
    void TimeFieldValidate(TField *Sender);

    /// Registers the published handlers by name for component texts.
    static void RegisterMethods();

protected:
    /// The creation step: context, connection, server set-up.
    virtual void DataModuleCreate();
    /// Stamps the audit columns, checks required fields and keys; an
    /// offending record cancels the post (EAbort).
    void cdsCommonBeforePost(TDataSet *DataSet);
    /// Neutral values of a new record; the master also gets its number.
    void cdsCommonNewRecord(TDataSet *DataSet);
    /// With FClearOnNew the master's records go to the working copy and the
    /// master is emptied before a new record starts (emptying it once the
    /// record has started would cancel the record).
    void cdsMasterBeforeInsert(TDataSet *DataSet);
    /// With FSaveOnPost a posted master record is saved at once (not while a
    /// save is posting it).
    void cdsMasterAfterPost(TDataSet *DataSet);
    /// Called after the master moved to another record; nothing in the base.
    virtual void cdsMasterAfterScroll(TDataSet *DataSet);
    /// Called for every new record before its neutral values; nothing in the base.
    virtual void InitNewRecord(TDataSet *DataSet);

    /// The texts of the master's key of SaveMaster and LogRecordAction.
    struct TKeyTexts
    {
        QString Names;     ///< "K1;K2"
        QString Values;    ///< "v1;v2" with quotes doubled (+ tab + the number date)
        QString ValuesBar; ///< "v1;|v2"
        QString Labels;    ///< "L1;L2"
    };
    TKeyTexts KeyTexts() const;
    /// The values of the key fields in the data set's current record.
    QStringList KeyValues(const TDataSet *dataSet) const;

    /// The server the module is created with: a connection owned by the
    /// module to "ZevuRoror.Proxy" on this computer (FConnection); nullptr,
    /// the user told why, when it cannot be reached.
    virtual IAppServer *ConnectServer();

    /// The key fields of the master (UniqueKeys), in key order.
    QList<TField *> KeyFields(const TDataSet *dataSet) const;
    /// The audit-column prefix of a data set: its first field's name without
    /// its last three characters (empty when it has no fields).
    static QString AuditPrefix(const TDataSet *dataSet);
    /// The field table of key filters: the server's names (FFieldTable) over
    /// the data set's own field names, so that a field the server did not
    /// name is still selected by its own name.
    DataSetUtils::TFieldTable KeyFieldTable(const TDataSet *dataSet) const;
    int DataState() const;

    // ---- the fields of the module (the system's names)

    TurInterpreter *ipMaster = nullptr;     ///< owned component
    TurClientDataSet *cdsMaster = nullptr;  ///< owned component
    TDCOMConnection *FConnection = nullptr; ///< the connection to the server, owned component, or nullptr
    IAppServer *FServer = nullptr;          ///< the connection's server object
    TClientDataSet *FPhantom = nullptr;     ///< the working copy "cdsPhantom", owned component
    TurDecoder *FDecoder = nullptr;         ///< the owning window's connector, not owned
    bool FClearOnNew = false;
    bool FSaveOnPost = false;
    bool FAutoNumber = false;
    QString FOrderBy;
    QStringList FRequiredFields; ///< data-set name + field name
    bool FUsePhantom = false;
    QString FUserID;
    QString FConnectString;
    bool FIsROC = false;
    QString FDateSeparator;
    QString FNumberDateField;
    QString FNumberPrefix;
    QString FExtraField;
    int FNumberKind = nkDate;
    DataSetUtils::TFieldTable FFieldTable;
    bool FNoLog = false;

private:
    /// The saves; keys follow a record that gets its number meanwhile.
    bool SaveThroughPhantom(bool Saving, TKeyTexts &keys);
    bool SaveDirectly(bool Saving, bool adding, TKeyTexts &keys);
    QString DataRequestError(const TDataSet *dataSet, const Exception &error) const;
    void MarkKeyFields(TDataSet *dataSet) const;
    void ShowServerError(const Exception &error) const;
    void StampAuditColumns(TDataSet *dataSet);
    void FocusField(TField *field);

    bool FCreated = false;
    bool FSaving = false; ///< SaveMaster is running
};
