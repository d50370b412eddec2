/*
 * Asks for a style: the system one, or a named one picked from a list or typed. The radio buttons
 * decide which kind counts, and the edit field holds the name, so picking from the list copies the
 * text there. The OK button and Enter both go through Confirm, which closes the form with mrOk
 * once its checks pass. ChooseStyle sets up the form, runs it and reads StyleName afterwards.
 */
#include "report/RPDataviewStyleListF.h"

#include "platform/os/Files.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDataviewStyleList::TDataviewStyleList(TComponent *owner, QWidget *parent) : TOkCancelForm(owner, parent)
{
    SetName(u"DataviewStyleList"_s);
    SetCaption(u"選取格式"_s);
    SetPosition(poScreenCenter);

    rdoSystem = new QRadioButton(u"系統格式"_s, this);
    rdoSystem->setObjectName(u"rdoSystem"_s);
    rdoSystem->setChecked(true);
    rdoCustom = new QRadioButton(u"自訂格式"_s, this);
    rdoCustom->setObjectName(u"rdoCustom"_s);
    lstStyleName = new QListWidget(this);
    lstStyleName->setObjectName(u"lstStyleName"_s);
    lstStyleName->setEnabled(false);
    edtStyleName = new QLineEdit(this);
    edtStyleName->setObjectName(u"edtStyleName"_s);
    btnOK = new QPushButton(u"確定"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnCancel = new QPushButton(u"取消"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);

    // The clicked signal comes from the user and not from setChecked, so SetStyles has to call
    // UpdateControls itself.
    connect(rdoSystem, &QRadioButton::clicked, this, &TDataviewStyleList::UpdateControls);
    connect(rdoCustom, &QRadioButton::clicked, this, &TDataviewStyleList::UpdateControls);
    connect(lstStyleName, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { edtStyleName->setText(item->text()); });
    connect(btnOK, &QPushButton::clicked, this, &TDataviewStyleList::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto *radios = new QHBoxLayout;
    radios->addWidget(rdoSystem);
    radios->addWidget(rdoCustom);
    radios->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(radios);
    layout->addWidget(lstStyleName, 1);
    layout->addWidget(edtStyleName);
    layout->addLayout(buttons);
    resize(280, 300);
}

TDataviewStyleList::~TDataviewStyleList() = default;

void TDataviewStyleList::SetStyles(const QStringList &Names, const QString &Current)
{
    lstStyleName->clear();
    lstStyleName->addItems(Names);
    // Trimmed like the result of StyleName, so a name that comes back from here matches again.
    // Blanks alone count as the system style.
    const QString name = Current.trimmed();
    if (name.isEmpty()) {
        rdoSystem->setChecked(true);
    } else {
        rdoCustom->setChecked(true);
        edtStyleName->setText(name);
        // The match is exact, including case; -1 means the list does not hold the name, and
        // setCurrentRow(-1) leaves no current row.
        const int row = int(Names.indexOf(name));
        lstStyleName->setCurrentRow(row);
        if (row < 0)
            lstStyleName->clearSelection();
    }
    UpdateControls();
}

void TDataviewStyleList::UpdateControls()
{
    const bool custom = rdoCustom->isChecked();
    lstStyleName->setEnabled(custom);
    edtStyleName->setEnabled(custom);
    // An existing selection is kept. The first name also goes into the edit, since StyleName reads
    // it from there, and the count check matters because item(0) is null for an empty list.
    if (custom && lstStyleName->selectedItems().isEmpty() && lstStyleName->count() > 0) {
        lstStyleName->setCurrentRow(0);
        edtStyleName->setText(lstStyleName->item(0)->text());
    }
}

QString TDataviewStyleList::StyleName() const
{
    return rdoSystem->isChecked() ? QString() : edtStyleName->text().trimmed();
}

// A failed check shows its message and returns without a modal result, so the form stays open for
// a correction. The ending is compared without regard to case: "MyAddtionInfo" and "myaddtioninfo"
// are both refused.
void TDataviewStyleList::Confirm()
{
    const QString name = StyleName();
    if (rdoCustom->isChecked() && name.isEmpty()) {
        Dialogs::MessageBox(u"請輸入格式名稱"_s, Caption(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Such a name would hide among the custom formats' added information.
    if (name.endsWith(u"AddtionInfo"_s, Qt::CaseInsensitive)) {
        Dialogs::MessageBox(u"格式名稱不可以 AddtionInfo 結尾"_s, Caption(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The name becomes part of a file name in the style folder.
    if (!Files::isPlainName(name) || name.contains(u':')) {
        Dialogs::MessageBox(u"格式名稱不可包含 / \\ : 或只是 . 、..：「%1」"_s.arg(name), Caption(),
                            MB_OK | MB_ICONINFORMATION);
        return;
    }
    SetModalResult(mrOk);
}

void TDataviewStyleList::keyPressEvent(QKeyEvent *event)
{
    // Enter on the number pad carries KeypadModifier, which is masked out so that both Enter keys
    // confirm. With Shift, Ctrl or Alt the key goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Confirm();
        return;
    }
    TOkCancelForm::keyPressEvent(event);
}

namespace RPDataviewStyleListF {

// An empty string and no value differ: the first means the system style was confirmed, the second
// that the form ended without OK. Callers must test the optional before the text.
std::optional<QString> ChooseStyle(const QStringList &Names, const QString &Current, QWidget *Parent)
{
    TDataviewStyleList dialog(nullptr, Parent);
    if (Parent)
        dialog.setWindowFlag(Qt::Dialog);
    dialog.SetStyles(Names, Current);
    if (dialog.ShowModal() != TForm::mrOk)
        return std::nullopt;
    return dialog.StyleName();
}

} // namespace RPDataviewStyleListF
