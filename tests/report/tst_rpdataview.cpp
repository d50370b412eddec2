// The data view window on a small result set: the style files it lists and
// the names it builds, and the style's colours and negative numbers as the
// grid draws them.

#include "report/RPDataViewF.h"
#include "report/RPDataViewFmt.h"

#include "platform/data/ADODataSet.h"
#include "platform/data/Field.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drives a data view window over a result set of two rows and a temporary folder of style files.
// One test works on names alone: which files count as styles of the report, and which path a style
// name leads to. The other edits a copy of the loaded style table, hands it back, applies it,
// shows the window and reads the colours off a picture of the grid. Those pixel checks rely on the
// row order made here: the negative amount is row 0, the positive one row 1, and the cursor is
// back on the first record.
std::unique_ptr<TADODataSet> Amounts()
{
    auto data = std::make_unique<TADODataSet>(nullptr);
    data->FieldDefs().Add(u"NAME"_s, ftString, 10);
    data->FieldDefs().Add(u"AMOUNT"_s, ftFloat);
    data->CreateDataSet();
    for (const auto &[name, amount] : {std::pair{u"負"_s, -1234.5}, std::pair{u"正"_s, 1234.5}}) {
        data->Append();
        data->FieldByName(u"NAME")->SetAsString(name);
        data->FieldByName(u"AMOUNT")->SetAsFloat(amount);
        data->Post();
    }
    data->First();
    return data;
}

// Pixels of the image inside the rectangle that are clearly red.
int RedPixels(const QImage &image, const QRect &rect)
{
    int red = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Antialiased edges of black text stay below the red limit or above the other two, and
            // a yellow background (255, 255, 0) fails on green, so neither is counted.
            red += c.red() > 160 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
        }
    }
    return red;
}

} // namespace

class tst_RPDataView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void styleFiles()
    {
        QTemporaryDir dir;
        // Empty files will do, as listing goes by name. Two of the seven qualify: the report name,
        // an underscore, the style name and .xml. The bare file, the AddtionInfo companion, the X
        // without underscore, the .dat and the other report's file stay out.
        for (const QString &name :
             {u"Tfmtkqdrp11.xml"_s, u"Tfmtkqdrp11_月報.xml"_s, u"Tfmtkqdrp11_A.xml"_s,
              u"Tfmtkqdrp11_月報AddtionInfo.xml"_s, u"Tfmtkqdrp11X.xml"_s, u"Tfmtkqdrp11_B.dat"_s, u"Other_C.xml"_s})
            QVERIFY(TestSupport::WriteFile(dir.filePath(name), {}));
        TRPDataView view(nullptr);
        view.SetReportName(u"Tfmtkqdrp11"_s);
        view.SetStyleFolder(dir.path());
        QStringList names;
        view.ListStyles(names);
        QCOMPARE(names, (QStringList{u"A"_s, u"月報"_s}));

        const QString folder = dir.path() + u'/';
        // An empty style name means the report's own file without an underscore; blanks around a
        // name are dropped.
        QCOMPARE(view.StyleFileName({}), folder + u"Tfmtkqdrp11.xml"_s);
        QCOMPARE(view.StyleFileName(u" 月報 "_s), folder + u"Tfmtkqdrp11_月報.xml"_s);
        // A name never leads out of the folder.
        QCOMPARE(QFileInfo(view.StyleFileName(u"../../etc/x"_s)).absolutePath(),
                 QFileInfo(dir.path()).absoluteFilePath());
        QCOMPARE(QFileInfo(view.StyleFileName(u"..\\x"_s)).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    }

    void colorsAndNegativeNumbers()
    {
        QTemporaryDir dir;
        const auto data = Amounts();
        TRPDataView view(nullptr);
        view.SetReportName(u"Tfmtkqdrp11"_s);
        view.SetStyleFolder(dir.path());
        view.SetDataSet(data.get());
        view.LoadCurrentStyle();
        // This is a copy: changes to it reach the view through SetStyles, and the grid through
        // ApplyStyle.
        TDataViewStyleTable styles = view.Style()->Styles();
        TFieldStyle name = styles.At(0);
        // Blue is not in the low byte as it is in a QRgb, where the same digits would be cyan.
        name.BGColor = 0x0000FFFF; // yellow
        styles.Replace(0, name);
        TFieldStyle amount = styles.At(1);
        amount.NegStyle = TFieldStyle::nsParenthesesRed;
        styles.Replace(1, amount);
        view.Style()->SetStyles(styles);
        view.ApplyStyle();
        view.resize(600, 300);
        view.show();
        // The column positions and the picture below need a window that is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        TurDBGrid *grid = view.urDBGrid1;
        // Away from the current row, whose colours are the grid's.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        const QImage shown = grid->viewport()->grab().toImage();
        // Cell rectangles are in viewport coordinates, like the grabbed picture. They are drawn in
        // a little so that grid lines at the edge are not counted.
        const auto cell = [&](int row, int column) {
            return QRect(grid->columnViewportPosition(column), grid->rowViewportPosition(row),
                         grid->columnWidth(column), grid->rowHeight(row))
                .adjusted(1, 1, -2, -2);
        };
        // A point near the corner shows the background, clear of the text.
        QCOMPARE(shown.pixelColor(cell(0, 0).topLeft() + QPoint(1, 1)), QColor(255, 255, 0));
        QVERIFY(RedPixels(shown, cell(0, 1)) > 0);
        QVERIFY(RedPixels(shown, cell(0, 0)) == 0);
        // The positive number of the current row stays in the grid's colours.
        QCOMPARE(RedPixels(shown, cell(1, 1)), 0);
    }
};

QTEST_MAIN(tst_RPDataView)
#include "tst_rpdataview.moc"
