#pragma once

#include "moxframework_export.h"

#include "designer/DesignDialog.h"

#include <QString>
#include <QStringList>

#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

/// The style list "選取格式": the system style, or a named style chosen from
/// the list or typed as a new name.
class MOXFRAMEWORK_EXPORT TDataviewStyleList : public TOkCancelForm
{
    Q_OBJECT

public:
    explicit TDataviewStyleList(TComponent *owner, QWidget *parent = nullptr);
    ~TDataviewStyleList() override;

    /// Set-up: the names listed and the current style (trimmed; empty for
    /// the system style), which is selected when the list holds it.
    void SetStyles(const QStringList &Names, const QString &Current);
    /// Empty for the system style, otherwise the trimmed name in the edit.
    QString StyleName() const;

    /// List and edit follow the radio buttons; choosing the named styles with
    /// nothing selected selects the first name.
    void UpdateControls();

    QRadioButton *rdoSystem;
    QRadioButton *rdoCustom;
    QListWidget *lstStyleName;
    QLineEdit *edtStyleName;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    /// Enter confirms as OK does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    /// OK: a named style needs a name that stays in its folder.
    void Confirm();
};

namespace RPDataviewStyleListF {

/// Shows the style list modally; the chosen name (empty: the system style)
/// on OK, nothing on Cancel.
std::optional<QString> ChooseStyle(const QStringList &Names, const QString &Current, QWidget *Parent = nullptr);

} // namespace RPDataviewStyleListF
