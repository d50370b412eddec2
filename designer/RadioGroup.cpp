/*
 * Builds a column of radio buttons whose group ids equal their list positions, so an index serves
 * both for reading and for setting the choice.
 */
#include "designer/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    for (const QString &item : items) {
        auto *button = new QRadioButton(item, this);
        m_group->addButton(button, int(m_buttons.size()));
        m_buttons.append(button);
        layout->addWidget(button);
    }
    layout->addStretch();
}

TRadioGroup::~TRadioGroup() = default;

int TRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // An index out of range, -1 included, yields a null button and leaves the current choice as it
    // is.
    if (QRadioButton *button = Button(index))
        button->setChecked(true);
}
