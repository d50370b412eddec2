// Custom format files on the daily income layout: the filter and its
// continuation lines, the round trip of a format with changed and added
// controls and its own SQL (Big5, CR LF, differences only, stable), the
// repair of stale blocks, and files that must change nothing.

#include "LayoutHost.h"

#include "daily_income/kqdrp11r.h"
#include "designer/SaveLoadForm.h"
#include "report/RPBaseFmtF.h"
#include "report/RPBatchRun.h"

#include "base/urADODataSet.h"

#include "platform/core/Colors.h"
#include "platform/os/Big5.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QuickRep.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::Control;
using TestSupport::ReadAll;
using TestSupport::WriteFile;

} // namespace

// Exercises a report layout's custom format files end to end. initTestCase registers the layout
// class and loads the host's context into one batch owner, and the tests that need layouts get
// fresh ones from NewLayout. They change controls directly, save, and judge the result as raw
// bytes, as decoded Big5 text, or by reading the files into another new layout. The files share
// one temporary directory for the whole run, so tests stay apart by their file names. The
// splitting and filtering tests call the text functions directly and build no layout.
class tst_SaveLoadForm : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Declared before m_owner, so the owner is destroyed first and the host last.
    std::unique_ptr<TLayoutHost> m_host;
    // Shared by every layout of the run, including the addition file path that NewLayout sets on
    // it. That path therefore has to be set again before each creation.
    std::unique_ptr<TRPBatchOwner> m_owner;

    QString Path(const QString &name) const { return m_dir.filePath(name); }

    // The path goes to the owner before creation because the additions are taken in while the
    // layout is built: callers find AddedSQL() and AddedControls() filled at once, without a read
    // call. The default argument passes an empty path, which replaces one left by an earlier call.
    std::unique_ptr<TRPBaseFmt> NewLayout(const QString &addtionFile = {})
    {
        m_owner->SetAddtionFile(addtionFile);
        return RPBaseFmtF::CreateLayout(u"Tfmtkqdrp11", m_owner.get());
    }

    // A label added to a band as the property editor adds it.
    static TQRLabel *AddLabel(TRPBaseFmt &layout, TAddedControlList &added, const QString &band, const QString &name,
                              const QString &caption, int left, int top)
    {
        // The layout is the component owner, so the label can be found by name through it. The
        // band is the widget parent, so left and top count from the band's corner.
        auto *label = new TQRLabel(&layout, Control<QWidget>(&layout, band));
        label->SetName(name);
        label->SetCaption(caption);
        label->SetBounds(left, top, 120, 17);
        label->show();
        // The list is what SetAddedControls receives later, each control paired with its name.
        added.append({name, label});
        return label;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to run before the first NewLayout, which asks for the layout by its class name.
        kqdrp11r::RegisterClasses();
        m_host = std::make_unique<TLayoutHost>();
        m_owner = std::make_unique<TRPBatchOwner>();
        m_owner->LoadContext(LayoutHost::Context());
    }

    void splitAtFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("rest");
        QTest::newRow("found") << u"inherited lblA: TQRLabel"_s << u"inherited"_s << u"lblA: TQRLabel"_s;
        // Without a separator the whole text becomes the head and nothing remains.
        QTest::newRow("absent") << u"end"_s << u"end"_s << QString();
        QTest::newRow("first only") << u"a b c"_s << u"a"_s << u"b c"_s;
    }
    // The text is input and output at once: the part before the first separator goes to the third
    // argument, and the text is cut down to what follows. The separator itself lands in neither,
    // so "a b c" gives "a" and "b c".
    void splitAtFirst()
    {
        QFETCH(QString, text);
        QFETCH(QString, head);
        QFETCH(QString, rest);
        QString first;
        SaveLoadForm::SplitAtFirst(text, u" ", first);
        QCOMPARE(first, head);
        QCOMPARE(text, rest);
    }

    // Entries kept and dropped with all their lines: lists, binary data,
    // continued strings and collections; classes without a section keep
    // nothing, the form itself nothing.
    void filterKeepsWholeEntries()
    {
        const QStringList source = {
            u"object fmtX: TfmtX"_s,
            u"  Caption = 'form'"_s,
            u"  object QuickRep1: TQuickRep"_s,
            u"    Page.Values = ("_s,
            u"      100.0"_s,
            u"      297.0)"_s,
            u"    Options = [FirstPageHeader]"_s,
            u"    Picture.Data = {"_s,
            u"      0A0B"_s,
            u"      0C0D}"_s,
            u"    object lblA: TQRLabel"_s,
            u"      Left = 8"_s,
            u"      Caption = "_s,
            u"        'a long caption' +"_s,
            u"        'continued'"_s,
            u"      Tag = 3"_s,
            u"      Lines = <"_s,
            u"        item"_s,
            u"          X = 1"_s,
            u"        end>"_s,
            u"      Color = clRed"_s,
            u"    end"_s,
            u"    object shpA: TQRShape"_s,
            u"      Pen.Width = 2"_s,
            u"      Width = 40"_s,
            u"    end"_s,
            u"    object dsA: TurADODataSet"_s,
            u"      CommandText = 'select 1'"_s,
            u"    end"_s,
            u"  end"_s,
            u"end"_s,
        };
        // Each "object" turns into "inherited", and an entry goes or stays with all its lines.
        // QuickRep1 loses Options but keeps the three lines each of Page.Values and Picture.Data.
        // In lblA the caption keeps its two continuation lines, while Tag and the whole Lines
        // collection go; the "end>" closes that collection and must not be taken for the end of
        // the label, or Color would be lost. The data set keeps its header and its end only.
        const QStringList expected = {
            u"inherited fmtX: TfmtX"_s,
            u"  inherited QuickRep1: TQuickRep"_s,
            u"    Page.Values = ("_s,
            u"      100.0"_s,
            u"      297.0)"_s,
            u"    Picture.Data = {"_s,
            u"      0A0B"_s,
            u"      0C0D}"_s,
            u"    inherited lblA: TQRLabel"_s,
            u"      Left = 8"_s,
            u"      Caption = "_s,
            u"        'a long caption' +"_s,
            u"        'continued'"_s,
            u"      Color = clRed"_s,
            u"    end"_s,
            u"    inherited shpA: TQRShape"_s,
            u"      Width = 40"_s,
            u"    end"_s,
            u"    inherited dsA: TurADODataSet"_s,
            u"    end"_s,
            u"  end"_s,
            u"end"_s,
        };
        QCOMPARE(SaveLoadForm::FilterFormText(source, u"TForm"_s), expected);
        // An empty form text is valid input and stays empty, without a header made up for it.
        QVERIFY(SaveLoadForm::FilterFormText({}, u"TForm"_s).isEmpty());
    }

    void unchangedLayoutWritesHeadersOnly()
    {
        std::unique_ptr<TRPBaseFmt> layout = NewLayout();
        QVERIFY(layout);
        const QString file = Path(u"plain.dat"_s);
        QVERIFY(layout->WriteFormatFile(file));
        const QString text = Big5::decode(ReadAll(file));
        QVERIFY(text.startsWith(u"inherited fmtkqdrp11: Tfmtkqdrp11\r\n"_s));
        // Each non-empty line has to start with "inherited" or "end", so a single property written
        // for an untouched control fails here and the message shows that line.
        for (const QString &line : text.split(u"\r\n"_s, Qt::SkipEmptyParts)) {
            const QString word = line.trimmed().section(u' ', 0, 0);
            QVERIFY2(word == u"inherited" || word == u"end", qPrintable(line));
        }
        QVERIFY(text.contains(u"  inherited QuickRep1: TQuickRep\r\n"_s));
        // Indentation is two blanks for each level: six blanks mean form, report, band, label. The
        // header and its end stand directly together, so nothing was written between them.
        QVERIFY(text.contains(u"      inherited lblKEB007: TQRLabel\r\n      end\r\n"_s));
    }

    // The round trip of a format: moved, resized, re-captioned (with a
    // character outside Big5), re-coloured and hidden controls, added labels
    // on two bands, a shape and its own SQL.
    void roundTrip()
    {
        const QString format = Path(u"Tfmtkqdrp11_R.dat"_s);
        const QString addtion = Path(u"Tfmtkqdrp11_RAddtionInfo.xml"_s);
        {
            // The addition file does not exist yet at this point; only its path is given. The
            // inner block destroys this layout before the reading half starts, so nothing checked
            // later can come from the live controls.
            std::unique_ptr<TRPBaseFmt> layout = NewLayout(addtion);
            auto *moved = Control<TQRLabel>(layout.get(), u"lblKEA001");
            // Shifts are relative to the standard design, so the checks below compare with a
            // standard layout and need no fixed coordinates.
            moved->SetLeft(moved->Left() + 40);
            moved->SetWidth(moved->Width() + 16);
            Control<TQRLabel>(layout.get(), u"QRLabel1")->SetCaption(u"單號堃"_s);
            Control<TQRLabel>(layout.get(), u"QRLabel2")->SetColor(clYellow);
            Control<TQRLabel>(layout.get(), u"lblDBA002")->SetEnabled(false);
            Control<TQRShape>(layout.get(), u"QRShape1")->SetHeight(9);
            TAddedControlList added;
            AddLabel(*layout, added, u"bndPageHeader"_s, u"addtion_QRLabe1"_s, u"加的標題"_s, 300, 64);
            AddLabel(*layout, added, u"grFooterIn"_s, u"addtion_QRLabe2"_s, u"頁尾附註"_s, 16, 2);
            auto *shape = new TQRShape(layout.get(), Control<QWidget>(layout.get(), u"bndPageHeader"));
            shape->SetName(u"addtion_QRShap1"_s);
            shape->SetBounds(300, 82, 120, 4);
            added.append({shape->Name(), shape});
            auto *field = new TQRDBText(layout.get(), Control<QWidget>(layout.get(), u"bndDetail"));
            field->SetName(u"addtion_QRDBTex1"_s);
            // The field points at a data set object of this very layout. A pointer cannot be
            // stored in a file, so the link has to be made anew on loading, which the last checks
            // cover.
            field->SetDataSet(layout->urADODataSet1());
            field->SetDataField(u"KEA030"_s);
            field->SetBounds(700, 0, 60, 17);
            added.append({field->Name(), field});
            // The added controls and the SQL are handed over before either file is written;
            // WriteAddtionInfo has them from here and not from the bands.
            layout->SetAddedControls(added);
            layout->SetAddedSQL(u"select * from MOXKEA /*where*/"_s);
            QVERIFY(layout->WriteFormatFile(format));
            QVERIFY(layout->WriteAddtionInfo(addtion));
            // A second save of the same design gives the same bytes.
            const QByteArray first = ReadAll(format);
            const QByteArray firstAddtion = ReadAll(addtion);
            QVERIFY(layout->WriteFormatFile(format));
            QVERIFY(layout->WriteAddtionInfo(addtion));
            QCOMPARE(ReadAll(format), first);
            QCOMPARE(ReadAll(addtion), firstAddtion);
        }
        for (const QString &file : {format, addtion}) {
            const QByteArray bytes = ReadAll(file);
            QVERIFY(!bytes.isEmpty());
            // Every line feed belongs to a CR LF pair: a lone "\n" would raise the first count but
            // not the second.
            QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
            // A byte sequence that is not valid Big5 would decode to the replacement character, so
            // its absence shows that both files are wholly in that encoding.
            QVERIFY2(!Big5::decode(bytes).contains(QChar::ReplacementCharacter), qPrintable(file));
        }
        const QString text = Big5::decode(ReadAll(format));
        // Differences only: the moved label carries its geometry, an
        // unchanged one nothing; the character outside Big5 as its code.
        QVERIFY(text.contains(u"      inherited lblKEA001: TQRLabel\r\n        Left = "_s));
        QVERIFY(text.contains(u"      inherited lblKEB007: TQRLabel\r\n      end\r\n"_s));
        // The third character of the caption is U+5803, which is 22531 in decimal. Big5 has no
        // place for it, so it is written as a numeric code instead of being lost.
        QVERIFY(text.contains(u"#22531"_s));
        QVERIFY(!text.contains(u"ClientWidth"_s));
        const QString xml = Big5::decode(ReadAll(addtion));
        QVERIFY(xml.startsWith(u"<?xml version=\"1.0\" encoding=\"Big5\"?>"_s)
                || xml.startsWith(u"<?xml version=\"1.0\" encoding=\"Big5\" ?>"_s));
        // The Parent attribute carries the band's name, and this is how the control finds its band
        // again on loading.
        QVERIFY(xml.contains(u"<addtion_QRLabe1 Parent=\"bndPageHeader\">"_s));
        QVERIFY(xml.contains(u"<addtion_QRLabe2 Parent=\"grFooterIn\">"_s));
        QVERIFY(xml.contains(u"<SQL>select * from MOXKEA /*where*/</SQL>"_s));

        // Read back into a fresh layout as the options window does.
        std::unique_ptr<TRPBaseFmt> layout = NewLayout(addtion);
        // The additions are already there before ReadFormatFile runs; that call then brings the
        // changes to the standard controls.
        QCOMPARE(layout->AddedSQL(), u"select * from MOXKEA /*where*/"_s);
        // Two labels, one shape and one data text.
        QCOMPARE(layout->AddedControls().size(), 4);
        QVERIFY(layout->ReadFormatFile(format));
        QVERIFY2(layout->FormatError().isEmpty(), qPrintable(layout->FormatError()));
        // A layout without format or additions supplies the untouched positions to compare with.
        std::unique_ptr<TRPBaseFmt> standard = NewLayout();
        const auto *moved = Control<TQRLabel>(layout.get(), u"lblKEA001");
        const auto *original = Control<TQRLabel>(standard.get(), u"lblKEA001");
        QCOMPARE(moved->Left(), original->Left() + 40);
        QCOMPARE(moved->Width(), original->Width() + 16);
        QCOMPARE(Control<TQRLabel>(layout.get(), u"QRLabel1")->Caption(), u"單號堃"_s);
        QCOMPARE(Control<TQRLabel>(layout.get(), u"QRLabel2")->Color(), TColor(clYellow));
        QVERIFY(!Control<TQRLabel>(layout.get(), u"lblDBA002")->Enabled());
        QCOMPARE(Control<TQRShape>(layout.get(), u"QRShape1")->Height(), 9);
        const auto *header = Control<TQRLabel>(layout.get(), u"addtion_QRLabe1");
        QVERIFY(header);
        QCOMPARE(header->Caption(), u"加的標題"_s);
        QCOMPARE(header->parentWidget(), Control<QWidget>(layout.get(), u"bndPageHeader"));
        QCOMPARE(header->Left(), 300);
        QCOMPARE(Control<TQRLabel>(layout.get(), u"addtion_QRLabe2")->parentWidget(),
                 Control<QWidget>(layout.get(), u"grFooterIn"));
        QCOMPARE(Control<TQRShape>(layout.get(), u"addtion_QRShap1")->Top(), 82);
        QCOMPARE(header->ParentReport(), layout->QuickRep1());
        // A data text's data set is bound again to the layout's own.
        const auto *field = Control<TQRDBText>(layout.get(), u"addtion_QRDBTex1");
        QVERIFY(field);
        // The cast gives both sides of the comparison the same pointer type. Comparing with this
        // layout's data set, not the first one's, shows that the binding was made anew.
        QCOMPARE(field->DataSet(), static_cast<TDataSet *>(layout->urADODataSet1()));
        QCOMPARE(field->DataField(), u"KEA030"_s);
    }

    // The rules for the added-information document.
    void addtionInfoRules()
    {
        const QString file = Path(u"rules.xml"_s);
        const QByteArray label = "object addtion_QRLabe1: TQRLabel\r\n  Caption = 'x'\r\nend\r\n";
        const QByteArray image = "object addtion_QRImag1: TQRImage\r\n  Width = 5\r\nend\r\n";
        // Four cases in one document: a label whose band does not exist, an image, an entry whose
        // object header has no class, and an SQL element in lower case. None of them counts as an
        // error of the file, so FormatError stays empty. The tag AdddtionComp must keep its
        // spelling, as the saved document is checked for the same one.
        QVERIFY(WriteFile(file, "<?xml version=\"1.0\" encoding=\"Big5\" ?><AddtionInfo><AdddtionComp>"
                                "<addtion_QRLabe1 Parent=\"bndGone\">"
                                    + label
                                    + "</addtion_QRLabe1>"
                                      "<addtion_QRImag1 Parent=\"bndDetail\">"
                                    + image
                                    + "</addtion_QRImag1>"
                                      "<broken>object x:</broken>"
                                      "</AdddtionComp><AddtionSQL><sql>select 1</sql></AddtionSQL></AddtionInfo>"));
        std::unique_ptr<TRPBaseFmt> layout = NewLayout(file);
        QVERIFY2(layout->FormatError().isEmpty(), qPrintable(layout->FormatError()));
        // A class that may not be created is skipped, a vanished band leaves
        // the control without parent, "sql" in lower case is no SQL.
        QCOMPARE(layout->AddedControls().size(), 1);
        QVERIFY(!layout->FindComponent(u"addtion_QRImag1"));
        QVERIFY(!Control<QWidget>(layout.get(), u"addtion_QRLabe1")->parentWidget());
        QVERIFY(layout->AddedSQL().isEmpty());

        // Empty lists give the template's empty elements.
        QVERIFY(SaveLoadForm::SaveAddtionInfo({}, file, {}));
        const QString xml = Big5::decode(ReadAll(file));
        // The three spellings mean the same empty element in XML, so the check does not depend on
        // how the writer closes it.
        QVERIFY2(xml.contains(u"<AdddtionComp />"_s) || xml.contains(u"<AdddtionComp/>"_s)
                     || xml.contains(u"<AdddtionComp></AdddtionComp>"_s),
                 qPrintable(xml));
        QVERIFY(!xml.contains(u"<SQL>"_s));

        // A document that is not XML: the layout is built without additions
        // and the reason is kept for the user.
        QVERIFY(WriteFile(file, "<AddtionInfo><AdddtionComp>"));
        // The new layout is built before the assignment destroys the old one, so for a moment two
        // layouts share the owner.
        layout = NewLayout(file);
        QVERIFY(layout);
        QVERIFY(layout->AddedControls().isEmpty());
        QVERIFY(layout->FormatError().contains(file));
    }

    // Reading succeeds and also rewrites the file. The block of lblGone has to go with its header,
    // its Left line and its own "end"; a leftover "end" would close the report too early. The
    // valid block after it must still be applied, so lblKEA001 arrives at 77, and must survive in
    // the repaired file.
    void staleBlockIsRemoved()
    {
        const QString file = Path(u"stale.dat"_s);
        QVERIFY(WriteFile(file, "inherited fmtkqdrp11: Tfmtkqdrp11\r\n"
                                "  inherited QuickRep1: TQuickRep\r\n"
                                "    inherited lblGone: TQRLabel\r\n"
                                "      Left = 3\r\n"
                                "    end\r\n"
                                "    inherited bndDetail: TQRBand\r\n"
                                "      inherited lblKEA001: TQRLabel\r\n"
                                "        Left = 77\r\n"
                                "      end\r\n"
                                "    end\r\n"
                                "  end\r\n"
                                "end\r\n"));
        std::unique_ptr<TRPBaseFmt> layout = NewLayout();
        QVERIFY(layout->ReadFormatFile(file));
        QCOMPARE(Control<TQRLabel>(layout.get(), u"lblKEA001")->Left(), 77);
        const QByteArray repaired = ReadAll(file);
        QVERIFY(!repaired.contains("lblGone"));
        QVERIFY(repaired.contains("Left = 77"));
    }

    // Files that must change nothing: the layout keeps its standard design,
    // and the message names the file and the line.
    void badFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The line the message must name, counted from 1; 0 means that no line is checked.
        QTest::addColumn<int>("line");
        const QByteArray head = "inherited fmtkqdrp11: Tfmtkqdrp11\r\n  inherited QuickRep1: TQuickRep\r\n"
                                "    inherited bndDetail: TQRBand\r\n      inherited lblKEA001: TQRLabel\r\n"
                                "        Left = 77\r\n";
        const QByteArray tail = "      end\r\n    end\r\n  end\r\nend\r\n";
        // All four closing "end" lines are missing.
        QTest::newRow("truncated") << head << 0;
        QTest::newRow("broken syntax") << head + "        Width = = 3\r\n" + tail << 6;
        QTest::newRow("value that does not convert") << head + "        Width = 'wide'\r\n" + tail << 6;
        // The caption's bytes are UTF-8, while the file is read as Big5.
        QTest::newRow("wrong encoding") << head + "        Caption = '" + QString(u"單號"_s).toUtf8() + "'\r\n" + tail
                                        << 6;
        // The syntax is right, but the first line names a form other than this layout.
        QTest::newRow("another layout") << QByteArray("inherited fmtOther: TfmtOther\r\nend\r\n") << 1;
    }
    void badFilesChangeNothing()
    {
        QFETCH(QByteArray, text);
        const QString file = Path(u"bad.dat"_s);
        QVERIFY(WriteFile(file, text));
        std::unique_ptr<TRPBaseFmt> layout = NewLayout();
        // Taken before the read, so that the comparison afterwards is with the standard position.
        const int left = Control<TQRLabel>(layout.get(), u"lblKEA001")->Left();
        QVERIFY(!layout->ReadFormatFile(file));
        QCOMPARE(Control<TQRLabel>(layout.get(), u"lblKEA001")->Left(), left);
        QVERIFY(layout->FormatError().contains(file));
        QFETCH(int, line);
        if (line > 0)
            QVERIFY2(layout->FormatError().contains(u"第 %1 行"_s.arg(line)), qPrintable(layout->FormatError()));
        QCOMPARE(ReadAll(file), text); // never rewritten
        // A failed read also has to bring the layout back to its idle state.
        QCOMPARE(layout->State(), quint8(TRPBaseFmt::stIdle));
    }

    // A format file that cannot be written in its folder goes to the user's
    // VirtualStore place; the earlier file stays whole and is read from there.
    void unwritableFolderRedirects()
    {
        const QString folder = Path(u"locked"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + u"/Tfmtkqdrp11_L.dat"_s;
        std::unique_ptr<TRPBaseFmt> layout = NewLayout();
        // The first save happens while the folder is still writable and provides the earlier file.
        QVERIFY(layout->WriteFormatFile(file));
        const QByteArray before = ReadAll(file);
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Permission bits do not bind root, so the case cannot be produced there. The bits are put
        // back before skipping, because the temporary directory has to be able to delete its
        // contents.
        if (QFileInfo(folder).isWritable()) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("the folder stays writable for this user (root)");
        }
        Control<TQRLabel>(layout.get(), u"lblKEA001")->SetLeft(99);
        const bool written = layout->WriteFormatFile(file);
        // Restored before the result is checked: a failing QVERIFY leaves the function at once,
        // and the folder would stay locked.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(written);
        QCOMPARE(ReadAll(file), before);
        std::unique_ptr<TRPBaseFmt> again = NewLayout();
        // The path is the original one, yet 99 comes back. The file at that path still has its old
        // bytes, so the value can only come from the redirected copy, which is preferred even
        // though the folder is writable again.
        QVERIFY(again->ReadFormatFile(file));
        QCOMPARE(Control<TQRLabel>(again.get(), u"lblKEA001")->Left(), 99);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_SaveLoadForm)
#include "tst_saveloadform.moc"
