#include "base/RadicalD.h"

#include "base/Radical.h"
#include "base/urADODataSet.h"
#include "base/urClientDataSet.h"
#include "base/urCommon.h"
#include "base/urInterpreter.h"
#include "host/LibRTTI.h"
#include "host/urDecoder.h"
#include "platform/core/MethodTable.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QDateTime>
#include <QWidget>

using namespace Qt::StringLiterals;

TdmRadical::TdmRadical(TComponent *owner) : TComponentObject(owner)
{
    if (const auto *window = dynamic_cast<const TfrmRadical *>(owner))
        FDecoder = window->Decoder();
    cdsMaster = new TurClientDataSet(this);
    cdsMaster->SetName(u"cdsMaster"_s);
    cdsMaster->SetProviderName(u"dspProxy"_s);
    cdsMaster->SetBeforePost(TMethod::Bind(this, &TdmRadical::cdsCommonBeforePost));
    cdsMaster->SetOnNewRecord(TMethod::Bind(this, &TdmRadical::cdsCommonNewRecord));
    cdsMaster->SetAfterPost(TMethod::Bind(this, &TdmRadical::cdsMasterAfterPost));
    cdsMaster->SetBeforeInsert(TMethod::Bind(this, &TdmRadical::cdsMasterBeforeInsert));
    cdsMaster->SetAfterScroll(TMethod::Bind(this, &TdmRadical::cdsMasterAfterScroll));
    ipMaster = new TurInterpreter(this);
    ipMaster->SetName(u"ipMaster"_s);
    ipMaster->SetMainData(cdsMaster);
}

TdmRadical::~TdmRadical() = default;

void TdmRadical::AfterConstruction()
{
    if (FCreated)
        return;
    FCreated = true;
    DataModuleCreate();
}

void TdmRadical::ReadContext()
{
    if (!FDecoder)
        return;
    // The comparison is case-sensitive, so "t" gives false.
    FIsROC = FDecoder->GetValue(TurDecoder::CommonInfo, u"CAA002"_s) == u"T"_s;
    FDateSeparator = FDecoder->GetValue(TurDecoder::CommonInfo, u"CAA003"_s);
    FUserID = FDecoder->GetValue(TurDecoder::UsrInfo, u"ID"_s);
    FConnectString = FDecoder->GetValue(TurDecoder::ConnectInfo, u"ConnectString"_s);
}

TDataSet *TdmRadical::MasterDataSet() const
{
    return cdsMaster;
}

TfrmRadical *TdmRadical::Window() const
{
    return dynamic_cast<TfrmRadical *>(Owner());
}

int TdmRadical::DataState() const
{
    const TfrmRadical *window = Window();
    return window ? window->DataState() : 3;
}

void TdmRadical::GetTableName(QString &Name)
{
    Name = ipMaster->UniqueTable();
}

QString TdmRadical::TableName()
{
    QString name;
    GetTableName(name);
    return name;
}

QList<TField *> TdmRadical::KeyFields(const TDataSet *dataSet) const
{
    QList<TField *> fields;
    if (!dataSet)
        return fields;
    const QStringList names = ipMaster->UniqueKeys().split(u';', Qt::SkipEmptyParts);
    for (const QString &name : names) {
        if (TField *field = dataSet->FindField(name.trimmed()))
            fields.append(field);
    }
    return fields;
}

QString TdmRadical::AuditPrefix(const TDataSet *dataSet)
{
    if (!dataSet || dataSet->FieldCount() == 0)
        return {};
    return dataSet->Fields(0)->FieldName().chopped(std::min<qsizetype>(3, dataSet->Fields(0)->FieldName().size()));
}

DataSetUtils::TFieldTable TdmRadical::KeyFieldTable(const TDataSet *dataSet) const
{
    DataSetUtils::TFieldTable table;
    if (dataSet) {
        for (const TField *field : dataSet->FieldList()) {
            table.ClientNames.append(field->FieldName());
            table.ServerNames.append(field->FieldName());
        }
    }
    // Later columns win: the server's names override the identity.
    const qsizetype count = std::min(FFieldTable.ClientNames.size(), FFieldTable.ServerNames.size());
    table.ClientNames += FFieldTable.ClientNames.mid(0, count);
    table.ServerNames += FFieldTable.ServerNames.mid(0, count);
    return table;
}

// ---- direct queries and the log -------------------------------------------------------

std::unique_ptr<TurADODataSet> TdmRadical::OpenSQL(const QString &SQL, int MaxRows)
{
    if (!FDecoder)
        return nullptr;
    QString answer;
    FDecoder->RequestSql(SQL, MaxRows, answer);
    auto dataSet = std::make_unique<TurADODataSet>(nullptr);
    if (!dataSet->LoadFromText(answer))
        return nullptr;
    return dataSet;
}

void TdmRadical::LogRecordAction(int Action, const QString &KeyNames, bool Succeeded, const QString &KeyLabels,
                                 const QString &KeyValues)
{
    TfrmRadical *window = Window();
    if (!window || Action < raAdd || Action > raDelete)
        return;
    const QString code = QString::number(Action + 2) + (Succeeded ? u"A"_s : u"B"_s);
    window->LogProgramUse({window->ProgramId(), KeyNames, KeyValues, urCommon::ComputerName(u"VK"_s), code, TableName(),
                           KeyLabels, FUserID, FUserID});
}

// ---- checks before posting ------------------------------------------------------------

void TdmRadical::StampAuditColumns(TDataSet *dataSet)
{
    const QString prefix = AuditPrefix(dataSet);
    if (prefix.isEmpty())
        return;
    // The company database keeps times as "yyyymmddhhnnss".
    const QString now = QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s);
    auto stamp = [&](const char *column, const QString &value, bool onlyWhenEmpty) {
        TField *field = dataSet->FindField(QString(prefix + QLatin1StringView(column)));
        if (field && (!onlyWhenEmpty || field->AsString().trimmed().isEmpty()))
            DataSetUtils::SetFieldValue(value, field, true);
    };
    stamp("901", FUserID, true);
    stamp("902", now, true);
    stamp("903", FUserID, false);
    stamp("904", now, false);
}

void TdmRadical::cdsCommonBeforePost(TDataSet *DataSet)
{
    StampAuditColumns(DataSet);
    if (!CheckRequired(DataSet, true))
        throw EAbort();
    if (FUsePhantom) {
        // A changed key must not take the key of another stored record.
        if (!KeysEqual(cdsMaster, FPhantom) && KeyExists(true))
            throw EAbort();
    } else if (DataState() == 2 && DataSet == cdsMaster && !AutoNumbering() && KeyExists(true)) {
        throw EAbort();
    }
}

void TdmRadical::FocusField(TField *field)
{
    QWidget *window = Window();
    if (!window || !field)
        return;
    const QList<QWidget *> controls = window->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        const auto *source = qobject_cast<TDataSource *>(control->property("DataSource").value<QObject *>());
        if (source && source->DataSet() == field->DataSet()
            && LibRTTI::GetStrPropValue(control, "DataField").compare(field->FieldName(), Qt::CaseInsensitive) == 0) {
            if (control->isEnabled() && control->isVisible())
                control->setFocus();
            return;
        }
    }
}

bool TdmRadical::CheckRequired(TDataSet *DataSet, bool ShowMessage)
{
    TField *field = DataSetUtils::FirstEmptyFlaggedField(DataSet, 2);
    if (!field)
        field = DataSetUtils::FirstEmptyListedField(DataSet, FRequiredFields);
    if (!field)
        return true;
    if (ShowMessage) {
        Radical::ShowMessageByID(Window(), u"110001003"_s, {field->DisplayLabel()});
        FocusField(field);
    }
    return false;
}

bool TdmRadical::KeyExists(bool ShowMessage)
{
    const QString filter = DataSetUtils::KeyFilter(cdsMaster, KeyFieldTable(cdsMaster));
    const std::unique_ptr<TurADODataSet> rows = OpenSQL(u"select * from %1 where %2 "_s.arg(TableName(), filter), 0);
    if (!rows || rows->IsEmpty())
        return false;
    if (ShowMessage) {
        QStringList labels;
        const QList<TField *> keys = KeyFields(cdsMaster);
        for (const TField *key : keys)
            labels.append(key->DisplayLabel());
        Radical::ShowMessageByID(Window(), u"110001004"_s, {labels.join(u'-')});
    }
    return true;
}

bool TdmRadical::KeysEqual(TDataSet *A, TDataSet *B) const
{
    const QList<TField *> keys = KeyFields(A);
    for (const TField *key : keys) {
        const TField *other = B ? B->FindField(key->FieldName()) : nullptr;
        if (!other || other->AsString() != key->AsString())
            return false;
    }
    return true;
}

// ---- new records ------------------------------------------------------------------------

void TdmRadical::InitNewRecord(TDataSet *) {}

void TdmRadical::cdsCommonNewRecord(TDataSet *DataSet)
{
    InitNewRecord(DataSet);
    if (DataSet == cdsMaster && AutoNumbering())
        AssignNextNumber(true);
    DataSetUtils::InitEmptyFields(DataSet);
}

void TdmRadical::cdsMasterBeforeInsert(TDataSet *)
{
    if (FClearOnNew && FPhantom)
        Reload(false);
}

void TdmRadical::cdsMasterAfterPost(TDataSet *)
{
    if (FSaveOnPost && !FSaving)
        SaveMaster(true);
}

void TdmRadical::cdsMasterAfterScroll(TDataSet *) {}

void TdmRadical::RegisterMethods()
{
    RegisterMethod<TdmRadical>(u"DateFieldGetText", &TdmRadical::DateFieldGetText);
    RegisterMethod<TdmRadical>(u"DateFieldSetText", &TdmRadical::DateFieldSetText);
    RegisterMethod<TdmRadical>(u"DateFieldValidate", &TdmRadical::DateFieldValidate);
    RegisterMethod<TdmRadical>(u"PercentFieldGetText", &TdmRadical::PercentFieldGetText);
    RegisterMethod<TdmRadical>(u"PercentFieldSetText", &TdmRadical::PercentFieldSetText);
    RegisterMethod<TdmRadical>(u"NumberFieldSetText", &TdmRadical::NumberFieldSetText);
    RegisterMethod<TdmRadical>(u"AggregateFieldGetText", &TdmRadical::AggregateFieldGetText);
    RegisterMethod<TdmRadical>(u"TimeFieldGetText", &TdmRadical::TimeFieldGetText);
    RegisterMethod<TdmRadical>(u"TimeFieldSetText", &TdmRadical::TimeFieldSetText);
    RegisterMethod<TdmRadical>(u"TimeFieldValidate", &TdmRadical::TimeFieldValidate);
}
