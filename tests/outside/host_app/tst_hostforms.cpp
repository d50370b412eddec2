// The host forms: the calendar and the pickers, answered by script and shown.
#include "demo/DemoSeed.h"
#include "outside/host_app/CalendarDialog.h"
#include "outside/host_app/FormScript.h"
#include "outside/host_app/HostDatabase.h"
#include "outside/host_app/HostDirectory.h"
#include "outside/host_app/HostForms.h"
#include "outside/host_app/HostLog.h"
#include "outside/host_app/PickerDialog.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString Param(const QString &name, const QString &value)
{
    return u"<%1><![CDATA[%2]]></%1>"_s.arg(name, value);
}

QString PickerBlock(const QString &table, const QString &returnFields, bool multi)
{
    return Param(u"TableName"_s, table) + Param(u"SeqID"_s, u"001"_s) + Param(u"ParamValues"_s, QString())
           + Param(u"ReturnFields"_s, returnFields) + Param(u"MultiSelected"_s, multi ? u"True"_s : u"False"_s)
           + Param(u"MPowerKind"_s, u"TTTTTTTTTT"_s) + Param(u"Value"_s, QString());
}

} // namespace

class tst_HostForms : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    THostDatabase m_db;

private Q_SLOTS:
    void initTestCase()
    {
        THostConnection c;
        c.File = m_dir.filePath(u"forms.db"_s);
        QVERIFY(m_db.Open(c, true));
        TDemoCompany company;
        company.Lines = 20;
        QVERIFY(DemoSeed::CreateSchema(m_db) && DemoSeed::Fill(m_db, company));
    }

    void scripted_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("warnings");
        const QString calendar = Param(u"_Parent"_s, u"KQDRP11"_s) + Param(u"_ParamCount"_s, u"1"_s)
                                 + Param(u"_ParamValue1"_s, u"20240105"_s);
        QTest::newRow("calendar") << u"UWCALENDAR text 20240131"_s << u"UWCALENDAR"_s << calendar << u"20240131"_s << 0;
        QTest::newRow("calendar cancelled") << u"UWCALENDAR cancel"_s << u"UWCALENDAR"_s << calendar << QString() << 0;
        QTest::newRow("one warehouse") << u"UWcommon select DDA001=W03"_s << u"UWcommon"_s
                                       << PickerBlock(u"MOXDDA"_s, u"DDA001\t"_s, false) << u"W03"_s << 0;
        QTest::newRow("single selection keeps one") << u"UWcommon select DDA001=W03,W01"_s << u"UWcommon"_s
                                                    << PickerBlock(u"MOXDDA"_s, u"DDA001\t"_s, false) << u"W03"_s << 0;
        QTest::newRow("several rows") << u"UWcommon select DIA001=S02,S01"_s << u"UWcommon"_s
                                      << PickerBlock(u"MOXDIA"_s, u"DIA001\tDIA003\tDIA007\t"_s, true)
                                      << u"S02\t董事長\t經辦\rS01\t總經理\t製表"_s << 0;
        QTest::newRow("no return fields") << u"UWgoods select DEA001=G00002"_s << u"UWgoods"_s
                                          << PickerBlock(u"MOXDEA"_s, QString(), false) << u"G00002"_s << 0;
        QTest::newRow("no such row") << u"UWcust select DFA001=NONE"_s << u"UWcust"_s
                                     << PickerBlock(u"MOXDFA"_s, u"DFA001\t"_s, false) << QString() << 1;
        QTest::newRow("no such table") << u"UWcommon select A=B"_s << u"UWcommon"_s
                                       << PickerBlock(u"NOSUCH; DROP TABLE MOXDDA"_s, u"A\t"_s, false) << QString()
                                       << 1;
        QTest::newRow("unanswered") << u"UWgoods cancel"_s << u"UWcommon"_s
                                    << PickerBlock(u"MOXDDA"_s, u"DDA001\t"_s, false) << QString() << 1;
    }
    void scripted()
    {
        QFETCH(QString, line);
        QFETCH(QString, form);
        QFETCH(QString, params);
        QFETCH(QString, answer);
        QFETCH(int, warnings);
        THostLog log;
        TFormScript script;
        QVERIFY(script.AddLine(line));
        THostForms forms(m_db, log);
        forms.SetScript(&script);
        QCOMPARE(forms.Open(form, params), answer);
        QCOMPARE(log.Warnings().size(), warnings);
        QCOMPARE(log.ErrorCount(), 0);
        QVERIFY(m_db.HasTable(u"MOXDDA"_s));
    }

    void badRequests()
    {
        THostLog log;
        TFormScript script;
        THostForms forms(m_db, log);
        forms.SetScript(&script);
        QCOMPARE(forms.Open(u"UWNOSUCH"_s, QString()), QString());
        QCOMPARE(forms.Open(u"UWcommon"_s, u"<TableName><![CDATA[x"_s), QString());
        QCOMPARE(log.ErrorCount(), 2);
    }

    // A program of the program table opens with the parsed block; a name that
    // is neither form nor program, or a broken block, opens nothing.
    void programsByName()
    {
        THostLog log;
        TFormScript script;
        THostForms forms(m_db, log);
        forms.SetScript(&script);
        QCOMPARE(forms.Open(u"kqdrp11"_s, QString()), QString());
        QCOMPARE(log.ErrorCount(), 1); // no opener: programs are no forms

        QStringList opened;
        QList<TFormParam> received;
        forms.SetProgramOpener([&](const QString &program, const QList<TFormParam> &block) {
            opened.append(program);
            received = block;
            return u"returned"_s;
        });
        const QString block = Param(u"_Parent"_s, u"KQDRP11"_s) + Param(u"_KeyCount"_s, u"1"_s)
                              + Param(u"_KeyName1"_s, u"KEA001"_s) + Param(u"_KeyValue1"_s, u"SA<1>"_s);
        QCOMPARE(forms.Open(u"kqdrp11"_s, block), u"returned"_s);
        QCOMPARE(opened, QStringList{u"KQDRP11"_s});
        QCOMPARE(received.size(), 4);
        QCOMPARE(HostPackets::ParamValue(received, u"_KeyValue1"), u"SA<1>"_s);

        QCOMPARE(forms.Open(u"NOSUCHPROGRAM"_s, block), QString());
        QCOMPARE(forms.Open(u"KQDRP11"_s, u"<_Parent><![CDATA[x"_s), QString());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(log.ErrorCount(), 3);
    }

    void calendarDialog()
    {
        TCalendarDialog dialog(u"20240229"_s);
        QCOMPARE(dialog.DateText(), u"20240229"_s);
        QVERIFY(!TCalendarDialog::ParseDateText(u"20240230"_s).isValid());
        TCalendarDialog today(u"junk"_s);
        QCOMPARE(today.SelectedDate(), QDate::currentDate());
    }

    void calendarRocYears()
    {
        TCalendarDialog roc(u"20240105"_s, true);
        QCOMPARE(roc.YearText(), u"民國 113 年"_s);
        auto *year = roc.findChild<QSpinBox *>(u"spnYear"_s);
        QVERIFY(year);
        year->setValue(112); // as the clerk types it
        QCOMPARE(roc.findChild<QCalendarWidget *>()->yearShown(), 2023);
        TCalendarDialog western(u"20240105"_s, false);
        QCOMPARE(western.YearText(), u"2024 年"_s);
    }

    void pickerCaptions()
    {
        const TTableCaptions captions = THostDirectory(m_db).Captions(u"moxdda"_s);
        QCOMPARE(captions.Table, u"倉庫資料"_s);
        QCOMPARE(captions.Column(u"DDA001"_s), u"倉庫代號"_s);
        QCOMPARE(captions.Column(u"DDA901"_s), u"DDA901"_s);
        QCOMPARE(THostDirectory(m_db).Captions(u"NOSUCH"_s).Table, QString());
        for (const char16_t *audit : {u"DDA901", u"DDA903", u"KEA904"})
            QVERIFY(THostForms::IsAuditColumn(QString::fromUtf16(audit)));
        for (const char16_t *field : {u"DDA001", u"DDA090", u"DDA9", u"BCA028"})
            QVERIFY(!THostForms::IsAuditColumn(QString::fromUtf16(field)));
    }

    void pickerKeysInSearchLine()
    {
        const QList<QVariantList> rows = {
            {u"W01"_s, u"台北總倉"_s}, {u"W02"_s, u"桃園物流倉"_s}, {u"W03"_s, u"台中倉庫"_s}};
        TPickerDialog dialog(u"倉庫選擇"_s, {u"倉庫代號"_s, u"倉庫名稱"_s}, rows, false, QString());
        auto *search = dialog.findChild<QLineEdit *>();
        auto *view = dialog.findChild<QTableView *>();
        QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), u"倉庫代號"_s);
        QCOMPARE(dialog.SelectedRows(), QList<int>({0}));
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(dialog.SelectedRows(), QList<int>({2}));
        QTest::keyClick(search, Qt::Key_Up);
        QCOMPARE(dialog.SelectedRows(), QList<int>({1}));
        // Typing still goes into the search line and narrows the rows.
        QTest::keyClicks(search, u"w03"_s);
        QCOMPARE(search->text(), u"w03"_s);
        QCOMPARE(dialog.SelectedRows(), QList<int>({2}));
        dialog.HideColumns({1});
        QVERIFY(view->isColumnHidden(1));
    }

    void pickerKeepsItsGeometry()
    {
        const QList<QVariantList> rows = {{u"W01"_s}};
        {
            TPickerDialog first(u"倉庫選擇"_s, {u"倉庫代號"_s}, rows, false, QString());
            first.show();
            first.resize(640, 360);
            first.hide();
        }
        TPickerDialog second(u"倉庫選擇"_s, {u"倉庫代號"_s}, rows, false, QString());
        second.show();
        QCOMPARE(second.size(), QSize(640, 360));
    }

    void pickerDialog()
    {
        const QList<QVariantList> rows = {
            {u"W01"_s, u"台北總倉"_s}, {u"W02"_s, u"桃園物流倉"_s}, {u"W03"_s, u"台中倉庫"_s}};
        TPickerDialog dialog(u"資料選擇"_s, {u"DDA001"_s, u"DDA003"_s}, rows, true, u"桃園"_s);
        QCOMPARE(dialog.SelectedRows(), QList<int>({1}));
        auto *search = dialog.findChild<QLineEdit *>();
        auto *view = dialog.findChild<QTableView *>();
        QVERIFY(search && view);
        search->clear();
        view->selectAll();
        QCOMPARE(dialog.SelectedRows(), QList<int>({0, 1, 2}));
        QCOMPARE(THostForms::PickerAnswer({u"DDA001"_s, u"DDA003"_s}, rows, {u"DDA003"_s, u"DDA001"_s}, {2, 0}),
                 u"台中倉庫\tW03\r台北總倉\tW01"_s);
    }
};

QTEST_MAIN(tst_HostForms)
#include "tst_hostforms.moc"
