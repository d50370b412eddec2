/*
 * Implements a family of labelled line edits (plain, masked, date and data-bound) and a data-bound
 * text label. A control makes its label, and where wanted a button, as siblings, and a helper that
 * filters the control's events keeps them beside it. Text is read through Text and written through
 * WriteText, which the mask and date classes override to convert between the shown form and the
 * stored one. The data-bound controls hold a field link whose callback shows the field again after
 * a change of source, record or state; typed text goes to the field on Enter or when the focus
 * leaves.
 */
#include "controls/urEdit.h"

#include "controls/urPictureStore.h"
#include "platform/core/Font.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Field.h"
#include "platform/ui/DesignHook.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

using namespace Qt::StringLiterals;

// ---- Date texts

namespace urEdit {

namespace {

// A part of a masked date: blanks removed, digits only.
bool DatePart(QStringView part, int &value)
{
    // Blanks are skipped wherever they stand, so " 5" and "5 " both give 5; a part of blanks alone
    // fails.
    QString digits;
    for (QChar c : part) {
        if (c == u' ')
            continue;
        if (c < u'0' || c > u'9')
            return false;
        digits += c;
    }
    if (digits.isEmpty())
        return false;
    value = digits.toInt();
    return true;
}

} // namespace

// For dtsTaiwan and '/' this gives "999/99/99;0; ". The 9 places may stay blank, and the 0 section
// keeps the signs out of the masked text, which MaskedTextToDate therefore reads by position
// without separators.
QString DateEditMask(TurDateType type, QChar sign)
{
    const QString year = type == dtsTaiwan ? u"999"_s : u"9999"_s;
    return year + sign + u"99"_s + sign + u"99;0; "_s;
}

// Cuts the text at fixed positions: "1130229" as dtsTaiwan is 113, 02, 29 and gives 2024-02-29,
// while "1120229" gives an invalid date because 2023 has no such day. Failures return an invalid
// QDate.
QDate MaskedTextToDate(const QString &masked, TurDateType type)
{
    const int yearLength = type == dtsTaiwan ? 3 : 4;
    // Year, two month places and two day places are needed, so 7 characters for dtsTaiwan and 8
    // otherwise. Unfilled places count as long as they are present as blanks.
    if (masked.size() <= yearLength + 3)
        return {};
    int year = 0;
    int month = 0;
    int day = 0;
    const QStringView text(masked);
    if (!DatePart(text.mid(0, yearLength), year) || !DatePart(text.mid(yearLength, 2), month)
        || !DatePart(text.mid(yearLength + 2, 2), day))
        return {};
    // Year 1 of the Taiwan calendar is 1912, hence the offset of 1911; DateToMaskedText subtracts
    // the same number.
    if (type == dtsTaiwan)
        year += 1911;
    return QDate(year, month, day); // invalid unless the day exists
}

// The inverse of MaskedTextToDate: 2024-02-29 becomes "1130229" for dtsTaiwan and "20240229"
// otherwise. An invalid date gives an empty text.
QString DateToMaskedText(QDate date, TurDateType type)
{
    if (!date.isValid())
        return {};
    const int year = type == dtsTaiwan ? date.year() - 1911 : date.year();
    const int yearLength = type == dtsTaiwan ? 3 : 4;
    // A year that does not fit the places of the mask cannot be shown: 1910 would be -1 in
    // dtsTaiwan and gives an empty text.
    if (year < 0 || year > (type == dtsTaiwan ? 999 : 9999))
        return {};
    // Zero padding keeps every part at the position where MaskedTextToDate looks for it.
    return u"%1%2%3"_s.arg(year, yearLength, 10, QChar(u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'));
}

// Eight western digits, the form in which a date edit hands out its value whatever calendar it
// shows.
QString DateToText(QDate date)
{
    return DateToMaskedText(date, dtsAD);
}

} // namespace urEdit

// ---- Focus-changed notification

TFocusChangedEvent::TFocusChangedEvent(QWidget *activeControl) : QEvent(EventType()), m_activeControl(activeControl) {}

QEvent::Type TFocusChangedEvent::EventType()
{
    // Registered on the first call and kept, so sender and receivers compare against the same
    // number.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TurLabelOwner::~TurLabelOwner() = default;

// ---- Lookup button

TurSpeedButton::TurSpeedButton(TComponent *owner, QWidget *parent) : TSpeedButton(owner, parent)
{
    setCursor(Qt::ArrowCursor);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Only the width matters here: TurEditParts::Place keeps it and takes the height from the
    // control.
    resize(urEdit::ButtonWidth, height());
}

TurSpeedButton::~TurSpeedButton() = default;

void TurSpeedButton::SetGlyphIndex(int index)
{
    if (index == m_glyphIndex)
        return;
    m_glyphIndex = index;
    // An index of 0 or below means no glyph; the index itself is still remembered.
    if (index <= 0) {
        SetGlyph(QImage());
        return;
    }
    const QImage picture = urPictureStore::ButtonPicture(index);
    // An index without a picture gets the fallback glyph, so the button does not silently turn
    // blank.
    SetGlyph(picture.isNull() ? urPictureStore::FallbackButtonGlyph() : picture);
}

// ---- Bound label

TurBoundLabel::TurBoundLabel(TComponent *owner, QWidget *parent)
    : QLabel(parent), TComponent(this, owner), TurControlProps(this, QPalette::Window, clNone)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    AdjustBounds();
}

TurBoundLabel::~TurBoundLabel() = default;

void TurBoundLabel::SetCaption(const QString &caption)
{
    setText(caption);
    AdjustBounds();
}

// A new font changes the size the caption needs, so the label is measured and placed again.
void TurBoundLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustBounds();
}

// The owner has to place the label after each size change, because the left and above positions
// are computed from the label's own width and height.
void TurBoundLabel::AdjustBounds()
{
    adjustSize();
    if (auto *owner = dynamic_cast<TurLabelOwner *>(Owner()))
        owner->PlaceAttachments();
}

// ---- Label and button of an edit

/// The label and button of a control, following it: placement after every
/// move and resize, enabled state, parent and font; visibility through the
/// control's setVisible.
class TurEditParts : public QObject
{
public:
    // The control owns this object and outlives it, so plain pointers are enough for the control
    // and its props.
    TurEditParts(QWidget *control, TurControlProps *props) : m_control(control), m_props(props)
    {
        control->installEventFilter(this);
    }

    // Guarded pointers, because label and button are children of the control's parent and can be
    // deleted before the control; TurEdit also deletes its button on purpose.
    QPointer<TurBoundLabel> label;
    QPointer<TurSpeedButton> button;
    urEdit::TLabelPosition position = urEdit::lpLeft;
    int labelSpacing = 3;
    int buttonSpacing = 0;

    void Place()
    {
        const QRect r = m_control->geometry();
        // The position is computed in the coordinates of the control's parent and means nothing
        // under another parent.
        if (label && label->parentWidget() == m_control->parentWidget()) {
            const QSize s = label->size();
            QPoint at;
            switch (position) {
            case urEdit::lpAbove:
                at = {r.x(), r.y() - s.height() - labelSpacing};
                break;
            case urEdit::lpBelow:
                at = {r.x(), r.y() + r.height() + labelSpacing};
                break;
            case urEdit::lpLeft:
                // Centred vertically on the control: for a control at (100, 10) of height 21 and a
                // label of 40 x 13 with spacing 3, the label goes to (57, 14).
                at = {r.x() - s.width() - labelSpacing, r.y() + (r.height() - s.height()) / 2};
                break;
            case urEdit::lpRight:
                at = {r.x() + r.width() + labelSpacing, r.y() + (r.height() - s.height()) / 2};
                break;
            }
            label->move(at);
        }
        if (button)
            button->setGeometry(r.x() + r.width() + buttonSpacing, r.y(), button->width(), r.height());
    }

    void SyncVisible()
    {
        // Without a parent the parts would become windows of their own.
        const bool visible = !m_control->isHidden() && m_control->parentWidget();
        for (QWidget *part : Parts())
            part->setVisible(visible);
    }

    // WA_ForceDisabled is set when the control itself was disabled, not when it merely inherits
    // that from its parent. The parts are siblings and inherit the parent's state on their own.
    void SyncEnabled()
    {
        const bool enabled = !m_control->testAttribute(Qt::WA_ForceDisabled);
        for (QWidget *part : Parts())
            part->setEnabled(enabled);
    }

    // Qt hides a widget when its parent changes, so visibility has to be restored after the move,
    // and the placement is computed anew for the new parent. Parts already under the right parent
    // are left alone.
    void SyncParent()
    {
        for (QWidget *part : Parts()) {
            if (part->parentWidget() != m_control->parentWidget())
                part->setParent(m_control->parentWidget());
        }
        SyncEnabled();
        SyncVisible();
        Place();
    }

    void SyncFont()
    {
        if (!label)
            return;
        // The label takes the control's font but keeps its own colour.
        const TColor color = label->Font()->Color();
        label->Font()->Assign(m_props->Font());
        label->Font()->SetColor(color);
        label->setFont(m_control->font());
    }

protected:
    // Qt sends these events after the geometry, parent or state has changed, so the control
    // already reports its new values here. The result is false throughout, which lets the control
    // handle the event too.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_control) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                Place();
                break;
            case QEvent::ParentChange:
                SyncParent();
                break;
            case QEvent::EnabledChange:
                SyncEnabled();
                break;
            case QEvent::FontChange:
                SyncFont();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    // Leaves out a part that was deleted or never made, so the callers can loop without null
    // checks.
    QList<QWidget *> Parts() const
    {
        QList<QWidget *> parts;
        if (label)
            parts.append(label);
        if (button)
            parts.append(button);
        return parts;
    }

    QWidget *m_control;
    TurControlProps *m_props;
};

// ---- Edit family

TurEditControl::TurEditControl(TComponent *owner, QWidget *parent, bool withButton)
    : QLineEdit(parent),
      TComponent(this, owner),
      TurControlProps(this, QPalette::Base, clWindow),
      m_parts(std::make_unique<TurEditParts>(this, this))
{
    // m_parts must exist by now: the label measures itself while it is constructed and asks its
    // owner to place it, which goes through m_parts.
    auto *label = new TurBoundLabel(this, parentWidget());
    label->SetName(u"SubLabel"_s);
    label->setBuddy(this);
    m_parts->label = label;
    if (withButton) {
        auto *button = new TurSpeedButton(this, parentWidget());
        button->SetName(u"SubButton"_s);
        button->setEnabled(true);
        connect(button, &QToolButton::clicked, this, [this] { ButtonClick(); });
        m_parts->button = button;
    }
    // textChanged also fires for text set by code, so the change handler runs for SetText as well
    // as for typing.
    connect(this, &QLineEdit::textChanged, this, [this] { m_onChange.Call<TNotifyEvent>(this); });
    // The parent was set before the event filter existed, so the first synchronisation is done by
    // hand.
    m_parts->SyncParent();
}

TurEditControl::~TurEditControl() = default;

QString TurEditControl::Text() const
{
    return text();
}

// The reference text is read back through Text rather than copied from the argument, so it has the
// form the derived control gives its value.
void TurEditControl::SetText(const QString &text)
{
    WriteText(text);
    m_referenceText = Text();
}

// Changes the shown text without touching the reference text; derived controls convert the value
// to their display form here.
void TurEditControl::WriteText(const QString &text)
{
    setText(text);
}

void TurEditControl::SetMaxLength(int maxLength)
{
    // 0 or less means unlimited: -5 is stored as 0, and the line edit gets 32767, its own default
    // limit.
    m_maxLength = std::max(0, maxLength);
    setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

TurBoundLabel *TurEditControl::EditLabel() const
{
    return m_parts->label;
}

// Null for a control without a button, as after TurEdit's constructor.
TurSpeedButton *TurEditControl::EditButton() const
{
    return m_parts->button;
}

urEdit::TLabelPosition TurEditControl::LabelPosition() const
{
    return m_parts->position;
}

void TurEditControl::SetLabelPosition(urEdit::TLabelPosition position)
{
    m_parts->position = position;
    m_parts->Place();
}

int TurEditControl::LabelSpacing() const
{
    return m_parts->labelSpacing;
}

void TurEditControl::SetLabelSpacing(int spacing)
{
    m_parts->labelSpacing = spacing;
    m_parts->Place();
}

int TurEditControl::ButtonSpacing() const
{
    return m_parts->buttonSpacing;
}

void TurEditControl::SetButtonSpacing(int spacing)
{
    m_parts->buttonSpacing = spacing;
    m_parts->Place();
}

QString TurEditControl::Caption() const
{
    return m_parts->label ? m_parts->label->Caption() : QString();
}

void TurEditControl::SetCaption(const QString &caption)
{
    if (m_parts->label)
        m_parts->label->SetCaption(caption);
}

TColor TurEditControl::LabelColor() const
{
    return m_parts->label ? m_parts->label->Font()->Color() : clNone;
}

void TurEditControl::SetLabelColor(TColor color)
{
    if (m_parts->label)
        m_parts->label->Font()->SetColor(color);
}

int TurEditControl::ButtonGlyphIndex() const
{
    return m_parts->button ? m_parts->button->GlyphIndex() : 0;
}

void TurEditControl::SetButtonGlyphIndex(int index)
{
    if (m_parts->button)
        m_parts->button->SetGlyphIndex(index);
}

void TurEditControl::setVisible(bool visible)
{
    // The base goes first, because SyncVisible reads the hidden state it sets. The event filter
    // does not watch show and hide, so this override is what carries them to the parts.
    QLineEdit::setVisible(visible);
    m_parts->SyncVisible();
}

void TurEditControl::PlaceAttachments()
{
    m_parts->Place();
}

void TurEditControl::ButtonClick()
{
    RaiseDialog();
}

// The result tells TurCustomMaskEdit::ButtonClick whether it still has to notify the form.
bool TurEditControl::RaiseDialog()
{
    return m_onDialog.Call<TNotifyEvent>(this);
}

// sendEvent delivers before it returns, so the event can live on the stack. The focus widget may
// be null when nothing in the window has had the focus.
void TurEditControl::NotifyFocusChanged()
{
    QWidget *form = window();
    TFocusChangedEvent event(form->focusWidget());
    QCoreApplication::sendEvent(form, &event);
}

// Hook for derived controls, run by focusOutEvent before the exit handler.
void TurEditControl::DoExit() {}

void TurEditControl::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    // The hot key raises the lookup and then goes on as it was handled above.
    if (m_hotKey != 0 && Keys::VirtualKey(*event) == m_hotKey)
        RaiseDialog();
}

namespace {

// Focus moving to another window or a popup neither enters nor leaves a control.
bool EntersOrLeaves(const QFocusEvent *event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

} // namespace

void TurEditControl::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!EntersOrLeaves(event))
        return;
    // Taken on a real entry only; coming back from a popup or another window keeps the reference
    // text of the first entry.
    m_referenceText = Text();
    m_onEnter.Call<TNotifyEvent>(this);
}

void TurEditControl::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!EntersOrLeaves(event))
        return;
    // Runs before the exit handler, so that handler sees the tidied date or the field already
    // written.
    DoExit();
    m_onExit.Call<TNotifyEvent>(this);
}

TurCustomEdit::TurCustomEdit(TComponent *owner, QWidget *parent) : TurEditControl(owner, parent, true) {}

TurCustomEdit::~TurCustomEdit() = default;

TurEdit::TurEdit(TComponent *owner, QWidget *parent) : TurCustomEdit(owner, parent)
{
    // The base class always makes a button. Deleting it clears the guarded pointer in m_parts, and
    // the button accessors then act as if there were none.
    delete EditButton();
}

TurEdit::~TurEdit() = default;

TurButtonEdit::TurButtonEdit(TComponent *owner, QWidget *parent) : TurCustomEdit(owner, parent) {}

TurButtonEdit::~TurButtonEdit() = default;

// ---- Mask edits

TurCustomMaskEdit::TurCustomMaskEdit(TComponent *owner, QWidget *parent) : TurEditControl(owner, parent, true) {}

TurCustomMaskEdit::~TurCustomMaskEdit() = default;

void TurCustomMaskEdit::SetEditMask(const QString &mask)
{
    if (mask == m_mask.Text())
        return;
    // The input places keep their characters, whatever the derived control makes of them.
    const QString input = m_mask.IsEmpty() ? text() : m_mask.InputText(displayText());
    // The input above had to be read with the old mask; from here on m_mask describes the new
    // layout.
    m_mask = TEditMask(mask);
    setInputMask(m_mask.QtInputMask());
    // Goes to setText directly, not through WriteText, so a date edit does not convert the
    // characters as if they were a western date.
    setText(m_mask.IsEmpty() ? input : m_mask.DisplayFromInput(input));
}

// displayText keeps a blank at each unfilled place, whereas text() drops them under a mask and
// would shift the later parts.
QString TurCustomMaskEdit::Text() const
{
    return m_mask.IsEmpty() ? text() : m_mask.MaskedText(displayText());
}

void TurCustomMaskEdit::WriteText(const QString &text)
{
    setText(m_mask.IsEmpty() ? text : m_mask.DisplayText(text));
}

// Without a dialog the click still tells the form about the focus.
void TurCustomMaskEdit::ButtonClick()
{
    if (!RaiseDialog())
        NotifyFocusChanged();
}

TurMaskEdit::TurMaskEdit(TComponent *owner, QWidget *parent) : TurCustomMaskEdit(owner, parent) {}

TurMaskEdit::~TurMaskEdit() = default;

// ---- Date edit

TurDateEdit::TurDateEdit(TComponent *owner, QWidget *parent) : TurCustomMaskEdit(owner, parent)
{
    ApplyMask();
}

TurDateEdit::~TurDateEdit() = default;

void TurDateEdit::ApplyMask()
{
    SetEditMask(urEdit::DateEditMask(m_dateType, m_dateSign));
}

void TurDateEdit::SetDateType(urEdit::TurDateType type)
{
    if (type == m_dateType)
        return;
    // Read while the old type is still set, since Text interprets the shown digits by m_dateType.
    const QString western = Text();
    m_dateType = type;
    ApplyMask();
    // The new mask alone would only shift the digits: "1130229" under a four-digit year reads
    // 1130/22/9. Writing the western text shows the same day in the new calendar; an incomplete
    // date reads as empty and is cleared.
    WriteText(western);
}

void TurDateEdit::SetDateSign(QChar sign)
{
    if (sign == m_dateSign)
        return;
    m_dateSign = sign;
    // Only the separator changes, so SetEditMask carries the digits over and even a half-typed
    // date survives.
    ApplyMask();
}

// An empty sign leaves the present one; of a longer text only the first character counts.
void TurDateEdit::SetDisplay(bool isROC, const QString &sign)
{
    SetDateType(isROC ? urEdit::dtsTaiwan : urEdit::dtsAD);
    if (!sign.isEmpty())
        SetDateSign(sign.front());
}

QDate TurDateEdit::Date() const
{
    // Must name the base class: this class's Text calls Date, and an unqualified call would
    // recurse without end.
    return urEdit::MaskedTextToDate(TurCustomMaskEdit::Text(), m_dateType);
}

// Shown as 113/02/29 in dtsTaiwan, the value reads "20240229". An incomplete or impossible date
// reads as empty.
QString TurDateEdit::Text() const
{
    return urEdit::DateToText(Date());
}

void TurDateEdit::SetText(const QString &text)
{
    TurEditControl::SetText(text);
}

// Expects western digits whatever calendar is shown; a text that is no date blanks the edit.
void TurDateEdit::WriteText(const QString &text)
{
    const QDate date = urEdit::MaskedTextToDate(text, urEdit::dtsAD);
    TurCustomMaskEdit::WriteText(urEdit::DateToMaskedText(date, m_dateType));
}

void TurDateEdit::DoExit()
{
    // An incomplete or impossible date does not survive leaving the edit.
    const QString typed = EditText();
    // Asks the raw masked text, before the next line replaces it, so that leaving an untouched
    // edit raises no message.
    const bool anythingTyped = !TurCustomMaskEdit::Text().trimmed().isEmpty();
    // Also normalises a valid date: " 2" typed as the month comes back as "02".
    WriteText(Text());
    if (anythingTyped && Text().isEmpty())
        RejectTypedDate(typed);
}

QString TurDateEdit::InvalidDateMessage(const QString &typed)
{
    return u"「%1」不是正確的日期，已清除，請重新輸入。"_s.arg(typed.trimmed());
}

void TurDateEdit::RejectTypedDate(const QString &typed)
{
    // A balloon on the field says why it emptied; the field takes the focus
    // back once the focus change that left it is over.
    // The balloon comes after the focus: a focus change takes a balloon away.
    QTimer::singleShot(0, this, [this, message = InvalidDateMessage(typed)] {
        // Checked when the timer fires, since the edit may have been hidden or disabled, or the
        // window left, in the meantime. The timer is bound to this object and does not fire once
        // it is destroyed.
        if (!isVisible() || !isEnabled() || !window()->isActiveWindow())
            return;
        // This reason counts as entering in EntersOrLeaves, so the enter handler runs again and
        // the reference text becomes the emptied value.
        setFocus(Qt::OtherFocusReason);
        home(false); // typing starts over in the first place
        QToolTip::showText(mapToGlobal(QPoint(0, height())), message, this);
    });
}

// ---- Data-aware controls

TurFieldLink::TurFieldLink(std::function<void()> dataChanged) : m_dataChanged(std::move(dataChanged)) {}

TurFieldLink::~TurFieldLink() = default;

// Setting the same source again is accepted even when the source is fixed; a different one throws
// then. The callback runs at the end, also for a null source, so the control empties.
void TurFieldLink::SetDataSource(TDataSource *source)
{
    if (source == m_dataSource)
        return;
    if (m_dataSourceFixed)
        throw EDatabaseError(u"The data source cannot be changed"_s);
    // Without this the previous source would go on triggering the callback.
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = source;
    if (source) {
        connect(source, &TDataSource::DataChanged, this, [this](TField *field) {
            // A null field means the change is not limited to one field, so it concerns this link
            // too.
            if (!field || field == Field())
                m_dataChanged();
        });
        connect(source, &TDataSource::RecordChanged, this, [this](TField *field) {
            if (!field || field == Field())
                m_dataChanged();
        });
        connect(source, &TDataSource::DataSetChanged, this, [this] { m_dataChanged(); });
        connect(source, &TDataSource::StateChanged, this, [this] { m_dataChanged(); });
        connect(source, &QObject::destroyed, this, [this] {
            m_dataSource.clear();
            // Field() finds no source from here on, so the control shows an empty text.
            m_dataChanged();
        });
    }
    m_dataChanged();
}

void TurFieldLink::SetFieldName(const QString &name)
{
    m_fieldName = name;
    m_dataChanged();
}

// Looked up on each call instead of being stored, so closing the data set or changing its fields
// leaves no stale pointer. Null without a source, an open data set or a field name.
TField *TurFieldLink::Field() const
{
    const TDataSet *dataSet = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active() || m_fieldName.isEmpty())
        return nullptr;
    return dataSet->FindField(m_fieldName);
}

bool TurFieldLink::CanModify() const
{
    const TField *field = Field();
    return field && !field->ReadOnly() && field->DataSet() && field->DataSet()->CanModify();
}

TurCustomDBEdit::TurCustomDBEdit(TComponent *owner, QWidget *parent)
    : TurCustomMaskEdit(owner, parent), m_link([this] { ShowField(); })
{
    // textEdited fires for user input but not for setText, so showing a field does not mark the
    // text as edited.
    connect(this, &QLineEdit::textEdited, this, [this] { m_editing = true; });
}

TurCustomDBEdit::~TurCustomDBEdit() = default;

// Drops typed text that was not yet stored: each notification of the link ends here and puts the
// field's text back.
void TurCustomDBEdit::ShowField()
{
    const TField *field = m_link.Field();
    m_editing = false;
    WriteText(field ? field->DisplayText() : QString());
}

void TurCustomDBEdit::UpdateRecord()
{
    // Text the user did not change is not written, so merely passing through the edit does not put
    // the data set into the edit state.
    if (!m_editing)
        return;
    m_editing = false;
    TField *field = m_link.Field();
    // A field that cannot be modified wins over the typed text, which is replaced.
    if (!field || !m_link.CanModify()) {
        ShowField();
        return;
    }
    // Entering the edit state shows the field again: take the typed text first.
    const QString typed = Text();
    TDataSet *dataSet = field->DataSet();
    // A data set that is already editing or inserting must not be switched again.
    if (dataSet->State() == dsBrowse)
        dataSet->Edit();
    field->SetText(typed);
}

// When the field cannot be changed the click is dropped whole: neither the dialog nor the focus
// notification follows.
void TurCustomDBEdit::ButtonClick()
{
    if (ReadOnly() || !m_link.CanModify())
        return;
    TurCustomMaskEdit::ButtonClick();
}

void TurCustomDBEdit::DoExit()
{
    UpdateRecord();
}

void TurCustomDBEdit::keyPressEvent(QKeyEvent *event)
{
    // The field is written before the base class handles Enter, so handlers raised by that key
    // find the new value. Escape puts the field's text back if something was typed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        UpdateRecord();
    else if (event->key() == Qt::Key_Escape && m_editing)
        ShowField();
    TurCustomMaskEdit::keyPressEvent(event);
}

TurCustomDBText::TurCustomDBText(TComponent *owner, QWidget *parent)
    : QLabel(parent),
      TComponent(this, owner),
      TurControlProps(this, QPalette::Window, clBtnFace),
      m_parts(std::make_unique<TurEditParts>(this, this)),
      m_link([this] { ShowField(); })
{
    // Field contents are data: without this QLabel would guess the format and could render markup
    // found in them.
    setTextFormat(Qt::PlainText);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setMargin(1);
    resize(width(), 17);
    auto *label = new TurBoundLabel(this, parentWidget());
    label->SetName(u"SubLabel"_s);
    label->setBuddy(this);
    m_parts->label = label;
    m_parts->SyncParent();
}

TurCustomDBText::~TurCustomDBText() = default;

void TurCustomDBText::SetAutoSize(bool autoSize)
{
    // A fixed data source and automatic size exclude each other; switching the size back off is
    // still allowed.
    if (autoSize && m_link.DataSourceFixed())
        throw EDatabaseError(u"Operation not allowed while the data source is fixed"_s);
    m_autoSize = autoSize;
    if (autoSize)
        adjustSize();
}

TurBoundLabel *TurCustomDBText::EditLabel() const
{
    return m_parts->label;
}

urEdit::TLabelPosition TurCustomDBText::LabelPosition() const
{
    return m_parts->position;
}

void TurCustomDBText::SetLabelPosition(urEdit::TLabelPosition position)
{
    m_parts->position = position;
    m_parts->Place();
}

int TurCustomDBText::LabelSpacing() const
{
    return m_parts->labelSpacing;
}

void TurCustomDBText::SetLabelSpacing(int spacing)
{
    m_parts->labelSpacing = spacing;
    m_parts->Place();
}

void TurCustomDBText::setVisible(bool visible)
{
    QLabel::setVisible(visible);
    m_parts->SyncVisible();
}

void TurCustomDBText::PlaceAttachments()
{
    m_parts->Place();
}

// Must use the same condition as paintEvent, so that the reported text is the one drawn.
QString TurCustomDBText::ShownText() const
{
    if (m_link.Field() || !DesignHook::IsDesigning(this))
        return text();
    return Name();
}

void TurCustomDBText::paintEvent(QPaintEvent *event)
{
    if (m_link.Field() || !DesignHook::IsDesigning(this)) {
        QLabel::paintEvent(event);
        return;
    }
    // Designed without a field: the name tells the designer what it is.
    QPainter painter(this);
    // QLabel's own painting is skipped on this path, so the frame has to be drawn here.
    drawFrame(&painter);
    // contentsRect already leaves out the frame; the label's margin is taken off as well.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), Name(), foregroundRole());
}

void TurCustomDBText::ShowField()
{
    const TField *field = m_link.Field();
    setText(field ? field->DisplayText() : QString());
    // The resize reaches TurEditParts through its event filter, which moves the bound label to the
    // new bounds.
    if (m_autoSize)
        adjustSize();
}
