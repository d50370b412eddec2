#pragma once

#include "moxplatform_export.h"

#include "platform/core/Method.h"
#include "platform/data/DataSet.h"
#include "platform/reports/Picture.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRExpression.h"
#include "platform/reports/QRPrintable.h"
#include "platform/reports/QRStrings.h"
#include "platform/reports/QRStyles.h"

#include <QPointer>
#include <QString>

class TField;
struct TQRItemText;

/// Base of the controls that print a text: labels, data texts, expressions,
/// system data and memos.
///
/// The text prints in the control's rectangle, aligned by Alignment, from the
/// top. AutoSize makes the width follow the text (the left edge stays for
/// left-justified text, the right edge for right-justified, the centre for
/// centred); AlignToBand places the control at the band's left, right or
/// centre; WordWrap breaks lines at the width; AutoStretch lets the control,
/// and so its band, grow downwards to hold all lines. OnPrint receives the
/// text about to print and may change it.
class MOXPLATFORM_EXPORT TQRCustomLabel : public TQRPrintable
{
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AlignToBand READ AlignToBand WRITE SetAlignToBand)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool AutoStretch READ AutoStretch WRITE SetAutoStretch)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(TMethod OnPrint READ OnPrint WRITE SetOnPrint)

public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)

    /// OnPrint: Value is the text about to print; what the handler leaves in
    /// it prints.
    using TQRLabelOnPrintEvent = void(QObject *Sender, QString &Value);

    explicit TQRCustomLabel(TComponent *owner, QWidget *parent = nullptr);
    ~TQRCustomLabel() override;

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    bool AlignToBand() const { return m_alignToBand; }
    void SetAlignToBand(bool value);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    bool AutoStretch() const { return m_autoStretch; }
    void SetAutoStretch(bool value) { m_autoStretch = value; }
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    const TMethod &OnPrint() const { return m_onPrint; }
    void SetOnPrint(const TMethod &m) { m_onPrint = m; }

    /// The text the control printed last.
    QString PrintedText() const { return m_printText; }

    void UpdateBounds() const override;

protected:
    /// Sets `text` to the text as it prints before OnPrint, and isNumber and
    /// number when the value printed is a number. `text` holds the value of
    /// the record before: an override assigns only a text that differs, so
    /// that a caption that stays is not copied.
    virtual void PrintValue(TQRPreparation &preparation, QString &text, bool &isNumber, double &number) = 0;
    /// The mask a number that PrintValue gave was formatted with; empty when
    /// it shows as plain text.
    virtual const QString &NumberMask() const;
    /// The text shown while designing; AutoSize measures it outside printing.
    virtual QString DesignValue() const;
    /// The content changed: AutoSize adjusts the width.
    void ContentChanged();

    void BeginPrint(TQRPreparation &preparation) override;
    void PrepareValue(TQRPreparation &preparation) override;
    int StretchedHeight(TQRPreparation &preparation) const override;
    void EmitItems(TQRPreparation &preparation, const QPointF &origin, int bandWidth) override;
    QString DesignText() const override;
    bool Stretches() const override { return m_autoStretch; }

private:
    // The horizontal position of a text `width` pixels wide in the control's
    // stored geometry `box`.
    double AlignedLeft(const QRect &box, double width, int bandWidth) const;
    // The width of the printed text in pixels.
    double PrintedWidth(TQRPreparation &preparation, quint16 font);
    // The document's index of NumberMask().
    quint8 NumberFormatIndex(TQRPreparation &preparation);
    // The document's content for the printed text and number.
    const TQRItemText *PrintedContent(TQRPreparation &preparation);

    TAlignment m_alignment = taLeftJustify;
    bool m_alignToBand = false;
    bool m_autoSize = true;
    bool m_autoStretch = false;
    bool m_wordWrap = false;
    TMethod m_onPrint;
    QString m_printValue; // before OnPrint
    QString m_printText;
    bool m_printIsNumber = false;
    bool m_printLateBound = false;
    double m_printNumber = 0;
    mutable bool m_boundsDirty = false;
    // The content of the text and number printed last, and the text's
    // width: a caption that stays is neither looked up nor measured again.
    // While the content shares the text's data, the data stays alive, so the
    // same data is the same text.
    const TQRItemText *m_internedContent = nullptr;
    double m_internedNumber = 0;
    int m_measuredFont = -1;
    double m_measuredWidth = 0;
    // The mask interned last and its index.
    QString m_internedMask;
    int m_internedMaskIndex = -1;
};

/// A fixed text, or a number a layout formatted for it: then the page item
/// carries the value and the mask, so that exports keep the number.
class MOXPLATFORM_EXPORT TQRLabel : public TQRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TQRLabel(TComponent *owner, QWidget *parent = nullptr);
    ~TQRLabel() override;

    QString Caption() const { return m_caption; }
    /// A text: the label prints no number.
    void SetCaption(const QString &caption);
    /// Caption is `value` as `mask` formats it.
    void SetNumberCaption(const QString &caption, double value, const QString &mask);
    /// True while the caption is a number set by SetNumberCaption.
    bool HasNumber() const { return m_hasNumber; }
    double Number() const { return m_number; }

protected:
    void PrintValue(TQRPreparation &preparation, QString &text, bool &isNumber, double &number) override;
    const QString &NumberMask() const override { return m_numberMask; }
    QString DesignValue() const override;

private:
    QString m_caption;
    bool m_hasNumber = false;
    double m_number = 0;
    QString m_numberMask;
};

/// The value of a field of the current record: DataField of DataSet, or of
/// the report's data set when DataSet is not set. Numbers print through
/// Mask when one is set (dates through Mask as a date format), otherwise as
/// the field shows them. A field that does not exist prints nothing.
class MOXPLATFORM_EXPORT TQRDBText : public TQRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(TDataSet *DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)

public:
    explicit TQRDBText(TComponent *owner, QWidget *parent = nullptr);
    ~TQRDBText() override;

    TDataSet *DataSet() const;
    void SetDataSet(TDataSet *dataSet);
    QString DataField() const { return m_dataField; }
    void SetDataField(const QString &field);
    QString Mask() const { return m_mask; }
    void SetMask(const QString &mask) { m_mask = mask; }

protected:
    void BeginPrint(TQRPreparation &preparation) override;
    void EndPrint() override;
    void PrintValue(TQRPreparation &preparation, QString &text, bool &isNumber, double &number) override;
    const QString &NumberMask() const override { return m_mask; }
    QString DesignValue() const override;

private:
    QPointer<QObject> m_dataSet;
    QString m_dataField;
    QString m_mask;
    TField *m_field = nullptr; // during a preparation
};

/// The value of an expression (TQRExpression), through Mask for numbers.
/// Aggregates in it accumulate whenever its Master band prints (none: the
/// detail band) and restart after the control printed when ResetAfterPrint
/// is set.
class MOXPLATFORM_EXPORT TQRExpr : public TQRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
    Q_PROPERTY(TQRCustomBand *Master READ Master WRITE SetMaster)
    Q_PROPERTY(bool ResetAfterPrint READ ResetAfterPrint WRITE SetResetAfterPrint)

public:
    explicit TQRExpr(TComponent *owner, QWidget *parent = nullptr);
    ~TQRExpr() override;

    QString Expression() const { return m_expression; }
    void SetExpression(const QString &expression);
    QString Mask() const { return m_mask; }
    void SetMask(const QString &mask) { m_mask = mask; }
    TQRCustomBand *Master() const { return m_master; }
    void SetMaster(TQRCustomBand *band) { m_master = band; }
    bool ResetAfterPrint() const { return m_resetAfterPrint; }
    void SetResetAfterPrint(bool value) { m_resetAfterPrint = value; }

    /// The value for the current record (during a preparation).
    TQRExprValue Value() const { return m_compiled.Evaluate(); }

protected:
    void BeginPrint(TQRPreparation &preparation) override;
    void AfterBandPrint(TQRPreparation &preparation) override;
    void PrintValue(TQRPreparation &preparation, QString &text, bool &isNumber, double &number) override;
    const QString &NumberMask() const override { return m_mask; }
    QString DesignValue() const override;

private:
    QString m_expression;
    QString m_mask;
    QPointer<TQRCustomBand> m_master;
    bool m_resetAfterPrint = false;
    TQRExpression m_compiled;
};

/// Data of the report or the system: Text followed by the value.
class MOXPLATFORM_EXPORT TQRSysData : public TQRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(TQRSysDataType Data READ Data WRITE SetData)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    enum TQRSysDataType { qrsTime, qrsDate, qrsDateTime, qrsPageNumber, qrsReportTitle, qrsDetailCount, qrsDetailNo };
    Q_ENUM(TQRSysDataType)

    explicit TQRSysData(TComponent *owner, QWidget *parent = nullptr);
    ~TQRSysData() override;

    TQRSysDataType Data() const { return m_data; }
    void SetData(TQRSysDataType data);
    QString Text() const { return m_text; }
    void SetText(const QString &text);

protected:
    void PrintValue(TQRPreparation &preparation, QString &text, bool &isNumber, double &number) override;
    QString DesignValue() const override;

private:
    QString SystemText(TQRPreparation &preparation, bool &isNumber, double &number) const;

    TQRSysDataType m_data = qrsTime;
    QString m_text;
};

/// Lines of text.
class MOXPLATFORM_EXPORT TQRMemo : public TQRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(TQRStrings *Lines READ Lines WRITE SetLines)

public:
    explicit TQRMemo(TComponent *owner, QWidget *parent = nullptr);
    ~TQRMemo() override;

    TQRStrings *Lines() const { return m_lines; }
    void SetLines(TQRStrings *lines);

protected:
    void PrintValue(TQRPreparation &preparation, QString &text, bool &isNumber, double &number) override;
    QString DesignValue() const override;

private:
    TQRStrings *m_lines;
};

/// A rectangle, circle or lines drawn with Pen and filled with Brush.
class MOXPLATFORM_EXPORT TQRShape : public TQRPrintable
{
    Q_OBJECT
    Q_PROPERTY(TQRShapeType Shape READ Shape WRITE SetShape)
    Q_PROPERTY(TQRPen *Pen READ Pen WRITE SetPen)
    Q_PROPERTY(TQRBrush *Brush READ Brush WRITE SetBrush)

public:
    enum TQRShapeType { qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft };
    Q_ENUM(TQRShapeType)

    explicit TQRShape(TComponent *owner, QWidget *parent = nullptr);
    ~TQRShape() override;

    TQRShapeType Shape() const { return m_shape; }
    void SetShape(TQRShapeType shape);
    TQRPen *Pen() const { return m_pen; }
    void SetPen(TQRPen *pen);
    TQRBrush *Brush() const { return m_brush; }
    void SetBrush(TQRBrush *brush);

protected:
    void EmitItems(TQRPreparation &preparation, const QPointF &origin, int bandWidth) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TQRShapeType m_shape = qrsRectangle;
    TQRPen *m_pen;
    TQRBrush *m_brush;
};

/// A picture: at its own size (pixels at 96 dpi) from the top-left corner
/// or centred (Center), or stretched over the control (Stretch).
class MOXPLATFORM_EXPORT TQRImage : public TQRPrintable
{
    Q_OBJECT
    Q_PROPERTY(TPicture *Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)

public:
    explicit TQRImage(TComponent *owner, QWidget *parent = nullptr);
    ~TQRImage() override;

    TPicture *Picture() const { return m_picture; }
    void SetPicture(TPicture *picture);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool value);
    bool Center() const { return m_center; }
    void SetCenter(bool value);

protected:
    void EmitItems(TQRPreparation &preparation, const QPointF &origin, int bandWidth) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF PictureRect() const;

    TPicture *m_picture;
    bool m_stretch = false;
    bool m_center = false;
};
