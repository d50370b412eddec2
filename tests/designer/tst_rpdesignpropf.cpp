/*
 * Drives the report property editor over a live designer session and checks both directions:
 * selecting a control in the designed form fills and enables the editor's fields, and changed
 * fields reach the selected control. Each test builds its own TSession, which assembles a small
 * form, registers the editor as a design listener and activates the designer. Input arrives as
 * mouse and key events or through ApplyField. Modal dialogs block their caller, so OnModal
 * handlers and scripted message box answers are set up before the action that opens them.
 */
#include "designer/ColorBox.h"
#include "designer/FontDlg.h"
#include "designer/RPDesignPropF.h"
#include "designer/RPsetaddSQL.h"
#include "designer/VKDesigner.h"
#include "platform/core/Font.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::ArtefactDir;
using TestSupport::OnModal;

// Replaces the process-wide dialog service with a scripted one for the lifetime of the object, so
// message boxes are recorded and answered without a user. SetService hands back the service it
// replaces, and the destructor moves it in again. The tests declare it before TSession, so it is
// destroyed after the session.
class TScript
{
public:
    TScript() : m_previous(Dialogs::SetService(std::make_unique<TScriptedDialogService>())) {}
    ~TScript() { Dialogs::SetService(std::move(m_previous)); }
    // The cast holds only while the service installed by the constructor is still the current one.
    TScriptedDialogService &Service() { return static_cast<TScriptedDialogService &>(Dialogs::Service()); }

private:
    std::unique_ptr<TDialogService> m_previous;
};

// Press and release land on the same point, in the widget's own coordinates, so nothing is
// dragged. The default point (5, 5) lies even within the smallest designed control, the shape of
// 80 by 10.
void Click(QWidget *w, Qt::KeyboardModifiers mods = {}, QPoint at = QPoint(5, 5))
{
    QTest::mousePress(w, Qt::LeftButton, mods, at);
    QTest::mouseRelease(w, Qt::LeftButton, mods, at);
}

// A designed layout with its property editor registered, as the options window sets them up.
struct TSession
{
    // Declared before the editor, so the form is destroyed after it. The raw pointers below are
    // not deleted by TSession; each object is constructed with this form as its first argument.
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TQuickRep *report = nullptr;
    TQRBand *header = nullptr;
    TQRLabel *lblTitle = nullptr;
    TQRDBText *txtNo = nullptr;
    TQRShape *shape = nullptr;
    TVKDesigner *designer = nullptr;
    std::unique_ptr<TfrmRPDesignProp> editor = std::make_unique<TfrmRPDesignProp>(nullptr);
    // The SQL texts handed to the provider, in call order, including those it refuses.
    QStringList providerCalls;

    TSession()
    {
        form->SetName(u"fmtTest"_s);
        form->resize(640, 300);
        report = new TQuickRep(form.get(), form.get());
        report->SetName(u"QuickRep1"_s);
        report->setGeometry(8, 8, 600, 260);
        // The form comes first for every control and the containing widget second, which nests
        // form, report, band and controls while the form can still find a control by name.
        header = new TQRBand(form.get(), report);
        header->SetName(u"bndHeader"_s);
        header->setGeometry(10, 20, 560, 100);
        lblTitle = new TQRLabel(form.get(), header);
        lblTitle->SetName(u"lblTitle"_s);
        // With automatic sizing off the label keeps the width it is given, which editsApply needs
        // to check a width in pixels.
        lblTitle->SetAutoSize(false);
        lblTitle->SetCaption(u"收入日報表"_s);
        lblTitle->setGeometry(40, 10, 100, 17);
        txtNo = new TQRDBText(form.get(), header);
        txtNo->SetName(u"txtNo"_s);
        txtNo->setGeometry(40, 40, 80, 17);
        shape = new TQRShape(form.get(), header);
        shape->SetName(u"shpLine"_s);
        shape->setGeometry(200, 40, 80, 10);
        designer = new TVKDesigner(form.get());
        designer->SetDesignRoot(form.get());
        editor->SetLayoutSQL(u"select DHA001, DHA002 from MOXDHA /*where*/"_s);
        // One text with a line break between the names; FieldList() returns it as two entries.
        editor->SetFieldList(u"DHA001\r\nDHA002"_s);
        // Plays the database: a text containing "broken" fails and leaves Fields alone, one with
        // MOXDHB yields the single field DHB001, and the rest yield the two layout fields. The
        // lambda captures this, so the session must stay at its address while the editor can call
        // it.
        editor->SetFieldListProvider([this](const QString &SQL, QString &Fields) {
            providerCalls.append(SQL);
            if (SQL.contains(u"broken"_s))
                return false;
            Fields = SQL.contains(u"MOXDHB"_s) ? u"DHB001"_s : u"DHA001\r\nDHA002"_s;
            return true;
        });
        // Registration comes before activation, so the editor is already listening when the
        // designer becomes active.
        VKDesigner::RegisterDesignListener(editor.get());
        designer->SetActive(true);
        editor->show();
    }
    TVKFormDesigner *Hook() const { return designer->Designer(); }
    template <class T>
    T *Field(const QString &path) const
    {
        // A widget of another type gives null, and callers use the result unchecked. T must
        // therefore match the widget behind the path, for example QLineEdit for Caption, QComboBox
        // for DataField and QPushButton for Font.
        return qobject_cast<T *>(editor->Editor(path));
    }
};

} // namespace

// The design property editor over a live designer session.
class tst_RPDesignPropF : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldsFollowTheSelection();
    void editsApply();
    void badInputIsRefused();
    void unitsShowAgain();
    void fontDialog();
    void componentList();
    void addAndDeleteControls();
    void editSQL();
    void picture();
};

// Walks through single selections, a double selection and the report, checking which fields are
// enabled each time. The steps build on each other: the Shift click adds the label to the shape
// selected just before.
void tst_RPDesignPropF::fieldsFollowTheSelection()
{
    TSession s;
    // A label offers Caption but not DataField.
    Click(s.lblTitle);
    QCOMPARE(s.editor->Component(), s.lblTitle);
    QVERIFY(s.Field<QLineEdit>(u"Caption"_s)->isEnabled());
    QCOMPARE(s.Field<QLineEdit>(u"Caption"_s)->text(), u"收入日報表"_s);
    QVERIFY(!s.Field<QComboBox>(u"DataField"_s)->isEnabled());
    QVERIFY(!s.editor->EditorLabel(u"DataField"_s)->isEnabled());
    // The field shows the position in the report's units with two decimals, not the 40 pixels set
    // in TSession, so the expected text is formatted from Size() in the same way.
    QCOMPARE(s.Field<QLineEdit>(u"Size.Left"_s)->text(), QString::number(s.lblTitle->Size()->Left(), 'f', 2));
    // A data text the other way round.
    Click(s.txtNo);
    QVERIFY(!s.Field<QLineEdit>(u"Caption"_s)->isEnabled());
    QVERIFY(s.Field<QComboBox>(u"DataField"_s)->isEnabled());
    // A shape lacks the text page's fields, but keeps what every printable control has.
    Click(s.shape);
    QVERIFY(!s.Field<QComboBox>(u"Alignment"_s)->isEnabled());
    QVERIFY(!s.Field<QCheckBox>(u"WordWrap"_s)->isEnabled());
    QVERIFY(s.Field<QPushButton>(u"Font"_s)->isEnabled());
    QVERIFY(s.Field<QLineEdit>(u"Size.Width"_s)->isEnabled());
    QVERIFY(s.Field<QCheckBox>(u"Enabled"_s)->isEnabled());
    QVERIFY(!s.Field<QLineEdit>(u"Page.LeftMargin"_s)->isEnabled());
    // Two controls: every field disabled.
    Click(s.lblTitle, Qt::ShiftModifier);
    QVERIFY(!s.Field<QLineEdit>(u"Size.Width"_s)->isEnabled());
    // With two controls selected there is no single component to edit, so the editor reports null.
    QVERIFY(!s.editor->Component());
    // The report: the page fields.
    s.Hook()->SelectComponent(s.report);
    QVERIFY(s.Field<QLineEdit>(u"Page.LeftMargin"_s)->isEnabled());
    QVERIFY(s.Field<QComboBox>(u"Units"_s)->isEnabled());
    QVERIFY(!s.Field<QLineEdit>(u"Caption"_s)->isEnabled());
}

void tst_RPDesignPropF::editsApply()
{
    TSession s;
    Click(s.lblTitle);
    // The caption applies on every change.
    QLineEdit *caption = s.Field<QLineEdit>(u"Caption"_s);
    // Selecting the old caption first makes the typed text replace it. No ApplyField follows,
    // because each key already updates the label.
    caption->selectAll();
    QTest::keyClicks(caption, u"Total"_s);
    QCOMPARE(s.lblTitle->Caption(), u"Total"_s);
    // Sizes on leaving the field, in the report's units.
    QLineEdit *width = s.Field<QLineEdit>(u"Size.Width"_s);
    width->setText(u"30"_s);
    // setText does not emit editingFinished, so ApplyField takes the place of leaving the field.
    QVERIFY(s.editor->ApplyField(u"Size.Width"_s));
    QCOMPARE(s.lblTitle->Size()->Width(), s.lblTitle->Size()->Width());
    // 30 / 25.4 * 96 is 113.4; one pixel either way allows for rounding.
    QVERIFY(qAbs(s.lblTitle->width() - 113) <= 1); // 30 mm at 96 dpi
    // Check boxes, colours and enumerations.
    s.Field<QCheckBox>(u"Frame.DrawTop"_s)->click();
    QVERIFY(s.lblTitle->Frame()->DrawTop());
    auto *colour = s.Field<TColorBox>(u"Color"_s);
    colour->SetColour(clRed);
    QVERIFY(s.editor->ApplyField(u"Color"_s));
    QCOMPARE(s.lblTitle->Color(), clRed);
    auto *alignment = s.Field<QComboBox>(u"Alignment"_s);
    // Changing the index from code does not emit activated, so the value is applied by hand. Index
    // 2 has to remain the entry for taCenter.
    alignment->setCurrentIndex(2);
    QVERIFY(s.editor->ApplyField(u"Alignment"_s));
    QCOMPARE(s.lblTitle->Alignment(), TQRCustomLabel::taCenter);
    // The data field of a data text from the field list.
    Click(s.txtNo);
    auto *fields = s.Field<QComboBox>(u"DataField"_s);
    QCOMPARE(s.editor->FieldList(), (QStringList{u"DHA001"_s, u"DHA002"_s}));
    fields->setCurrentIndex(1);
    QVERIFY(s.editor->ApplyField(u"DataField"_s));
    QCOMPARE(s.txtNo->DataField(), u"DHA002"_s);
}

// Each row puts text into a field that cannot be converted. ApplyField must then return false,
// show one message and leave the property as it was.
void tst_RPDesignPropF::badInputIsRefused()
{
    TScript script;
    TSession s;
    Click(s.lblTitle);
    // Set directly on the control, past the editor, so ShowFields has to refill the fields before
    // the rows run.
    s.lblTitle->Frame()->SetWidth(2);
    s.editor->ShowFields();
    const struct
    {
        const char16_t *path;
        const char16_t *text;
    } rows[] = {{u"Frame.Width", u"abc"}, {u"Size.Left", u"1,5x"}, {u"Color", u"clNoSuchColour"}};
    const QRect geometry = s.lblTitle->geometry();
    for (const auto &row : rows) {
        const QString path = QString::fromUtf16(row.path);
        QWidget *editor = s.editor->Editor(path);
        // Frame.Width and Size.Left are line edits, while Color is a combo box whose text can be
        // edited.
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(QString::fromUtf16(row.text));
        else
            qobject_cast<QComboBox *>(editor)->setEditText(QString::fromUtf16(row.text));
        QVERIFY2(!s.editor->ApplyField(path), qPrintable(path));
    }
    QCOMPARE(script.Service().Messages(), QStringList(3, u"輸入數值錯誤"_s));
    QCOMPARE(script.Service().Records().first().caption, u"物件屬性"_s);
    QCOMPARE(s.lblTitle->Frame()->Width(), 2);
    QCOMPARE(s.lblTitle->geometry(), geometry);
    // TSession sets no colour, so white is what the label started with.
    QCOMPARE(s.lblTitle->Color(), clWhite);
}

void tst_RPDesignPropF::unitsShowAgain()
{
    TSession s;
    s.Hook()->SelectComponent(s.report);
    QLineEdit *paperWidth = s.Field<QLineEdit>(u"Page.Width"_s);
    const QString mm = paperWidth->text();
    auto *units = s.Field<QComboBox>(u"Units"_s);
    units->setCurrentIndex(1); // Inches
    QVERIFY(s.editor->ApplyField(u"Units"_s));
    // Changing the units must also rewrite the numbers already on display, so the paper width now
    // reads in inches.
    QCOMPARE(paperWidth->text(), QString::number(s.report->Page()->Width(), 'f', 2));
    QVERIFY(paperWidth->text() != mm);
    // A value of 1000 or more has no thousands separator and writes itself back unchanged.
    units->setCurrentIndex(4); // Native: tenths of a millimetre
    QVERIFY(s.editor->ApplyField(u"Units"_s));
    QVERIFY(paperWidth->text().toDouble() >= 1000);
    QVERIFY(!paperWidth->text().contains(u','));
    const double before = s.report->Page()->Width();
    QVERIFY(s.editor->ApplyField(u"Page.Width"_s));
    QVERIFY(qAbs(s.report->Page()->Width() - before) < 0.01);
}

void tst_RPDesignPropF::fontDialog()
{
    TScript script;
    TSession s;
    Click(s.lblTitle);
    // The handler runs inside the dialog's own event loop, while the click() further down has not
    // yet returned.
    OnModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TFontDlg *>(modal);
        QVERIFY(dialog);
        dialog->cboColor->SetColour(clBlue);
        dialog->edtSize->setText(u"14"_s);
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    s.Field<QPushButton>(u"Font"_s)->click();
    QCOMPARE(s.lblTitle->Font()->Color(), clBlue);
    QCOMPARE(s.lblTitle->Font()->Size(), 14);
    // A font chosen for the label itself ends its use of the parent's font.
    QVERIFY(!s.lblTitle->ParentFont());
    // A size that is no number keeps the font.
    OnModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TFontDlg *>(modal);
        dialog->edtSize->setText(u"big"_s);
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    s.Field<QPushButton>(u"Font"_s)->click();
    QCOMPARE(s.lblTitle->Font()->Size(), 14);
    // Exactly one message in the whole test, so the first, valid dialog raised none.
    QCOMPARE(script.Service().Messages(), QStringList{u"輸入數值錯誤"_s});
}

void tst_RPDesignPropF::componentList()
{
    TSession s;
    QWidget::setTabOrder(s.form.get(), s.form.get());
    s.form->activateWindow();
    Click(s.lblTitle);
    QComboBox *list = s.editor->ComponentList();
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->itemText(i));
    // Sorted by character code, not by creation: the capital Q comes before the lower-case b. The
    // form itself is listed too.
    QCOMPARE(entries, (QStringList{u"QuickRep1:TQuickRep"_s, u"bndHeader:TQRBand"_s, u"fmtTest:TForm"_s,
                                   u"lblTitle:TQRLabel"_s, u"shpLine:TQRShape"_s, u"txtNo:TQRDBText"_s}));
    QCOMPARE(list->currentText(), u"lblTitle:TQRLabel"_s);
    // Choosing an entry selects that component alone.
    list->setCurrentIndex(list->findText(u"txtNo:TQRDBText"_s));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it.
    Q_EMIT list->activated(list->currentIndex());
    QCOMPARE(s.Hook()->Selection(), QList<QWidget *>{s.txtNo});
}

void tst_RPDesignPropF::addAndDeleteControls()
{
    TSession s;
    s.editor->PageControl()->setCurrentIndex(TfrmRPDesignProp::pgCreate);
    QAbstractButton *label = s.editor->CreateButton(1);
    QCOMPARE(label->toolTip(), u"加入TQRLabel"_s);
    label->click();
    // A click on the band's empty area adds a label there; the button is released.
    Click(s.header, {}, QPoint(300, 60));
    QCOMPARE(s.editor->AddedControls().size(), 1);
    auto *added = qobject_cast<TQRLabel *>(s.editor->AddedControls().first().second.data());
    QVERIFY(added);
    // The name is "addtion_", the class name without its first and last letter, and a number:
    // TQRLabel gives QRLabe1, TQRDBText gives QRDBTex1. Each class is numbered on its own.
    QCOMPARE(added->Name(), u"addtion_QRLabe1"_s);
    QCOMPARE(added->parentWidget(), s.header);
    QCOMPARE(added->pos(), QPoint(300, 60));
    // Button 0 is checked again after one control has been added, so the label button must be
    // pressed anew for the next one.
    QVERIFY(s.editor->CreateButton(0)->isChecked());
    label->click();
    Click(s.header, {}, QPoint(300, 80));
    QCOMPARE(s.editor->AddedControls().last().first, u"addtion_QRLabe2"_s);
    s.editor->CreateButton(2)->click();
    Click(s.header, {}, QPoint(400, 80));
    QCOMPARE(s.editor->AddedControls().last().first, u"addtion_QRDBTex1"_s);

    // Delete with an added label and a layout label selected: only the added one goes.
    s.editor->PageControl()->setCurrentIndex(TfrmRPDesignProp::pgPosition);
    s.Hook()->SelectComponent(added);
    s.Hook()->AddSelection(s.lblTitle);
    QTest::keyClick(s.form.get(), Qt::Key_Delete);
    // Three controls were added and one is gone. Deleting goes by membership in AddedControls, so
    // the layout label survives although it was selected as well.
    QCOMPARE(s.editor->AddedControls().size(), 2);
    QVERIFY(s.form->FindComponent(u"lblTitle"_s));
    QVERIFY(!s.form->FindComponent(u"addtion_QRLabe1"_s));
    QCOMPARE(s.editor->ComponentList()->findText(u"addtion_QRLabe1:TQRLabel"_s), -1);
    // The next label takes number 1 again.
    s.editor->PageControl()->setCurrentIndex(TfrmRPDesignProp::pgCreate);
    label->click();
    Click(s.header, {}, QPoint(320, 60));
    // The lowest free number is taken: 2 is still in use, but 1 was released by the deletion.
    QCOMPARE(s.editor->AddedControls().last().first, u"addtion_QRLabe1"_s);
}

void tst_RPDesignPropF::editSQL()
{
    TScript script;
    TSession s;
    // No "/*where*/": asked; No goes on, and the provider lists the new fields.
    script.Service().AnswerMessage(IDNO);
    OnModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmSetSQL *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->memOrgSQL->toPlainText(), u"select DHA001, DHA002 from MOXDHA /*where*/"_s);
        dialog->memAddSQL->setPlainText(u"select DHB001 from MOXDHB"_s);
        QTest::mouseClick(dialog->btnSuer, Qt::LeftButton);
    });
    // Alt+Space on the designed form opens the SQL dialog; the later steps call EditSQL directly.
    QTest::keyClick(s.form.get(), Qt::Key_Space, Qt::AltModifier);
    // The stored text ends its line with CR LF, although the memo was given none.
    QCOMPARE(s.editor->AddedSQL(), u"select DHB001 from MOXDHB\r\n"_s);
    QCOMPARE(s.editor->FieldList(), QStringList{u"DHB001"_s});
    QVERIFY(script.Service().Messages().first().startsWith(u"SQL中沒有設定/*where*/"_s));
    QVERIFY(s.editor->isVisible());

    // A failing SQL: "SQL發生錯誤,是否重新編輯?" No keeps the SQL as it was.
    script.Service().AnswerMessage(IDNO);
    OnModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmSetSQL *>(modal);
        dialog->memAddSQL->setPlainText(u"select broken /*where*/"_s);
        QTest::mouseClick(dialog->btnSuer, Qt::LeftButton);
    });
    s.editor->EditSQL();
    QCOMPARE(script.Service().Messages().last(), u"SQL發生錯誤,是否重新編輯?"_s);
    QCOMPARE(s.editor->AddedSQL(), u"select DHB001 from MOXDHB\r\n"_s);

    // Cancel changes nothing.
    OnModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<TfrmSetSQL *>(modal)->btnCancel, Qt::LeftButton); });
    s.editor->EditSQL();
    QCOMPARE(s.editor->AddedSQL(), u"select DHB001 from MOXDHB\r\n"_s);

    // An empty text: the layout's own SQL and its field list again.
    OnModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmSetSQL *>(modal);
        dialog->memAddSQL->clear();
        QTest::mouseClick(dialog->btnSuer, Qt::LeftButton);
    });
    s.editor->EditSQL();
    QVERIFY(s.editor->AddedSQL().isEmpty());
    QCOMPARE(s.editor->FieldList(), (QStringList{u"DHA001"_s, u"DHA002"_s}));
    // With no added SQL the provider is asked again with the layout's own SQL, so the field list
    // is fetched anew.
    QCOMPARE(s.providerCalls.last(), s.editor->LayoutSQL());
}

// Saves a picture of two editor pages for viewing. Only the saving is checked, not what the
// pictures show.
void tst_RPDesignPropF::picture()
{
    TSession s;
    Click(s.lblTitle);
    s.editor->PageControl()->setCurrentIndex(TfrmRPDesignProp::pgText);
    QVERIFY(QTest::qWaitForWindowExposed(s.editor.get()));
    QVERIFY(s.editor->grab().save(ArtefactDir() + u"/TfrmRPDesignProp.png"_s));
    s.editor->PageControl()->setCurrentIndex(TfrmRPDesignProp::pgPosition);
    QVERIFY(s.editor->grab().save(ArtefactDir() + u"/TfrmRPDesignPropPosition.png"_s));
}

// Creates the QApplication that the widgets need. The .moc file is included below because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_RPDesignPropF)
#include "tst_rpdesignpropf.moc"
