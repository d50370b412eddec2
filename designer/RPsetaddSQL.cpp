/*
 * Builds and runs the modal window in which a user edits a format's own SQL next to the layout's
 * SQL and can try it out. EditAddedSQL fills both editors, hands over the tester and takes the
 * text back through AddedSQLText once ShowModal returns. A test run passes the edited text to the
 * tester, loads its answer into urADODataSet1 and shows the rows through dsResult in the grid. The
 * tester has to be set before the test button can do more than close the data set.
 */
#include "designer/RPsetaddSQL.h"

#include "base/LibColor.h"
#include "base/urADODataSet.h"
#include "controls/urDBGrid.h"
#include "platform/data/DataSource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace RPsetaddSQL {

bool EditAddedSQL(const QString &LayoutSQL, QString &SQL, const TSQLTester &Tester)
{
    TfrmSetSQL dialog(nullptr);
    dialog.SetTester(Tester);
    dialog.memOrgSQL->setPlainText(LayoutSQL);
    dialog.memAddSQL->setPlainText(SQL);
    const bool ok = dialog.ShowModal() == TForm::mrOk;
    SQL = ok ? dialog.AddedSQLText() : QString();
    return ok;
}

} // namespace RPsetaddSQL

TfrmSetSQL::TfrmSetSQL(TComponent *owner, QWidget *parent) : TForm(owner, parent)
{
    SetName(u"frmSetSQL"_s);
    SetCaption(u"自訂SQL"_s);
    SetPosition(poScreenCenter);
    SetColor(int(0x00D6DFCC));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setPlainText(u"說明：\n  1.為確保SQL的正確性,請盡量由[原有SQL],複製修改\n"
                        u"  2.為能維護原有報表的SQL條件能使用請在SQL中加入[/*where*/] 以便能維持\n"
                        u"    報表條件的正確性"_s);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Text, Qt::blue);
    // The same colour value as the form's, so the frameless note looks like part of the window.
    memoPalette.setColor(QPalette::Base, Colors::ToQColor(TColor(0x00D6DFCC)));
    Memo1->setPalette(memoPalette);
    // Room for the note's four lines plus 10 pixels; a line spacing of 15 gives 70.
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 4 + 10);
    Label1 = new QLabel(u"3.自訂SQL可能會有SQL下錯等可能會有錯誤的風險,請小心使用!"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setStyleSheet(u"color: red"_s);

    pcSQL = new QTabWidget(this);
    pcSQL->setObjectName(u"pcSQL"_s);
    memOrgSQL = new QPlainTextEdit(pcSQL);
    memOrgSQL->setObjectName(u"memOrgSQL"_s);
    memOrgSQL->setReadOnly(true);
    // The splitter stacks its children in order of creation, so the editor comes above the result
    // grid.
    auto *splitter = new QSplitter(Qt::Vertical, pcSQL);
    memAddSQL = new QPlainTextEdit(splitter);
    memAddSQL->setObjectName(u"memAddSQL"_s);
    QPalette addPalette = memAddSQL->palette();
    addPalette.setColor(QPalette::Base, Colors::ToQColor(TColor(0x00F1E0E0)));
    memAddSQL->setPalette(addPalette);
    urADODataSet1 = new TurADODataSet(this);
    urADODataSet1->SetName(u"urADODataSet1"_s);
    dsResult = new TDataSource(this);
    dsResult->SetDataSet(urADODataSet1);
    urDBGrid1 = new TurDBGrid(this, splitter);
    urDBGrid1->SetName(u"urDBGrid1"_s);
    urDBGrid1->SetDataSource(dsResult);
    urDBGrid1->SetReadOnly(true);
    ApplyGridColors();
    pcSQL->addTab(memOrgSQL, u"原有SQL"_s);
    pcSQL->addTab(splitter, u"自訂SQL"_s);
    pcSQL->setCurrentIndex(1);

    btnTestSQL = new QPushButton(u"測試SQL"_s, this);
    btnTestSQL->setObjectName(u"btnTestSQL"_s);
    btnSuer = new QPushButton(u"確定"_s, this);
    btnSuer->setObjectName(u"btnSuer"_s);
    btnCancel = new QPushButton(u"取消"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    connect(btnTestSQL, &QPushButton::clicked, this, &TfrmSetSQL::btnTestSQLClick);
    connect(btnSuer, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnTestSQL);
    buttons->addStretch();
    buttons->addWidget(btnSuer);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(Label1);
    layout->addWidget(pcSQL, 1);
    layout->addLayout(buttons);
    resize(628, 480);
}

TfrmSetSQL::~TfrmSetSQL() = default;

void TfrmSetSQL::ApplyGridColors()
{
    urDBGrid1->ApplyColorSettings();
}

// An empty editor returns early because splitting an empty text still yields one empty part, which
// would come back as a lone CR LF instead of nothing.
QString TfrmSetSQL::AddedSQLText() const
{
    const QString text = memAddSQL->toPlainText();
    if (text.isEmpty())
        return {};
    QString joined;
    // CR LF comes first in the pattern so that the pair counts as one break, not two; "a\nb"
    // becomes "a\r\nb\r\n".
    for (const QString &line : text.split(QRegularExpression(u"\r\n|\r|\n"_s)))
        joined += line + u"\r\n"_s;
    return joined;
}

void TfrmSetSQL::btnTestSQLClick()
{
    // Closing first removes the rows of an earlier test, whichever way this one ends.
    urADODataSet1->Close();
    if (!FTester)
        return;
    // A failing test gives an empty grid and no message.
    try {
        QString answer;
        // The tester gets the editor's plain text, not the CR LF form that AddedSQLText returns.
        if (!FTester(memAddSQL->toPlainText(), answer))
            return;
        if (urADODataSet1->LoadFromText(answer))
            urADODataSet1->Open();
    } catch (...) {
        // An exception can also come from Open, after the answer was loaded, so the data set is
        // closed again.
        urADODataSet1->Close();
    }
}
