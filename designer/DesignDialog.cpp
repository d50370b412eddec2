/*
 * Turns Enter and Escape into the modal results of the dialogs built on this form and passes other
 * keys to TForm.
 */
#include "designer/DesignDialog.h"

#include <QKeyEvent>

TOkCancelForm::TOkCancelForm(TComponent *owner, QWidget *parent) : TForm(owner, parent) {}

TOkCancelForm::~TOkCancelForm() = default;

void TOkCancelForm::keyPressEvent(QKeyEvent *event)
{
    // Enter on the numeric keypad carries KeypadModifier, so that one modifier is let through.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            SetModalResult(mrOk);
            return;
        case Qt::Key_Escape:
            SetModalResult(mrCancel);
            return;
        default:
            break;
        }
    }
    TForm::keyPressEvent(event);
}
