#pragma once

#include "platform/ui/Forms.h"

/// A modal dialog of the designer that Enter confirms (OK) and Escape cancels,
/// when the focused control does not use the key itself.
class TOkCancelForm : public TForm
{
    Q_OBJECT

public:
    explicit TOkCancelForm(TComponent *owner, QWidget *parent = nullptr);
    ~TOkCancelForm() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
