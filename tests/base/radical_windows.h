#pragma once

#include "base/DataSetUtils.h"
#include "base/Radical.h"
#include "base/RadicalD.h"
#include "base/urClientDataSet.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// Windows and controls of the base window tests. They live in a shared
// library, as windows of a plug-in module do.

/// A base window that records the virtual operations the base calls.
class TfrmRadicalTest : public TfrmRadical
{
    Q_OBJECT

public:
    explicit TfrmRadicalTest(TComponent *owner);

    struct TKeyCall
    {
        QString Name;
        quint16 Key = 0;
        QPointer<QWidget> Control;
    };
    QList<TKeyCall> KeyCalls;
    QStringList Lookups; ///< "Name|SeqID" of every BeforeLookup
    int InitCount = 0;
    bool PrepareResult = true;

    /// The data module GetDataModule hands out (not owned), or nullptr.
    TdmRadical *Module = nullptr;

    void SetReturnValue(const QString &value) { FReturnValue = value; }
    bool LogChecked() const { return FLogChecked; }
    void ApplyTexts() { ApplyFieldTexts(); }
    void ApplyLayout(QWidget *grid) { ApplyFieldLayout(grid); }

protected:
    TdmRadical *GetDataModule() override { return Module; }
    bool PrepareShow() override;
    bool InitWindow() override;
    void KeyF2(quint16 &Key, QWidget *ActiveControl) override;
    void KeyF3(quint16 &Key, QWidget *ActiveControl) override;
    void KeyF12(quint16 &Key, QWidget *ActiveControl) override;
    void BeforeLookup(const QString &Name, const QString &SeqID) override;
};

/// A window of the CRM product (characters 5 to 7 of its class name).
class TfrmCRMTest : public TfrmRadical
{
    Q_OBJECT

public:
    explicit TfrmCRMTest(TComponent *owner) : TfrmRadical(owner) {}
};

/// An edit with a hot key, as button edits publish it.
class THotKeyEdit : public QLineEdit, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(quint16 HotKey READ HotKey WRITE SetHotKey)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int LabelColor READ LabelColor WRITE SetLabelColor)

public:
    THotKeyEdit(TComponent *owner, QWidget *parent) : QLineEdit(parent), TComponent(this, owner) {}

    quint16 HotKey() const { return m_hotKey; }
    void SetHotKey(quint16 key) { m_hotKey = key; }
    int Color() const { return m_color; }
    void SetColor(int color) { m_color = color; }
    int LabelColor() const { return m_labelColor; }
    void SetLabelColor(int color) { m_labelColor = color; }

private:
    quint16 m_hotKey = 113;
    int m_color = -1;
    int m_labelColor = -1;
};

/// A data control with a caption, as the field texts see it.
class TFieldLabel : public QLabel, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    TFieldLabel(TComponent *owner, QWidget *parent) : QLabel(parent), TComponent(this, owner) {}

    QString DataField() const { return m_dataField; }
    void SetDataField(const QString &field) { m_dataField = field; }
    bool Visible() const { return !isHidden(); }
    void SetVisible(bool visible) { setVisible(visible); }

private:
    QString m_dataField;
};

/// A data module whose master records the test supplies.
class TdmRadicalTest : public TdmRadical
{
    Q_OBJECT

public:
    explicit TdmRadicalTest(TComponent *owner) : TdmRadical(owner) {}
    /// The master takes the fields and the current record of the data set.
    void SetMaster(TDataSet *master)
    {
        for (const TField *field : master->FieldList())
            cdsMaster->FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), false);
        cdsMaster->CreateDataSet();
        DataSetUtils::AppendRecord(master, cdsMaster, false);
    }
};

/// A control bound to a data field.
class TDataEdit : public QLineEdit, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString Text READ text WRITE setText)

public:
    TDataEdit(TComponent *owner, QWidget *parent) : QLineEdit(parent), TComponent(this, owner) {}

    TDataSource *DataSource() const { return m_source; }
    void SetDataSource(TDataSource *source) { m_source = source; }
    QString DataField() const { return m_field; }
    void SetDataField(const QString &field) { m_field = field; }

private:
    QPointer<TDataSource> m_source;
    QString m_field;
};
