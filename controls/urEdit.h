#pragma once

#include "moxframework_export.h"

#include "controls/EditMask.h"
#include "controls/SpeedButton.h"
#include "controls/urControl.h"
#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/data/DataSet.h" // DataSource.h needs the complete data set
#include "platform/data/DataSource.h"
#include "platform/ui/Keys.h"

#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <memory>

class TField;
class TurBoundLabel;
class TurEditParts;

/// The edit controls of the options windows: edits with an attached caption
/// label, a lookup button and a hot key, the mask edit, and the date edit that
/// shows a date in the ROC or the western calendar and always gives the
/// program the western date as eight digits.
namespace urEdit {
Q_NAMESPACE_EXPORT(MOXFRAMEWORK_EXPORT)

/// Where an edit's label sits.
enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };
Q_ENUM_NS(TLabelPosition)

/// The calendar of a date edit: western, or ROC (year - 1911).
enum TurDateType { dtsAD, dtsTaiwan };
Q_ENUM_NS(TurDateType)

/// The width of a lookup button.
constexpr int ButtonWidth = 23;

/// The edit mask of a date edit: "999" (ROC) or "9999" (western), the sign,
/// "99", the sign, "99", and ";0; " (literals not saved, blank as space).
QString DateEditMask(TurDateType type, QChar sign);

/// Reads a masked date text (separators left out, blanks as spaces) in the
/// calendar: ROC needs more than six characters (year: characters 1-3 + 1911,
/// month 4-5, day 6-7), western more than seven (year 1-4, month 5-6, day
/// 7-8); blanks inside a part are removed and each part must be a number. An
/// invalid date when it is no date.
MOXFRAMEWORK_EXPORT QDate MaskedTextToDate(const QString &masked, TurDateType type);

/// The masked text of a date: "%.3d%.2d%.2d" of the ROC year, month and day,
/// or "%.4d%.2d%.2d" of the western ones. Empty for an invalid date or one the
/// calendar's places cannot hold.
MOXFRAMEWORK_EXPORT QString DateToMaskedText(QDate date, TurDateType type);

/// The stored form of a date, "yyyymmdd"; empty for an invalid date.
MOXFRAMEWORK_EXPORT QString DateToText(QDate date);

} // namespace urEdit

/// Sent (not posted) to an edit's window when the button of a mask or
/// data-aware edit is clicked while the edit has no OnDialog handler: the
/// window's focus-changed notification, carrying the window's focus widget.
class MOXFRAMEWORK_EXPORT TFocusChangedEvent : public QEvent
{
public:
    explicit TFocusChangedEvent(QWidget *activeControl);
    /// The registered event type.
    static QEvent::Type EventType();
    QWidget *ActiveControl() const { return m_activeControl; }

private:
    QPointer<QWidget> m_activeControl;
};

/// A control that carries a bound label and places it.
class TurLabelOwner
{
public:
    virtual ~TurLabelOwner();
    /// Places the label (and button) again, after the label changed its size.
    virtual void PlaceAttachments() = 0;
};

/// The lookup button of an edit: flat, named "SubButton", owned by its edit.
class MOXFRAMEWORK_EXPORT TurSpeedButton : public TSpeedButton
{
    Q_OBJECT
    Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE SetGlyphIndex)

public:
    explicit TurSpeedButton(TComponent *owner, QWidget *parent = nullptr);
    ~TurSpeedButton() override;

    int GlyphIndex() const { return m_glyphIndex; }
    /// A new value above 0 shows button picture n (the fallback glyph when the
    /// picture store lacks it); 0 or less clears the glyph.
    void SetGlyphIndex(int index);

private:
    int m_glyphIndex = 0;
};

/// The caption label of an edit: transparent, sized to its caption, named
/// "SubLabel" and owned by its edit, which it asks to place it again whenever
/// its size changes. Its focus control is the edit.
class MOXFRAMEWORK_EXPORT TurBoundLabel : public QLabel, public TComponent, public TurControlProps
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TFont *Font READ Font)

public:
    explicit TurBoundLabel(TComponent *owner, QWidget *parent = nullptr);
    ~TurBoundLabel() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);

protected:
    void changeEvent(QEvent *event) override;

private:
    void AdjustBounds();
};

/// The shared base of the edit family: the label and button with their
/// placement and their following of the edit (enabled, visible, parent, font),
/// the hot key raising OnDialog, and the reference text that tells whether the
/// user changed the text since entering the control.
class MOXFRAMEWORK_EXPORT TurEditControl : public QLineEdit,
                                           public TComponent,
                                           public TurControlProps,
                                           public TurLabelOwner
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(QString ImeName READ ImeName WRITE SetImeName)
    Q_PROPERTY(QString DoProcDll READ DoProcDll WRITE SetDoProcDll)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)

public:
    ~TurEditControl() override;

    /// The text the program works with.
    virtual QString Text() const;
    /// Writes the text and records it as the reference text.
    virtual void SetText(const QString &text);
    /// True when the text differs from the reference text (the text written
    /// last, or held when the control was entered).
    bool IsChanged() const { return Text() != m_referenceText; }
    QString ReferenceText() const { return m_referenceText; }

    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    int MaxLength() const { return m_maxLength; }
    /// 0 means no limit.
    void SetMaxLength(int maxLength);
    QString ImeName() const { return m_imeName; }
    void SetImeName(const QString &name) { m_imeName = name; }
    /// The library the window runs for this control (read by the window).
    QString DoProcDll() const { return m_doProcDll; }
    void SetDoProcDll(const QString &name) { m_doProcDll = name; }

    /// The label, or nullptr once it was freed.
    TurBoundLabel *EditLabel() const;
    /// The button, or nullptr when the control has none or it was freed.
    TurSpeedButton *EditButton() const;
    urEdit::TLabelPosition LabelPosition() const;
    void SetLabelPosition(urEdit::TLabelPosition position);
    int LabelSpacing() const;
    void SetLabelSpacing(int spacing);
    int ButtonSpacing() const;
    void SetButtonSpacing(int spacing);
    /// The label's text (empty without a label).
    QString Caption() const;
    void SetCaption(const QString &caption);
    /// The label's font colour; clNone when there is no label.
    TColor LabelColor() const;
    void SetLabelColor(TColor color);
    /// The button's picture number; 0 without a button.
    int ButtonGlyphIndex() const;
    void SetButtonGlyphIndex(int index);

    /// The key (a virtual-key code) that raises OnDialog; 0 for none. F2 (113).
    quint16 HotKey() const { return m_hotKey; }
    void SetHotKey(quint16 key) { m_hotKey = key; }
    /// The lookup request: void(QObject *Sender), called with the control.
    TMethod OnDialog() const { return m_onDialog; }
    void SetOnDialog(const TMethod &handler) { m_onDialog = handler; }
    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod &handler) { m_onChange = handler; }
    TMethod OnEnter() const { return m_onEnter; }
    void SetOnEnter(const TMethod &handler) { m_onEnter = handler; }
    TMethod OnExit() const { return m_onExit; }
    void SetOnExit(const TMethod &handler) { m_onExit = handler; }

    void setVisible(bool visible) override;
    void PlaceAttachments() override;

protected:
    /// withButton: the control creates its lookup button.
    TurEditControl(TComponent *owner, QWidget *parent, bool withButton);

    /// What a click on the button does; by default OnDialog when set.
    virtual void ButtonClick();
    /// Raises OnDialog when set; true when it was.
    bool RaiseDialog();
    /// Sends the window the focus-changed notification (TFocusChangedEvent).
    void NotifyFocusChanged();
    /// Writes the display without touching the reference text.
    virtual void WriteText(const QString &text);
    /// Called when the control loses the focus, before OnExit.
    virtual void DoExit();

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::unique_ptr<TurEditParts> m_parts;
    QString m_referenceText;
    QString m_imeName;
    QString m_doProcDll;
    int m_maxLength = 0;
    quint16 m_hotKey = Keys::VK_F2;
    TMethod m_onDialog;
    TMethod m_onChange;
    TMethod m_onEnter;
    TMethod m_onExit;
};

/// The labelled edit with a lookup button and a hot key.
class TurCustomEdit : public TurEditControl
{
    Q_OBJECT
public:
    explicit TurCustomEdit(TComponent *owner, QWidget *parent = nullptr);
    ~TurCustomEdit() override;
};

/// The labelled edit without a button.
class MOXFRAMEWORK_EXPORT TurEdit : public TurCustomEdit
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int LabelColor READ LabelColor WRITE SetLabelColor)
    Q_PROPERTY(TurBoundLabel *EditLabel READ EditLabel)
    Q_PROPERTY(urEdit::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TurEdit(TComponent *owner, QWidget *parent = nullptr);
    ~TurEdit() override;
};

/// The labelled edit with a lookup button: the button and the hot key raise OnDialog.
class MOXFRAMEWORK_EXPORT TurButtonEdit : public TurCustomEdit
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int LabelColor READ LabelColor WRITE SetLabelColor)
    Q_PROPERTY(TurBoundLabel *EditLabel READ EditLabel)
    Q_PROPERTY(urEdit::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    Q_PROPERTY(int ButtonGlyphIndex READ ButtonGlyphIndex WRITE SetButtonGlyphIndex)
    Q_PROPERTY(int ButtonSpacing READ ButtonSpacing WRITE SetButtonSpacing)
    Q_PROPERTY(TMethod OnDialog READ OnDialog WRITE SetOnDialog)
    Q_PROPERTY(quint16 HotKey READ HotKey WRITE SetHotKey)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TurButtonEdit(TComponent *owner, QWidget *parent = nullptr);
    ~TurButtonEdit() override;
};

/// The mask edit with label and button. Its Text is the masked text (see
/// TEditMask). A button click without OnDialog sends the window the
/// focus-changed notification.
class MOXFRAMEWORK_EXPORT TurCustomMaskEdit : public TurEditControl
{
    Q_OBJECT
public:
    explicit TurCustomMaskEdit(TComponent *owner, QWidget *parent = nullptr);
    ~TurCustomMaskEdit() override;

    QString EditMask() const { return m_mask.Text(); }
    /// Sets the mask; the masked text is kept.
    void SetEditMask(const QString &mask);
    /// The masked text (the plain text without a mask).
    QString Text() const override;
    /// The text with the literals, as shown.
    QString EditText() const { return displayText(); }

protected:
    void ButtonClick() override;
    void WriteText(const QString &text) override;
    const TEditMask &Mask() const { return m_mask; }

private:
    TEditMask m_mask;
};

/// The mask edit.
class MOXFRAMEWORK_EXPORT TurMaskEdit : public TurCustomMaskEdit
{
    Q_OBJECT
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(TurBoundLabel *EditLabel READ EditLabel)
    Q_PROPERTY(urEdit::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    Q_PROPERTY(TurSpeedButton *EditButton READ EditButton)
    Q_PROPERTY(int ButtonSpacing READ ButtonSpacing WRITE SetButtonSpacing)
    Q_PROPERTY(quint16 HotKey READ HotKey WRITE SetHotKey)
    Q_PROPERTY(TMethod OnDialog READ OnDialog WRITE SetOnDialog)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TurMaskEdit(TComponent *owner, QWidget *parent = nullptr);
    ~TurMaskEdit() override;
};

/// The date edit: shows the date in its calendar (DateType) with DateSign as
/// separator and gives the program the western date "yyyymmdd" as Text
/// (empty when the edit holds no valid date). Leaving the edit clears an
/// incomplete or impossible date; a balloon on the field then says so and the
/// field keeps the focus.
class MOXFRAMEWORK_EXPORT TurDateEdit : public TurCustomMaskEdit
{
    Q_OBJECT
    Q_PROPERTY(QString EditMask READ EditMask)
    Q_PROPERTY(TurBoundLabel *EditLabel READ EditLabel)
    Q_PROPERTY(urEdit::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    Q_PROPERTY(TurSpeedButton *EditButton READ EditButton)
    Q_PROPERTY(int ButtonSpacing READ ButtonSpacing WRITE SetButtonSpacing)
    Q_PROPERTY(quint16 HotKey READ HotKey WRITE SetHotKey)
    Q_PROPERTY(TMethod OnDialog READ OnDialog WRITE SetOnDialog)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(urEdit::TurDateType DateType READ DateType WRITE SetDateType)
    Q_PROPERTY(QChar DateSign READ DateSign WRITE SetDateSign)

public:
    explicit TurDateEdit(TComponent *owner, QWidget *parent = nullptr);
    ~TurDateEdit() override;

    urEdit::TurDateType DateType() const { return m_dateType; }
    /// Changes the calendar and keeps the date.
    void SetDateType(urEdit::TurDateType type);
    QChar DateSign() const { return m_dateSign; }
    /// Changes the separator; the places keep their characters.
    void SetDateSign(QChar sign);
    /// The display settings of a window: ROC calendar when isROC; a non-empty
    /// sign sets DateSign to its first character.
    void SetDisplay(bool isROC, const QString &sign);

    /// The shown date; invalid when the edit holds no valid date.
    QDate Date() const;
    /// The western date "yyyymmdd" of the shown date, or empty.
    QString Text() const override;
    /// Shows the western date "yyyymmdd" in the edit's calendar; a text that
    /// is no date empties the edit.
    void SetText(const QString &text) override;

    /// The balloon's text for a typed text that is no date.
    static QString InvalidDateMessage(const QString &typed);

protected:
    void WriteText(const QString &text) override;
    void DoExit() override;

private:
    void ApplyMask();
    void RejectTypedDate(const QString &typed);

    urEdit::TurDateType m_dateType = urEdit::dtsTaiwan;
    QChar m_dateSign = u'/';
};

/// The link of a data-aware control to a field: the data source and the
/// field name, and a call back whenever the field's value, the record or the
/// data set changes.
class MOXFRAMEWORK_EXPORT TurFieldLink : public QObject
{
public:
    explicit TurFieldLink(std::function<void()> dataChanged);
    ~TurFieldLink() override;

    TDataSource *DataSource() const { return m_dataSource; }
    /// Raises EDatabaseError while the data source is fixed.
    void SetDataSource(TDataSource *source);
    /// Set by a container that supplies the data source of its controls.
    bool DataSourceFixed() const { return m_dataSourceFixed; }
    void SetDataSourceFixed(bool fixed) { m_dataSourceFixed = fixed; }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    /// The linked field of the data source's open data set, or nullptr.
    TField *Field() const;
    /// True when the field exists and its data set and the field allow changes.
    bool CanModify() const;

private:
    QPointer<TDataSource> m_dataSource;
    QString m_fieldName;
    std::function<void()> m_dataChanged;
    bool m_dataSourceFixed = false;
};

/// The data-aware mask edit with label and button: shows its field's text
/// and writes what the user typed back to the field when leaving the edit or
/// pressing Enter. The button ignores clicks while the edit is read-only or
/// the field cannot be changed.
class MOXFRAMEWORK_EXPORT TurCustomDBEdit : public TurCustomMaskEdit
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TurBoundLabel *EditLabel READ EditLabel)
    Q_PROPERTY(urEdit::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    Q_PROPERTY(quint16 HotKey READ HotKey WRITE SetHotKey)
    Q_PROPERTY(TMethod OnDialog READ OnDialog WRITE SetOnDialog)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TurCustomDBEdit(TComponent *owner, QWidget *parent = nullptr);
    ~TurCustomDBEdit() override;

    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    TField *Field() const { return m_link.Field(); }

protected:
    void ButtonClick() override;
    void DoExit() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowField();
    void UpdateRecord();

    TurFieldLink m_link;
    bool m_editing = false;
};

/// Static text showing a field's display text, with a label; while its form
/// is designed and it has no field, it shows its own name.
class MOXFRAMEWORK_EXPORT TurCustomDBText : public QLabel,
                                            public TComponent,
                                            public TurControlProps,
                                            public TurLabelOwner
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(TurBoundLabel *EditLabel READ EditLabel)
    Q_PROPERTY(urEdit::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)

public:
    explicit TurCustomDBText(TComponent *owner, QWidget *parent = nullptr);
    ~TurCustomDBText() override;

    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    TField *Field() const { return m_link.Field(); }
    /// See TurFieldLink::DataSourceFixed.
    bool DataSourceFixed() const { return m_link.DataSourceFixed(); }
    void SetDataSourceFixed(bool fixed) { m_link.SetDataSourceFixed(fixed); }
    /// Off at creation; on, the control fits its text. Turning it on while
    /// the data source is fixed raises EDatabaseError.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    /// What the control shows: its field's display text, else its own name
    /// while its form is designed, else nothing.
    QString ShownText() const;

    TurBoundLabel *EditLabel() const;
    urEdit::TLabelPosition LabelPosition() const;
    void SetLabelPosition(urEdit::TLabelPosition position);
    int LabelSpacing() const;
    void SetLabelSpacing(int spacing);

    void setVisible(bool visible) override;
    void PlaceAttachments() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ShowField();

    std::unique_ptr<TurEditParts> m_parts;
    TurFieldLink m_link;
    bool m_autoSize = false;
};
