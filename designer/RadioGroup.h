#pragma once

#include "moxframework_export.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

/// A titled box of radio buttons, one per item, of which one is chosen.
class MOXFRAMEWORK_EXPORT TRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent);
    ~TRadioGroup() override;

    /// The position of the chosen item; -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton *Button(int index) const { return m_buttons.value(index); }
    int Count() const { return int(m_buttons.size()); }

private:
    QButtonGroup *m_group;
    QList<QRadioButton *> m_buttons;
};
