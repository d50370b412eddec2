/*
 * Gives Qt widgets the component properties and events that other code reaches by name. Most
 * classes here only pass their colour role to the shared bases; the memo and the combo box hold
 * the real logic. The combo box reads its text before changing its items or style and sets it
 * again afterwards, because Qt may alter the selection in between. Text, SetText and the index
 * signal share m_pendingText, which holds a value the list does not contain yet.
 */
#include "controls/RPControls.h"

#include "platform/core/Colors.h"

#include <QKeyEvent>

using namespace Qt::StringLiterals;

// ---- The standard controls ---------------------------------------------------------

TRPPanel::TRPPanel(TComponent *owner, QWidget *parent)
    : QFrame(parent), TComponent(this, owner), TurControlProps(this, QPalette::Window, clBtnFace)
{}

TRPPanel::~TRPPanel() = default;

TRPLabel::TRPLabel(TComponent *owner, QWidget *parent)
    : QLabel(parent), TComponent(this, owner), TurControlProps(this, QPalette::Window, clBtnFace)
{}

TRPLabel::~TRPLabel() = default;

TRPBevel::TRPBevel(TComponent *owner, QWidget *parent) : QFrame(parent), TComponent(this, owner)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
}

TRPBevel::~TRPBevel() = default;

TRPButton::TRPButton(TComponent *owner, QWidget *parent) : QPushButton(parent), TComponent(this, owner)
{
    // The handler is looked up at each click, so SetOnClick may replace it at any time without
    // reconnecting.
    connect(this, &QPushButton::clicked, this, [this] { m_onClick.Call<TNotifyEvent>(this); });
}

TRPButton::~TRPButton() = default;

TRPEdit::TRPEdit(TComponent *owner, QWidget *parent)
    : QLineEdit(parent), TComponent(this, owner), TurControlProps(this, QPalette::Base, clWindow)
{}

TRPEdit::~TRPEdit() = default;

TRPMemoLines::TRPMemoLines(TRPMemo *memo) : TPersistent(memo), m_memo(memo) {}

TRPMemoLines::~TRPMemoLines() = default;

QStringList TRPMemoLines::Strings() const
{
    // No copy of the lines is kept here, so the memo's text stays the single source.
    return m_memo->Lines();
}

void TRPMemoLines::SetStrings(const QStringList &lines)
{
    m_memo->SetLines(lines);
}

TRPMemo::TRPMemo(TComponent *owner, QWidget *parent)
    : QPlainTextEdit(parent),
      TComponent(this, owner),
      TurControlProps(this, QPalette::Base, clWindow),
      m_lines(new TRPMemoLines(this))
{}

TRPMemo::~TRPMemo() = default;

void TRPMemo::SetText(const QString &value)
{
    QString text = value;
    // "\r\n" must be replaced first; otherwise "a\r\nb" would become three lines instead of two.
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    setPlainText(text);
}

QStringList TRPMemo::Lines() const
{
    const QString text = toPlainText();
    // Splitting an empty text would give one empty line, so it is turned into an empty list.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TRPMemo::SetLines(const QStringList &lines)
{
    setPlainText(lines.join(u'\n'));
}

TRPComboBox::TRPComboBox(TComponent *owner, QWidget *parent)
    : QComboBox(parent), TComponent(this, owner), TurControlProps(this, QPalette::Base, clWindow)
{
    setEditable(true);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 must not clear the pending text, as it only means that nothing is selected.
        if (index >= 0)
            m_pendingText.clear();
    });
}

TRPComboBox::~TRPComboBox() = default;

QString TRPComboBox::Text() const
{
    if (m_style == csDropDown || currentIndex() >= 0)
        return currentText();
    return m_pendingText;
}

void TRPComboBox::SetText(const QString &value)
{
    // The match is case-sensitive, and among duplicates the first item wins.
    const int index = findText(value, Qt::MatchExactly);
    if (index >= 0) {
        setCurrentIndex(index);
        return;
    }
    setCurrentIndex(-1);
    if (m_style == csDropDown)
        setEditText(value);
    else
        m_pendingText = value;
}

void TRPComboBox::SetItemIndex(int index)
{
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    m_pendingText.clear();
}

void TRPComboBox::SetStyle(TComboBoxStyle style)
{
    if (style == m_style)
        return;
    // Read under the old style, before setEditable can discard the line edit, then applied under
    // the new one. Typed text that no item equals becomes pending in a drop-down list.
    const QString text = Text();
    m_style = style;
    setEditable(style == csDropDown);
    SetText(text);
}

void TRPComboBox::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    m_sorted = sorted;
    if (sorted)
        SetItems(Items());
}

QStringList TRPComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items.append(itemText(i));
    return items;
}

void TRPComboBox::SetItems(const QStringList &items)
{
    // clear() drops the text, and filling an empty box can make Qt select its first item, which
    // also wipes m_pendingText. With "B" pending, adding "A" and "B" may select "A" until SetText
    // moves the choice to "B".
    const QString text = Text();
    clear();
    QStringList list = items;
    if (m_sorted)
        std::stable_sort(list.begin(), list.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    addItems(list);
    SetText(text);
}

void TRPComboBox::AddItem(const QString &item)
{
    const QString text = Text();
    const bool noChoice = currentIndex() < 0;
    int at = count();
    if (m_sorted) {
        at = 0;
        // Passing equal items puts a new one after them, as the stable sort in SetItems does: "B"
        // added to "a", "b", "C" lands at index 2.
        while (at < count() && itemText(at).compare(item, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    insertItem(at, item);
    // Adding to an empty box selects nothing by itself.
    if (noChoice)
        SetText(text);
}

void TRPComboBox::keyPressEvent(QKeyEvent *event)
{
    if (!event->text().isEmpty() && !m_onKeyPress.IsEmpty()) {
        QChar key = event->text().front();
        m_onKeyPress.Call<TKeyPressEvent>(this, key);
        // Only a null key is acted on; otherwise the original event goes on to Qt unchanged.
        if (key.isNull()) {
            event->accept();
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}
