/*
 * Tests the table model that shows a data set in a grid. Rows are records and columns are the
 * visible fields; the model follows the cursor, edits and closing of the data set through signals,
 * and writes cell edits back through the data set. Model rows count from 0, record numbers from 1.
 */
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/Field.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TstDataSetModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsVisibleFields();
    void followsTheDataSet();
    void editsThroughTheDataSet();
};

namespace {

std::unique_ptr<TADODataSet> MakeDataSet()
{
    auto ds = std::make_unique<TADODataSet>(nullptr);
    ds->FieldDefs().Add(u"Code"_s, ftString, 6);
    ds->FieldDefs().Add(u"Amount"_s, ftFloat);
    ds->FieldDefs().Add(u"Note"_s, ftWideString, 20);
    ds->CreateDataSet();
    for (int i = 0; i < 3; ++i) {
        ds->Append();
        ds->Fields(0)->SetAsString(u"C%1"_s.arg(i));
        // Gives 1000.5, 2001.0 and 3001.5. Note is never set and stays null.
        ds->Fields(1)->SetAsFloat(1000.5 * (i + 1));
        ds->Post();
    }
    ds->First();
    return ds;
}

} // namespace

void TstDataSetModel::showsVisibleFields()
{
    auto ds = MakeDataSet();
    TDataSetModel model;
    // The tester watches the model's signals from here on and fails the test when they contradict
    // its row and column counts.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetDataSet(ds.get());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 3);
    ds->Fields(1)->SetDisplayFormat(u"#,##0.00"_s);
    ds->Fields(1)->SetDisplayLabel(u"金額"_s);
    ds->Fields(2)->SetVisible(false);
    // Hiding a field removes its column, so later visible fields would move to the left.
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"金額"_s);
    // Display text uses the field's format; the edit role gives the plain number.
    QCOMPARE(model.data(model.index(2, 1)).toString(), u"3,001.50"_s);
    QCOMPARE(model.data(model.index(2, 1), Qt::EditRole).toDouble(), 3001.5);
    QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(model.FieldAt(0), ds->Fields(0));
    // Reading other rows does not move the data set.
    QCOMPARE(ds->RecNo(), 1);
    QVERIFY(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

void TstDataSetModel::followsTheDataSet()
{
    auto ds = MakeDataSet();
    TDataSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetDataSet(ds.get());
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy current(&model, &TDataSetModel::CurrentRowChanged);
    ds->Next();
    QCOMPARE(current.count(), 1);
    // The signal carries the model row: record 2 is row 1.
    QCOMPARE(current.last().at(0).toInt(), 1);
    ds->Edit();
    // Edit may report changes of its own, so only the field assignment is counted.
    changed.clear();
    ds->Fields(0)->SetAsString(u"X"_s);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().at(0).value<QModelIndex>(), model.index(1, 0));
    ds->Post();
    ds->Append();
    ds->Fields(0)->SetAsString(u"New"_s);
    ds->Post();
    QVERIFY(reset.count() > 0);
    QCOMPARE(model.rowCount(), 4);
    ds->Close();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    ds->Open();
    QCOMPARE(model.rowCount(), 4);
    // A data set that goes away empties the grid.
    ds.reset();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.DataSet());
}

void TstDataSetModel::editsThroughTheDataSet()
{
    auto ds = MakeDataSet();
    TDataSetModel model;
    model.SetDataSet(ds.get());
    // One call does the whole edit: move to record 3, change the field, post. Afterwards the data
    // set is browsing again.
    QVERIFY(model.setData(model.index(2, 1), u"12.25"_s));
    QCOMPARE(ds->RecNo(), 3);
    QCOMPARE(ds->State(), dsBrowse);
    QCOMPARE(ds->Fields(1)->AsFloat(), 12.25);
    // The cursor has already moved to record 2 when the text is refused, so the edit must be
    // cancelled, leaving 2001.0 in place.
    QVERIFY(!model.setData(model.index(1, 1), u"not a number"_s));
    QCOMPARE(ds->State(), dsBrowse);
    QCOMPARE(ds->Fields(1)->AsFloat(), 2001.0);
}

QTEST_MAIN(TstDataSetModel)
#include "tst_datasetmodel.moc"
