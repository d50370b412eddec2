#pragma once

#include "moxframework_export.h"

#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/ui/Controls.h"

#include <QSpinBox>

/// An edit for a whole number with up and down arrows. The value stays
/// within MinValue and MaxValue; MaxLength limits the characters typed.
/// Changing the value raises OnChange.
class MOXFRAMEWORK_EXPORT TSpinEdit : public QSpinBox, public TComponent
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Value READ Value WRITE SetValue)
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(int Increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)

public:
    explicit TSpinEdit(TComponent *owner, QWidget *parent = nullptr);
    ~TSpinEdit() override;

    /// The number the text holds; 0 when the text is no whole number (while
    /// it is being typed, or emptied).
    int Value() const;
    void SetValue(int value);
    int MinValue() const { return minimum(); }
    void SetMinValue(int value) { setMinimum(value); }
    int MaxValue() const { return maximum(); }
    void SetMaxValue(int value) { setMaximum(value); }
    int Increment() const { return singleStep(); }
    void SetIncrement(int value) { setSingleStep(value); }
    /// The most characters the text may have; 0 for no limit.
    int MaxLength() const;
    void SetMaxLength(int length);
    /// The text as shown.
    QString Text() const { return cleanText(); }
    /// Shows text; one that is no whole number within the range shows 0 limited to the range.
    void SetText(const QString &text);

    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod &handler) { m_onChange = handler; }

private:
    TMethod m_onChange;
};
