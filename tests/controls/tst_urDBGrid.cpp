/*
 * Checks how TurDBGrid reflects its data set: sort marks, cell and title colours, the current
 * record, packets fetched while scrolling, and the choice of columns. Most tests build the same
 * chain, with a data set filled with three rows, a TDataSource pointing to it and a grid given
 * that source. The colour and image rules are called directly and need no visible window, whereas
 * the painting and scrolling tests show the grid and wait for it. The grid is declared after the
 * owner of the data objects, so it is destroyed before them.
 */
#include "controls/urDBGrid.h"
#include "platform/core/TypInfo.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/RecordStore.h"
#include "tests/support/FakeAppServer.h"

#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A template, so that the same steps serve both TADODataSet and TClientDataSet. The field
// definitions must be complete before CreateDataSet, and rows can be appended only after it. The
// tests rely on the resulting column order: key 0, NAME 1, USED 2.
template <class TCreated>
void Fill(TCreated &dataSet, const QString &key)
{
    dataSet.FieldDefs().Add(key, ftString, 10);
    dataSet.FieldDefs().Add(u"NAME"_s, ftString, 20);
    dataSet.FieldDefs().Add(u"USED"_s, ftBoolean);
    dataSet.CreateDataSet();
    for (int i = 0; i < 3; ++i) {
        dataSet.Append();
        dataSet.FieldByName(key)->SetAsString(u"W0%1"_s.arg(i));
        dataSet.FieldByName(u"NAME")->SetAsString(u"倉庫%1"_s.arg(i));
        // Rows 0 and 2 are True and row 1 is False, so W00 and W02 show a checked box.
        dataSet.FieldByName(u"USED")->SetAsBoolean(i % 2 == 0);
        dataSet.Post();
    }
    // Appending leaves the last row current; this makes the first one current again.
    dataSet.First();
}

// How a test data set is ordered.
enum TOrderKind { DirectSort, ClientIndexFields, ClientNamedIndex };

// The six colours all differ, so a test can tell from the result alone which rule chose it.
void SetColors(TurDBGrid &grid)
{
    grid.Colors()->SetIndexField(TColor(0xABC2BA));
    grid.Colors()->SetFixField(TColor(0x648C8B));
    grid.Colors()->SetTitle(TColor(0x789296));
    grid.Colors()->SetReadOnlyField(TColor(0x49595C));
    grid.SetActiveRecordColor(clYellow);
    grid.SetColor(clWhite);
}

} // namespace

class tst_urDBGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void orderOfSortTexts_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("ascending");
        QTest::newRow("DDA001 DESC") << u"DDA001 DESC"_s << u"DDA001"_s << false;
        QTest::newRow("DDA001") << u"DDA001"_s << u"DDA001"_s << true;
        QTest::newRow("lower-case desc") << u"DDA001 desc, DDA002"_s << u"DDA001"_s << false;
        QTest::newRow("second entry descending") << u"DDA001, DDA002 DESC"_s << u"DDA001"_s << true;
        QTest::newRow("ASC") << u" DDA001 ASC "_s << u"DDA001"_s << true;
        QTest::newRow("none") << QString() << QString() << true;
    }
    // Only the first entry of the list decides. "DDA001, DDA002 DESC" gives DDA001 ascending,
    // because DESC belongs to the second entry. The direction word is accepted in lower case,
    // outer blanks are dropped, and an empty text gives an empty name with ascending set.
    void orderOfSortTexts()
    {
        QFETCH(QString, sort);
        QFETCH(QString, field);
        QFETCH(bool, ascending);
        const TurGridOrder order = TurDBGrid::OrderFromSort(sort);
        QCOMPARE(order.FieldName, field);
        QCOMPARE(order.Ascending, ascending);
    }

    void titleImagesMarkTheOrderingColumn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("indexOptions");
        QTest::addColumn<QString>("descFields");
        QTest::addColumn<int>("keyImage");
        const int asc = int(TurDBGrid::ImageAsc);
        // The images run opposite to the order: the rows below expect ImageDesc for an ascending
        // key and ImageAsc for a descending one.
        const int desc = int(TurDBGrid::ImageDesc);
        QTest::newRow("client CAA001;NAME") << int(ClientIndexFields) << u"CAA001;NAME"_s << 0 << QString() << desc;
        QTest::newRow("named index") << int(ClientNamedIndex) << u"CAA001;NAME"_s << 0 << QString() << desc;
        QTest::newRow("named index descending")
            << int(ClientNamedIndex) << u"CAA001;NAME"_s << int(ixDescending) << QString() << asc;
        // A field named in DescFields turns the image only if it is the leading key. With NAME
        // listed instead, the next row keeps the ascending result.
        QTest::newRow("named index, first field descending")
            << int(ClientNamedIndex) << u"CAA001;NAME"_s << 0 << u"CAA001"_s << asc;
        QTest::newRow("named index, second field descending")
            << int(ClientNamedIndex) << u"CAA001;NAME"_s << 0 << u"NAME"_s << desc;
        // -1 stands for no image, expected when nothing orders the data set.
        QTest::newRow("client without order") << int(ClientIndexFields) << QString() << 0 << QString() << -1;
        QTest::newRow("direct DDA001 DESC") << int(DirectSort) << u"DDA001 DESC"_s << 0 << QString() << asc;
        QTest::newRow("direct DDA001") << int(DirectSort) << u"DDA001"_s << 0 << QString() << desc;
        QTest::newRow("direct without order") << int(DirectSort) << QString() << 0 << QString() << -1;
    }
    void titleImagesMarkTheOrderingColumn()
    {
        QFETCH(int, kind);
        QFETCH(QString, order);
        QFETCH(int, indexOptions);
        QFETCH(QString, descFields);
        QFETCH(int, keyImage);

        TComponentObject owner(nullptr);
        TDataSet *dataSet = nullptr;
        if (kind == DirectSort) {
            auto *direct = new TADODataSet(&owner);
            Fill(*direct, u"DDA001"_s);
            direct->SetSort(order);
            dataSet = direct;
        } else {
            auto *client = new TClientDataSet(&owner);
            Fill(*client, u"CAA001"_s);
            if (kind == ClientIndexFields) {
                client->SetIndexFieldNames(order);
            } else {
                // The definition has to exist before SetIndexName can select it. Add returns the
                // new definition, so its descending fields can be set in the same statement.
                client->IndexDefs().Add(u"ByCode"_s, order, TIndexOptions(indexOptions)).DescFields = descFields;
                client->SetIndexName(u"ByCode"_s);
            }
            dataSet = client;
        }
        auto *source = new TDataSource(&owner);
        source->SetDataSet(dataSet);
        TurDBGrid grid(&owner);
        SetColors(grid);
        grid.SetDataSource(source);
        QCOMPARE(grid.model()->columnCount(), 3);
        QCOMPARE(grid.CalcTitleImage(0), keyImage);
        // NAME is the second key in the "CAA001;NAME" rows and still gets no image; only the
        // leading field is marked.
        QCOMPARE(grid.CalcTitleImage(1), -1);

        // The ordering column takes IndexField, also in the active row.
        TColor brush = clWhite;
        TColor font = clBlack;
        grid.CalcCellColor(grid.ColumnField(0), TurDBGrid::gdActiveRow, false, brush, font);
        // Without an order the key column is an ordinary one, and the active row colour shows
        // instead.
        QCOMPARE(brush, keyImage >= 0 ? TColor(0xABC2BA) : clYellow);
    }

    // Together the rows fix which brush wins: the ordering column first, then the active row, then
    // a fixed cell, then the highlight. The font follows a simpler rule and changes whenever the
    // cell is highlighted or in the active row, even if the brush comes from elsewhere, as in
    // "fixed highlighted".
    void cellColours_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<int>("brush");
        QTest::addColumn<bool>("fontChanged");
        QTest::newRow("plain cell") << 1 << 0 << false << int(clWhite) << false;
        QTest::newRow("fixed cell") << 1 << int(TurDBGrid::gdFixed) << false << 0x648C8B << false;
        QTest::newRow("highlighted cell") << 1 << int(TurDBGrid::gdSelected) << true << int(clYellow) << true;
        QTest::newRow("active row") << 1 << int(TurDBGrid::gdActiveRow) << false << int(clYellow) << true;
        QTest::newRow("fixed in active row")
            << 1 << int(TurDBGrid::gdFixed | TurDBGrid::gdActiveRow) << false << int(clYellow) << true;
        QTest::newRow("fixed highlighted") << 1 << int(TurDBGrid::gdFixed) << true << 0x648C8B << true;
        QTest::newRow("ordering column") << 0 << 0 << false << 0xABC2BA << false;
        QTest::newRow("ordering column highlighted") << 0 << int(TurDBGrid::gdSelected) << true << 0xABC2BA << true;
    }
    void cellColours()
    {
        QFETCH(int, column);
        QFETCH(int, state);
        QFETCH(bool, highlight);
        QFETCH(int, brush);
        QFETCH(bool, fontChanged);

        TComponentObject owner(nullptr);
        auto *dataSet = new TADODataSet(&owner);
        Fill(*dataSet, u"DDA001"_s);
        dataSet->SetSort(u"DDA001"_s);
        auto *source = new TDataSource(&owner);
        source->SetDataSet(dataSet);
        TurDBGrid grid(&owner);
        SetColors(grid);
        // Navy is the grid's own font colour, while red is passed in below. A result of red means
        // the font was left alone, navy that it was replaced.
        grid.Font()->SetColor(clNavy);
        grid.SetDataSource(source);
        TColor b = clWhite;
        TColor f = clRed;
        grid.CalcCellColor(grid.ColumnField(column), TurDBGrid::TGridDrawState(state), highlight, b, f);
        QCOMPARE(b, TColor(brush));
        QCOMPARE(f, fontChanged ? clNavy : clRed);
    }

    void titleColours()
    {
        TComponentObject owner(nullptr);
        auto *dataSet = new TADODataSet(&owner);
        Fill(*dataSet, u"DDA001"_s);
        // Makes NAME differ from the key column, so that its title takes the read-only colour.
        dataSet->FieldByName(u"NAME")->SetReadOnly(true);
        auto *source = new TDataSource(&owner);
        source->SetDataSet(dataSet);
        TurDBGrid grid(&owner);
        QCOMPARE(grid.CalcTitleColor(u"DDA001"_s), TColor(0)); // all colours are 0 until set
        SetColors(grid);
        grid.SetDataSource(source);
        QCOMPARE(grid.CalcTitleColor(u"DDA001"_s), TColor(0x789296));
        // The field is found whatever the case of its name; a name that matches no field falls
        // back to the normal title colour.
        QCOMPARE(grid.CalcTitleColor(u"name"_s), TColor(0x49595C));
        QCOMPARE(grid.CalcTitleColor(u"MISSING"_s), TColor(0x789296));
    }

    void paintsIndexColumnAndCheckBoxes()
    {
        TComponentObject owner(nullptr);
        auto *dataSet = new TADODataSet(&owner);
        Fill(*dataSet, u"DDA001"_s);
        // Descending order shows W02, W01 and W00 in rows 0, 1 and 2.
        dataSet->SetSort(u"DDA001 DESC"_s);
        auto *source = new TDataSource(&owner);
        source->SetDataSet(dataSet);
        TurDBGrid grid(&owner);
        SetColors(grid);
        grid.SetReadOnly(true);
        grid.SetDataSource(source);
        grid.resize(400, 200);
        grid.show();
        // The cell rectangles and the grabbed image are only meaningful once the window is really
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Record numbers start at 1 and model rows at 0, so this makes row 0 the active row.
        dataSet->SetRecNo(1);
        // A leftover selection could paint the highlight over the cells examined below.
        grid.clearSelection();
        // Taken before the current cell is changed further down, so the later checks on row 2
        // still see it in its inactive state.
        const QImage shot = grid.viewport()->grab().toImage();
        // Row 1 is not the active row: its ordering cell shows IndexField, its name cell the grid colour.
        const QRect keyCell = grid.visualRect(grid.model()->index(1, 0));
        QCOMPARE(shot.pixelColor(keyCell.topLeft() + QPoint(1, 1)), Colors::ToQColor(TColor(0xABC2BA)));
        const QRect nameCell = grid.visualRect(grid.model()->index(1, 1));
        QCOMPARE(shot.pixelColor(nameCell.topLeft() + QPoint(1, 1)), QColor(Qt::white));
        // The current record's row is the active row.
        const QRect activeName = grid.visualRect(grid.model()->index(0, 1));
        QCOMPARE(shot.pixelColor(activeName.topLeft() + QPoint(1, 1)), QColor(Qt::yellow));
        // Without the variable the picture goes to an artifacts folder below the current
        // directory.
        const QString folder = QDir(qEnvironmentVariable("MOX_BUILD_DIR", u"."_s)).filePath(u"artifacts"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(grid.grab().save(QDir(folder).filePath(u"data_grid.png"_s)));
        // Choosing a cell moves the data set there.
        grid.setCurrentIndex(grid.model()->index(2, 1));
        // Row 2 counted from 0 is record 3 counted from 1.
        QCOMPARE(dataSet->RecNo(), 3);
        // The Boolean cell of row 2 holds the checked picture where the rule puts it.
        const QRect used = grid.visualRect(grid.model()->index(2, 2));
        const QRect picture = TurDBGrid::CheckPictureRect(used, QSize(19, 14));
        // The 19 pixel wide picture is centred and then moved 2 to the right. In a cell 99 wide it
        // starts (99 - 19) / 2 + 2 = 42 pixels from the left edge.
        QCOMPARE(picture.left(), used.left() + (used.width() - 19) / 2 + 2);
        QCOMPARE(shot.pixelColor(picture.topLeft() + QPoint(11, 10)), QColor(Qt::white));      // inside the box
        QCOMPARE(shot.pixelColor(picture.topLeft() + QPoint(2, 0)), QColor(0x80, 0x80, 0x80)); // its frame
    }

    void fetchesPacketsAsItScrolls()
    {
        TFieldDefs defs;
        defs.Add(u"DDA001"_s, ftString, 10);
        TRecordStore table(defs);
        // Padding to three digits gives W000 to W099, which keeps text order equal to numeric
        // order.
        for (int i = 0; i < 100; ++i)
            table.SetValue(0, table.AppendRow(), u"W%1"_s.arg(i, 3, 10, QChar(u'0')));
        // Declared before the owner so that it outlives the data set that holds a pointer to it.
        TFakeAppServer server;
        server.SetTable(u"dspProxy"_s, DataPacket::Write(table), u"DDA001"_s);
        TComponentObject owner(nullptr);
        auto *dataSet = new TClientDataSet(&owner);
        dataSet->SetRemoteServer(&server);
        dataSet->SetProviderName(u"dspProxy"_s);
        // Of the 100 records, 20 arrive with each request, which explains the row counts 20 and 40
        // below.
        dataSet->SetPacketRecords(20);
        // Fetches the first packet explicitly; later ones are left to the grid.
        dataSet->SetData(dataSet->DataRequest(QString()));
        auto *source = new TDataSource(&owner);
        source->SetDataSet(dataSet);
        TurDBGrid grid(&owner);
        grid.SetDataSource(source);
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QScrollBar *bar = grid.verticalScrollBar();
        // The scroll range is worked out during event handling, so this waits for it instead of
        // testing once.
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(grid.model()->rowCount(), 20);

        // Scrolled to the end, the grid brings the next packet and stays where it was.
        bar->setValue(bar->maximum());
        // Read at once, before further rows raise the maximum, to have the position the user would
        // have reached.
        const int reached = bar->value();
        // Polls while events are processed, as the packet may arrive only after setValue has
        // returned. Exactly one more packet is expected, 20 + 20.
        QTRY_COMPARE(grid.model()->rowCount(), 40);
        // Guards the next check, which would also hold if the grid had never scrolled.
        QVERIFY(reached > 0);
        QCOMPARE(bar->value(), reached);
        // Scrolling and fetching must not move the current record.
        QCOMPARE(dataSet->RecNo(), 1);
    }

    void selectedFieldsAndTitles()
    {
        TComponentObject owner(nullptr);
        auto *dataSet = new TADODataSet(&owner);
        Fill(*dataSet, u"DDA001"_s);
        auto *source = new TDataSource(&owner);
        source->SetDataSet(dataSet);
        TurDBGrid grid(&owner);
        grid.SetDataSource(source);
        // Each entry holds a field name, a width in characters and a title, separated by tabs. The
        // order of the entries becomes the order on screen.
        QVERIFY(TypInfo::SetPropValue(&grid, u"Selected", QStringList{u"NAME\t12\t倉庫名稱"_s, u"DDA001\t6\t代號"_s}));
        QHeaderView *header = grid.horizontalHeader();
        // USED is not in the list. Its column stays in the model and is only hidden.
        QVERIFY(header->isSectionHidden(2));
        // The model keeps the field order and the header alone is rearranged: screen position 0
        // shows model column 1, NAME.
        QCOMPARE(header->logicalIndex(0), 1);
        QCOMPARE(header->logicalIndex(1), 0);
        // The width is 12 average characters plus 8 pixels; a font averaging 7 pixels gives 12 * 7
        // + 8 = 92.
        QCOMPARE(header->sectionSize(1), 12 * grid.fontMetrics().averageCharWidth() + 8);
    }
};

QTEST_MAIN(tst_urDBGrid)
#include "tst_urDBGrid.moc"
