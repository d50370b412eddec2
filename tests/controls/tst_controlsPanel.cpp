/*
 * Creates the controls by class name, then lays out a three-page options window and grabs it as a
 * PNG. Only the label placement is asserted; the rest of the look is left to the eye. The picture
 * store's install folder is shared state: it is set before the controls are built and cleared once
 * the picture is saved.
 */
#include "controls/urChkBox.h"
#include "controls/urControls.h"
#include "controls/urEdit.h"
#include "controls/urPage.h"
#include "controls/urPictureStore.h"
#include "platform/core/ClassRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The condition tab of an options window, built from the controls, saved as a
// picture for a look by eye (artifacts/controls_panel.png in the build folder).
class tst_controlsPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createdByClassName()
    {
        // The names below are known to ClassRegistry only after this call.
        urControls::RegisterClasses();
        TComponentObject owner(nullptr);
        for (const char16_t *name :
             {u"TurEdit", u"TurButtonEdit", u"TurMaskEdit", u"TurDateEdit", u"TurCheckBox", u"TurPageControl",
              u"TTabSheet", u"TurDBGrid", u"TurCustomDBEdit", u"TurCustomDBText", u"TSpeedButton"}) {
            TComponent *created = ClassRegistry::CreateComponent(QStringView(name), &owner);
            // Stops before ClassName is called on a null pointer, and names the class that could
            // not be created.
            QVERIFY2(created, qPrintable(QString::fromUtf16(name)));
            QCOMPARE(created->ClassName(), QString::fromUtf16(name));
        }
    }

    void panelPicture()
    {
        // The installation's picture library when it is built, else the fallback glyph.
        QTemporaryDir install;
        const QString module = QDir(qEnvironmentVariable("MOX_BUILD_DIR")).filePath(u"bin/libMOXIMG.so"_s);
        // The store is pointed at the temporary folder only if the module exists and both the BIN
        // folder and the link to it could be made.
        if (QFileInfo::exists(module) && QDir(install.path()).mkpath(u"BIN"_s)
            && QFile::link(module, install.filePath(u"BIN/libMOXIMG.so"_s)))
            urPictureStore::SetInstallDir(install.path());

        QWidget window;
        window.resize(460, 230);
        window.setAutoFillBackground(true);
        TComponentObject owner(nullptr);
        auto *pages = new TurPageControl(&owner, &window);
        pages->setGeometry(4, 4, 452, 222);
        // Keeps the first sheet, which becomes the parent of the edits and checkboxes. The other
        // two only supply tabs.
        TTabSheet *tbsBase = nullptr;
        for (const QString &caption : {u"選項條件"_s, u"簽核/註記"_s, u"建立新自訂格式"_s}) {
            auto *sheet = new TTabSheet(&owner);
            sheet->SetCaption(caption);
            sheet->SetPageControl(pages);
            if (!tbsBase)
                tbsBase = sheet;
        }
        auto *edStoreId01 = new TurButtonEdit(&owner, tbsBase);
        edStoreId01->SetCaption(u"倉庫"_s);
        // The 90 pixels on the left leave room for the caption, because the label is placed
        // outside the edit's own rectangle.
        edStoreId01->setGeometry(90, 16, 100, 21);
        edStoreId01->SetText(u"W01"_s);
        edStoreId01->SetButtonGlyphIndex(1);
        auto *edStoreId02 = new TurButtonEdit(&owner, tbsBase);
        edStoreId02->SetCaption(u"~"_s);
        edStoreId02->setGeometry(250, 16, 100, 21);
        auto *edDate01 = new TurDateEdit(&owner, tbsBase);
        edDate01->SetCaption(u"銷貨日期"_s);
        edDate01->setGeometry(90, 50, 100, 21);
        edDate01->SetText(u"20060101"_s);
        edDate01->SetButtonGlyphIndex(2);
        auto *edDate02 = new TurDateEdit(&owner, tbsBase);
        edDate02->SetCaption(u"~"_s);
        edDate02->SetDisplay(false, u"/"_s);
        edDate02->setGeometry(250, 50, 100, 21);
        edDate02->SetText(u"20061231"_s);
        // The three boxes put a checked, a grayed and a disabled one into the same picture.
        auto *chk01 = new TurCheckBox(&owner, tbsBase);
        chk01->SetCaption(u"列印單筆合計"_s);
        chk01->SetChecked(true);
        chk01->setGeometry(90, 90, 140, 17);
        auto *chk02 = new TurCheckBox(&owner, tbsBase);
        chk02->SetCaption(u"列印當日累計"_s);
        chk02->SetAllowGrayed(true);
        chk02->SetState(TurCheckBox::cbGrayed);
        chk02->setGeometry(90, 112, 140, 17);
        auto *chk03 = new TurCheckBox(&owner, tbsBase);
        chk03->SetCaption(u"使用自訂格式列印(&D)"_s);
        chk03->setGeometry(90, 134, 180, 17);
        chk03->setEnabled(false);

        window.show();
        // The picture is grabbed only after the window is exposed, so layout and the first show
        // are done.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage picture = window.grab().toImage();
        QVERIFY(!picture.isNull());
        // Every label sits left of its edit, vertically centred on it.
        for (TurEditControl *edit : std::initializer_list<TurEditControl *>{edStoreId01, edDate01}) {
            const QRect label = edit->EditLabel()->geometry();
            // QRect::right() is the last column inside the label, so + 1 gives the first free
            // column and + 3 is the gap. For an edit at x = 90 the label must end at 86.
            QCOMPARE(label.right() + 1 + 3, edit->x());
            // The division drops the remainder: a label 16 high beside an edit 21 high starts 2
            // pixels below the edit's top.
            QCOMPARE(label.top(), edit->y() + (edit->height() - label.height()) / 2);
        }
        // Without MOX_BUILD_DIR the picture goes to artifacts under the working directory. mkpath
        // also succeeds when the folder already exists.
        const QString folder = QDir(qEnvironmentVariable("MOX_BUILD_DIR", u"."_s)).filePath(u"artifacts"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(picture.save(QDir(folder).filePath(u"controls_panel.png"_s)));
        // The store is process-wide and would otherwise keep pointing at a temporary folder that
        // is about to be deleted.
        urPictureStore::SetInstallDir(QString());
    }
};

QTEST_MAIN(tst_controlsPanel)
#include "tst_controlsPanel.moc"
