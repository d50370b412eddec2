/*
 * Adapts QSpinBox to the component properties: the value is parsed from the visible text, and a
 * length of 0 stands for unlimited.
 */
#include "designer/SpinEdit.h"

#include <QLineEdit>

#include <algorithm>

namespace {

// QLineEdit's own limit, which stands for "no limit".
constexpr int NoLengthLimit = 32767;

} // namespace

TSpinEdit::TSpinEdit(TComponent *owner, QWidget *parent) : QSpinBox(parent), TComponent(this, owner)
{
    setRange(0, 100);
    setAccelerated(true);
    connect(this, &QSpinBox::valueChanged, this,
            [this] { m_onChange.Call<TNotifyEvent>(static_cast<QObject *>(this)); });
}

TSpinEdit::~TSpinEdit() = default;

int TSpinEdit::Value() const
{
    bool ok = false;
    // The text is read instead of value(), so a half-typed or emptied edit gives 0.
    const int value = cleanText().toInt(&ok);
    return ok ? value : 0;
}

void TSpinEdit::SetValue(int value)
{
    setValue(value);
}

int TSpinEdit::MaxLength() const
{
    const int length = lineEdit()->maxLength();
    return length == NoLengthLimit ? 0 : length;
}

void TSpinEdit::SetMaxLength(int length)
{
    // Zero or a negative length lifts the limit.
    lineEdit()->setMaxLength(length > 0 ? std::min(length, NoLengthLimit) : NoLengthLimit);
}

void TSpinEdit::SetText(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // setValue clamps: with a range of 5 to 100, "abc" shows 5.
    setValue(ok ? value : 0);
}
