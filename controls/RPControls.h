#pragma once

#include "moxframework_export.h"

#include "controls/urControl.h"
#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/core/Persistent.h"
#include "platform/ui/Controls.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>

class TFont;

// ---- The standard controls of the options windows --------------------------------
//
// Components with the published properties the condition storage, the property
// helpers and the base window's colours reach by name.

/// A panel: a frame that holds other controls.
class TRPPanel : public QFrame, public TComponent, public TurControlProps
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)

public:
    explicit TRPPanel(TComponent *owner, QWidget *parent = nullptr);
    ~TRPPanel() override;
};

/// A line of static text.
class TRPLabel : public QLabel, public TComponent, public TurControlProps
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TRPLabel(TComponent *owner, QWidget *parent = nullptr);
    ~TRPLabel() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
};

/// A bevel: a sunken line or box, for grouping.
class TRPBevel : public QFrame, public TComponent
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit TRPBevel(TComponent *owner, QWidget *parent = nullptr);
    ~TRPBevel() override;
};

/// A push button raising OnClick (TNotifyEvent).
class MOXFRAMEWORK_EXPORT TRPButton : public QPushButton, public TComponent
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)

public:
    explicit TRPButton(TComponent *owner, QWidget *parent = nullptr);
    ~TRPButton() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    TMethod OnClick() const { return m_onClick; }
    void SetOnClick(const TMethod &handler) { m_onClick = handler; }

private:
    TMethod m_onClick;
};

/// A plain one-line edit.
class MOXFRAMEWORK_EXPORT TRPEdit : public QLineEdit, public TComponent, public TurControlProps
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)

public:
    explicit TRPEdit(TComponent *owner, QWidget *parent = nullptr);
    ~TRPEdit() override;

    QString Text() const { return text(); }
    void SetText(const QString &value) { setText(value); }
};

/// A memo: lines of text.
class TRPMemo;

/// The lines of a memo as its published sub-object "Lines", so that
/// "mmoNote.Lines.Strings" names them.
class TRPMemoLines : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QStringList Strings READ Strings WRITE SetStrings)

public:
    explicit TRPMemoLines(TRPMemo *memo);
    ~TRPMemoLines() override;

    QStringList Strings() const;
    void SetStrings(const QStringList &lines);

private:
    TRPMemo *m_memo;
};

class MOXFRAMEWORK_EXPORT TRPMemo : public QPlainTextEdit, public TComponent, public TurControlProps
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TRPMemoLines *Lines READ LinesObject)

public:
    explicit TRPMemo(TComponent *owner, QWidget *parent = nullptr);
    ~TRPMemo() override;

    /// The lines joined by line breaks.
    QString Text() const { return toPlainText(); }
    /// "\r\n", "\r" and "\n" all break lines.
    void SetText(const QString &value);
    QStringList Lines() const;
    void SetLines(const QStringList &lines);
    TRPMemoLines *LinesObject() const { return m_lines; }
    void Clear() { clear(); }

private:
    TRPMemoLines *m_lines;
};

/// A combo box. As a drop-down list (csDropDownList) it only offers its items:
/// Text selects the item that equals it; a text the list does not hold yet is
/// kept (and read back) until the user chooses an item, so that a value set
/// before the list is filled is found again once it is. Sorted keeps the items
/// in case-insensitive order. OnKeyPress (TKeyPressEvent) sees every typed
/// character first; a handler that clears it stops the box from using it.
class MOXFRAMEWORK_EXPORT TRPComboBox : public QComboBox, public TComponent, public TurControlProps
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(TComboBoxStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(TMethod OnKeyPress READ OnKeyPress WRITE SetOnKeyPress)

public:
    enum TComboBoxStyle { csDropDown, csDropDownList };
    Q_ENUM(TComboBoxStyle)

    /// OnKeyPress: Key is the typed character; set it to a null character to drop it.
    using TKeyPressEvent = void(QObject *Sender, QChar &Key);

    explicit TRPComboBox(TComponent *owner, QWidget *parent = nullptr);
    ~TRPComboBox() override;

    QString Text() const;
    void SetText(const QString &value);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);
    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style);
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    /// The items, in list order.
    QStringList Items() const;
    /// Replaces the items (sorted when Sorted); Text stays as it was.
    void SetItems(const QStringList &items);
    /// Adds an item (in its place when Sorted).
    void AddItem(const QString &item);
    /// True when an item equals the text exactly.
    bool HoldsItem(const QString &item) const { return findText(item, Qt::MatchExactly) >= 0; }
    TMethod OnKeyPress() const { return m_onKeyPress; }
    void SetOnKeyPress(const TMethod &handler) { m_onKeyPress = handler; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TComboBoxStyle m_style = csDropDown;
    bool m_sorted = false;
    QString m_pendingText;
    TMethod m_onKeyPress;
};
