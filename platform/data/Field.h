#pragma once

#include "moxplatform_export.h"

#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Decimal.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>

class TColumnData;
class TDataSet;
class TField;

/// Signatures of the field events.
using TFieldNotifyEvent = void(TField *Sender);
using TFieldGetTextEvent = void(TField *Sender, QString &Text, bool DisplayText);
using TFieldSetTextEvent = void(TField *Sender, const QString &Text);

/// A field of a data set: one column of its records, read and written through
/// the data set's current record.
///
/// Fields a data set creates when it opens (default fields) are owned by the
/// data set and destroyed when it closes. Fields created beforehand by code
/// (persistent fields, owned by whoever created them) are kept and bound to
/// the column of their name at every open; calculated fields are always
/// persistent and get their values from the data set's OnCalcFields.
class MOXPLATFORM_EXPORT TField : public TComponentObject
{
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(int Precision READ Precision WRITE SetPrecision)
    Q_PROPERTY(int DisplayWidth READ DisplayWidth WRITE SetDisplayWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)
    Q_PROPERTY(int Index READ Index WRITE SetIndex)
    Q_PROPERTY(DataTypes::TFieldType DataType READ DataType)
    Q_PROPERTY(DataTypes::TFieldKind FieldKind READ FieldKind WRITE SetFieldKind)
    Q_PROPERTY(DataTypes::TProviderFlags ProviderFlags READ ProviderFlags WRITE SetProviderFlags)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnGetText READ OnGetText WRITE SetOnGetText)
    Q_PROPERTY(TMethod OnSetText READ OnSetText WRITE SetOnSetText)
    Q_PROPERTY(TMethod OnValidate READ OnValidate WRITE SetOnValidate)

public:
    /// A field of type ftString; set the type before the field joins a data set.
    explicit TField(TComponent *owner);
    TField(TComponent *owner, TFieldType dataType);
    ~TField() override;

    /// The data set the field belongs to. Joining appends it to the data set's
    /// fields; the data set must be closed.
    TDataSet *DataSet() const { return m_dataSet.data(); }
    void SetDataSet(TDataSet *dataSet);

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    /// The caption shown for the field; the field name when none was set.
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    /// Number mask ("#,##0.00") or date-time format ("yyyy/mm/dd") of DisplayText.
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString &mask) { m_editMask = mask; }

    /// Characters of text fields, decimals of BCD fields, 38 for GUIDs, else 0.
    int Size() const;
    void SetSize(int size);
    /// Digits of decimal fields (0: the type's default).
    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    /// Width of the field's text in characters (grids, data views).
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { m_displayWidth = width; }

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    /// A required field must have a value when its record is posted.
    bool Required() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }

    /// Position in the data set's field list; -1 without a data set. Setting it
    /// moves the field.
    int Index() const;
    void SetIndex(int index);
    /// The 1-based column of the record source the field reads, 0 when it reads
    /// none (calculated fields, closed data set).
    int FieldNo() const { return m_column + 1; }

    TFieldType DataType() const { return m_dataType; }
    /// Sets the type of a field that belongs to no open data set.
    void SetDataType(TFieldType type);
    TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(TFieldKind kind);
    /// A field whose value comes from the record source.
    bool IsDataField() const { return m_fieldKind == fkData; }
    TProviderFlags ProviderFlags() const { return m_providerFlags; }
    void SetProviderFlags(TProviderFlags flags) { m_providerFlags = flags; }

    /// Range of numeric fields; 0 means no limit. Assigning a number outside a
    /// set range raises EDatabaseError.
    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double value) { m_maxValue = value; }
    double MinValue() const { return m_minValue; }
    void SetMinValue(double value) { m_minValue = value; }

    // Values of the data set's current record. Reading a null value gives an
    // empty text, 0, false or an invalid date-time. Text that does not read as
    // the requested kind raises EConvertError.
    bool IsNull() const;
    QString AsString() const;
    /// AsString() == text, without taking a copy of the stored value.
    bool AsStringEquals(QStringView text) const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    double AsCurrency() const;
    /// The exact value of numeric fields.
    TDecimal AsBCD() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    /// The value as a standard variant: QString, int, qint64, double (decimal
    /// fields too), bool, QDate, QTime, QDateTime or QByteArray; invalid for null.
    QVariant AsVariant() const;
    QVariant Value() const { return AsVariant(); }

    /// The text shown for the value: OnGetText when bound, otherwise the value
    /// formatted with DisplayFormat.
    QString DisplayText() const;
    /// The text edited for the value: OnGetText (DisplayText False) when bound,
    /// otherwise AsString.
    QString Text() const;
    /// Stores edited text: OnSetText when bound, otherwise SetAsString.
    void SetText(const QString &text);

    // Writing needs the data set in edit or insert state (or computing its
    // calculated fields) and a field that is not read-only; the value is
    // converted to the field's type (EConvertError when it does not convert),
    // OnValidate may reject it by raising, OnChange follows.
    void SetAsString(const QString &value);
    void SetAsInteger(int value);
    void SetAsLargeInt(qint64 value);
    void SetAsFloat(double value);
    void SetAsCurrency(double value);
    void SetAsBCD(const TDecimal &value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(const QDateTime &value);
    void SetAsVariant(const QVariant &value);
    void SetValue(const QVariant &value) { SetAsVariant(value); }
    void Clear();

    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod &handler) { m_onChange = handler; }
    TMethod OnGetText() const { return m_onGetText; }
    void SetOnGetText(const TMethod &handler) { m_onGetText = handler; }
    TMethod OnSetText() const { return m_onSetText; }
    void SetOnSetText(const TMethod &handler) { m_onSetText = handler; }
    TMethod OnValidate() const { return m_onValidate; }
    void SetOnValidate(const TMethod &handler) { m_onValidate = handler; }

private:
    friend class TDataSet;

    QVariant RawValue() const;
    /// The stored column and row the field reads in the data set's current
    /// state; no column when the value comes from a record buffer instead.
    struct TStoreCell
    {
        const TColumnData *Column = nullptr;
        int Row = -1;
    };
    // Inline, defined and used in Field.cpp only: typed reads resolve browse
    // state there without a call.
    inline TStoreCell StoreCell() const;
    TStoreCell StoreCellOfActiveRecord() const;
    /// The stored text the field reads (an empty one for null), to be copied
    /// at once; nullptr when the value is not stored text (a record buffer,
    /// another kind of column).
    inline const QString *StoredText() const;
    void WriteValue(const QVariant &value);
    void CheckRange(const QVariant &value) const;
    QString FormatDisplayText(const QVariant &value) const;

    QPointer<TDataSet> m_dataSet;
    QString m_fieldName;
    QString m_displayLabel;
    QString m_displayFormat;
    QString m_editMask;
    TFieldType m_dataType = ftString;
    TFieldKind m_fieldKind = fkData;
    TProviderFlags m_providerFlags = TProviderFlags(pfInUpdate | pfInWhere);
    int m_size = 0;
    int m_precision = 0;
    int m_displayWidth = 0;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    // Bound by the data set at open: the column read (-1 none) and the slot of
    // the field in the data set's record buffers.
    int m_column = -1;
    int m_slot = -1;
    bool m_defaultField = false;
    TMethod m_onChange;
    TMethod m_onGetText;
    TMethod m_onSetText;
    TMethod m_onValidate;
};
