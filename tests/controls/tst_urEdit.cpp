/*
 * Checks the edit controls from several sides: dates typed or written in two calendars, edit
 * masks, the label and button that accompany an edit, the lookup raised by button or hot key,
 * button pictures, and the data-aware edit and text. TTestWindow is parent and owner of the
 * controls in the interactive tests and records what reaches it, so a test acts on a control and
 * then reads the window's lists. ShowAndFocus comes before simulated typing, as keys need a
 * focused control. The picture store is shared static state, so the tests that set it up also
 * reset it.
 */
#include "controls/urEdit.h"
#include "controls/urPictureStore.h"
#include "platform/core/TypInfo.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Field.h"
#include "platform/ui/DesignHook.h"

#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// A window that records the keys reaching it and the focus-changed notifications.
class TTestWindow : public QWidget, public TComponent
{
    Q_OBJECT
public:
    // The window passes itself to TComponent, which lets a test give it as both the Qt parent and
    // the component owner of a control.
    TTestWindow() : QWidget(nullptr), TComponent(this, nullptr) { resize(400, 200); }

    // Qt hands a key to the parent when the focused control ignores it, so an entry here shows
    // that the control did not consume the key.
    QList<int> keysSeen;
    QList<QWidget *> focusNotifications;
    QList<QObject *> dialogs;

    // Bound to OnDialog through TMethod; the stored sender tells which control raised the lookup.
    void Dialog(QObject *sender) { dialogs.append(sender); }

protected:
    void keyPressEvent(QKeyEvent *event) override { keysSeen.append(event->key()); }
    bool event(QEvent *event) override
    {
        // The event type comes from a function call, so it is compared at run time. The cast is
        // valid only after this comparison.
        if (event->type() == TFocusChangedEvent::EventType())
            focusNotifications.append(static_cast<TFocusChangedEvent *>(event)->ActiveControl());
        return QWidget::event(event);
    }
};

// Knows a single picture, so one source serves both cases: index 7 asks for "BMP7" and finds it,
// while another index gets a null image, which means that the picture is missing.
class TFixedPictures : public TurPictureSource
{
public:
    QImage Resource(const QString &name) override
    {
        if (name != u"BMP7")
            return {};
        QImage image(12, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    }
};

// A designer that leaves every event to the widgets.
class TNoDesigner : public IDesignerHook
{
public:
    bool IsDesignMsg(QWidget *, QEvent *) override { return false; }
};

// The order matters: the window has to be exposed and active before a child can take the focus.
// The focus may arrive through later events, hence the repeated check at the end.
void ShowAndFocus(QWidget &window, QWidget *control)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    control->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(control->hasFocus());
}

} // namespace

class tst_urEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The masked text holds the characters of the input places without separators: 3 + 2 + 2 for
    // the ROC calendar, 4 + 2 + 2 for the western one. The ROC year plus 1911 is the western year,
    // so 095 is 2006, which has no 29 February, and 097 is 2008, which has one. An empty western
    // column means that no date results.
    void dateTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("masked");
        QTest::addColumn<QString>("western");

        QTest::newRow("roc 095/01/01") << int(urEdit::dtsTaiwan) << u"0950101"_s << u"20060101"_s;
        // Splits into "95 ", "1 " and "1 ": blanks inside a part are allowed as long as the part
        // has a digit.
        QTest::newRow("roc blanks inside parts") << int(urEdit::dtsTaiwan) << u"95 1 1 "_s << u"20060101"_s;
        QTest::newRow("roc 095/02/29 not a leap year") << int(urEdit::dtsTaiwan) << u"0950229"_s << QString();
        QTest::newRow("roc 097/02/29 leap year") << int(urEdit::dtsTaiwan) << u"0970229"_s << u"20080229"_s;
        QTest::newRow("roc month 13") << int(urEdit::dtsTaiwan) << u"0951301"_s << QString();
        QTest::newRow("roc empty day") << int(urEdit::dtsTaiwan) << u"09501  "_s << QString();
        QTest::newRow("roc too short") << int(urEdit::dtsTaiwan) << u"095010"_s << QString();
        QTest::newRow("ad 2006/01/01") << int(urEdit::dtsAD) << u"20060101"_s << u"20060101"_s;
        QTest::newRow("ad with separators is no date") << int(urEdit::dtsAD) << u"2008/02/29"_s << QString();
        // The fifth character is the letter O, not a zero.
        QTest::newRow("ad not a number") << int(urEdit::dtsAD) << u"2006O101"_s << QString();
        QTest::newRow("ad day 31 of april") << int(urEdit::dtsAD) << u"20060431"_s << QString();
    }
    void dateTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, masked);
        QFETCH(QString, western);
        const QDate date = urEdit::MaskedTextToDate(masked, urEdit::TurDateType(type));
        // An invalid date turns into an empty text, so this line covers the rejected rows as well.
        QCOMPARE(urEdit::DateToText(date), western);
        // A date turned back into masked text fills its places with zeros, "0950101" and not "95 1
        // 1 ", so removing blanks must change nothing.
        if (!western.isEmpty())
            QCOMPARE(urEdit::DateToMaskedText(date, urEdit::TurDateType(type)).remove(u' '),
                     urEdit::DateToMaskedText(date, urEdit::TurDateType(type)));
    }

    // text is what Text() returns right after typing, shownAfterExit what the edit displays once
    // it has lost the focus. An impossible or incomplete date already reads as empty while typing,
    // but its digits are wiped on leaving, when just the separators remain.
    void typedDates_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shownAfterExit");

        QTest::newRow("roc 0950101") << int(urEdit::dtsTaiwan) << u"0950101"_s << u"20060101"_s << u"095/01/01"_s;
        QTest::newRow("roc 0950229 cleared") << int(urEdit::dtsTaiwan) << u"0950229"_s << QString() << u"   /  /  "_s;
        QTest::newRow("roc incomplete cleared") << int(urEdit::dtsTaiwan) << u"09501"_s << QString() << u"   /  /  "_s;
        QTest::newRow("roc letters ignored")
            << int(urEdit::dtsTaiwan) << u"0a95b0101"_s << u"20060101"_s << u"095/01/01"_s;
        QTest::newRow("ad 20240229") << int(urEdit::dtsAD) << u"20240229"_s << u"20240229"_s << u"2024/02/29"_s;
        QTest::newRow("ad 20230229 cleared") << int(urEdit::dtsAD) << u"20230229"_s << QString() << u"    /  /  "_s;
    }
    void typedDates()
    {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, shownAfterExit);

        TTestWindow window;
        auto *edit = new TurDateEdit(&window, &window);
        edit->SetDateType(urEdit::TurDateType(type));
        auto *other = new QWidget(&window);
        other->setFocusPolicy(Qt::StrongFocus);
        other->move(0, 100);
        ShowAndFocus(window, edit);
        // Typing starts at the cursor, so it has to stand on the first input place for the digits
        // to land in order.
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->Text(), text);
        QCOMPARE(TypInfo::GetPropValue(edit, u"Text").toString(), text);
        other->setFocus(Qt::TabFocusReason);
        // The clearing happens on focus loss, so the display is read only after the focus has
        // really gone.
        QTRY_VERIFY(!edit->hasFocus());
        QCOMPARE(edit->displayText(), shownAfterExit);
        QCOMPARE(edit->Text(), text);
    }

    // Writing Text takes the eight-digit western form whatever calendar is shown: 20080229
    // displays as 097/02/29, since 2008 - 1911 = 97. A text with separators clears the edit even
    // though it names a real day, and so does a year too early for the ROC calendar: 1900 - 1911
    // is negative.
    void writtenDates_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");

        QTest::newRow("roc 20080229") << int(urEdit::dtsTaiwan) << u"20080229"_s << u"097/02/29"_s << u"20080229"_s;
        QTest::newRow("roc 2008/02/29 clears")
            << int(urEdit::dtsTaiwan) << u"2008/02/29"_s << u"   /  /  "_s << QString();
        QTest::newRow("roc before 1911 clears")
            << int(urEdit::dtsTaiwan) << u"19000101"_s << u"   /  /  "_s << QString();
        QTest::newRow("ad 20060101") << int(urEdit::dtsAD) << u"20060101"_s << u"2006/01/01"_s << u"20060101"_s;
        QTest::newRow("ad empty") << int(urEdit::dtsAD) << QString() << u"    /  /  "_s << QString();
    }
    void writtenDates()
    {
        QFETCH(int, type);
        QFETCH(QString, written);
        QFETCH(QString, shown);
        QFETCH(QString, text);

        TurDateEdit edit(nullptr);
        edit.SetDateType(urEdit::TurDateType(type));
        // Starts from a valid date, so that a refused text visibly clears the edit and does not
        // merely leave it empty.
        edit.SetText(u"20000101"_s);
        QVERIFY(TypInfo::SetPropValue(&edit, u"Text", written));
        QCOMPARE(edit.displayText(), shown);
        QCOMPARE(edit.Text(), text);
        // Text set by code becomes the reference text too, so it does not count as a change by the
        // user.
        QVERIFY(!edit.IsChanged());
    }

    // Text() keeps returning the western form while mask and display change with the calendar. In
    // the mask the part after the first semicolon, 0, leaves the separators out of the stored
    // text, and the last part is the blank shown in empty places.
    void switchingCalendarKeepsTheDate()
    {
        TurDateEdit edit(nullptr);
        QCOMPARE(edit.DateType(), urEdit::dtsTaiwan);
        edit.SetText(u"20060101"_s);
        QCOMPARE(edit.displayText(), u"095/01/01"_s);
        QVERIFY(TypInfo::SetPropValue(&edit, u"DateType", u"dtsAD"_s));
        QCOMPARE(edit.displayText(), u"2006/01/01"_s);
        QCOMPARE(edit.Text(), u"20060101"_s);
        QCOMPARE(edit.EditMask(), u"9999/99/99;0; "_s);

        // true selects the ROC calendar, and just the first character of the second argument
        // becomes the separator.
        edit.SetDisplay(true, u"-."_s);
        QCOMPARE(edit.DateSign(), QChar(u'-'));
        QCOMPARE(edit.EditMask(), u"999-99-99;0; "_s);
        QCOMPARE(edit.displayText(), u"095-01-01"_s);
        // An empty separator argument keeps the present one, so the hyphen stays while the
        // calendar changes.
        edit.SetDisplay(false, QString());
        QCOMPARE(edit.displayText(), u"2006-01-01"_s);
        QCOMPARE(edit.Text(), u"20060101"_s);
    }

    void labelFollowsTheEdit_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("above") << int(urEdit::lpAbove);
        QTest::newRow("below") << int(urEdit::lpBelow);
        QTest::newRow("left") << int(urEdit::lpLeft);
        QTest::newRow("right") << int(urEdit::lpRight);
    }
    void labelFollowsTheEdit()
    {
        QFETCH(int, position);
        TTestWindow window;
        auto *edit = new TurButtonEdit(&window, &window);
        edit->SetCaption(u"倉庫"_s);
        edit->SetLabelPosition(urEdit::TLabelPosition(position));
        edit->SetLabelSpacing(5);
        edit->SetButtonSpacing(2);

        // Works out the label's top left corner from the edit's rectangle r and the label's size
        // s. For an edit at y = 60, 21 high, and a label 15 high, above gives 60 - 15 - 5 = 40 and
        // left gives 60 + (21 - 15) / 2 = 63.
        auto expected = [&](const QRect &r, const QSize &s) {
            switch (urEdit::TLabelPosition(position)) {
            case urEdit::lpAbove:
                return QPoint(r.x(), r.y() - s.height() - 5);
            case urEdit::lpBelow:
                return QPoint(r.x(), r.y() + r.height() + 5);
            case urEdit::lpLeft:
                return QPoint(r.x() - s.width() - 5, r.y() + (r.height() - s.height()) / 2);
            case urEdit::lpRight:
                return QPoint(r.x() + r.width() + 5, r.y() + (r.height() - s.height()) / 2);
            }
            return QPoint();
        };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TurBoundLabel *label = edit->EditLabel();
        QVERIFY(label);
        // The label is a sibling of the edit, not its child, so both positions are in the same
        // coordinates and can be compared directly.
        QCOMPARE(label->parentWidget(), &window);
        QCOMPARE(label->buddy(), edit);

        edit->setGeometry(120, 60, 100, 21);
        QCOMPARE(label->pos(), expected(edit->geometry(), label->size()));
        // The button starts at 120 + 100 + 2 = 222, after the button spacing, and takes the edit's
        // height.
        QCOMPARE(edit->EditButton()->geometry(), QRect(222, 60, 23, 21));

        // Moving and resizing are separate events; label and button have to follow both, the
        // button to 150 + 80 + 2 = 232.
        edit->move(150, 90);
        edit->resize(80, 25);
        QCOMPARE(label->pos(), expected(edit->geometry(), label->size()));
        QCOMPARE(edit->EditButton()->geometry(), QRect(232, 90, 23, 25));

        // A longer caption resizes the label, which places itself again.
        const int oldWidth = label->width();
        edit->SetCaption(u"銷貨日期起始"_s);
        QVERIFY(label->width() > oldWidth);
        QCOMPARE(label->pos(), expected(edit->geometry(), label->size()));
    }

    // Label and button are widgets of their own, so visibility, enabled state and parent have to
    // be passed on to them by the edit. The end of the test deletes both parts while the edit
    // lives on, after which its getters must answer with null or default values.
    void labelAndButtonFollowState()
    {
        TTestWindow window;
        auto *edit = new TurButtonEdit(&window, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TurBoundLabel *label = edit->EditLabel();
        TurSpeedButton *button = edit->EditButton();
        QVERIFY(label->isVisible() && button->isVisible());

        QVERIFY(TypInfo::SetPropValue(edit, u"Visible", false));
        QVERIFY(!label->isVisible());
        QVERIFY(!button->isVisible());
        edit->show();
        QVERIFY(label->isVisible() && button->isVisible());

        edit->setEnabled(false);
        QVERIFY(!button->isEnabled());
        QVERIFY(!label->isEnabled());
        edit->setEnabled(true);
        QVERIFY(button->isEnabled());

        // Declared after the window, so it is destroyed first and takes the edit moved into it
        // along.
        QWidget panel(&window);
        panel.show();
        edit->setParent(&panel);
        // Qt hides a widget when its parent changes, so the edit has to be shown again before its
        // button can be visible.
        edit->show();
        QCOMPARE(label->parentWidget(), &panel);
        QCOMPARE(button->parentWidget(), &panel);
        QVERIFY(button->isVisible());

        // The label keeps its colour when the edit's font changes.
        edit->SetLabelColor(clRed);
        edit->Font()->SetStyle(TFont::fsBold);
        QVERIFY(label->font().bold());
        QCOMPARE(edit->LabelColor(), clRed);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::red));

        // The edit has to notice the deletion and drop its pointer; otherwise the calls below
        // would reach a destroyed label.
        delete label;
        QVERIFY(!edit->EditLabel());
        QCOMPARE(edit->LabelColor(), clNone);
        QCOMPARE(edit->Caption(), QString());
        delete button;
        QVERIFY(!edit->EditButton());
        QCOMPARE(edit->ButtonGlyphIndex(), 0);
        edit->move(10, 10); // placing without parts does nothing
    }

    // hotKey is a virtual key code and pressed is a Qt key, so the edit has to translate between
    // the two. A hot key of 0 switches the lookup off, and setting F3 replaces F2 instead of
    // adding to it.
    void hotKeyRaisesTheLookupAndGoesOn_data()
    {
        QTest::addColumn<int>("hotKey");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("dialogs");

        QTest::newRow("F2 default") << int(Keys::VK_F2) << int(Qt::Key_F2) << 1;
        QTest::newRow("hot key 0") << 0 << int(Qt::Key_F2) << 0;
        QTest::newRow("F3 as hot key, F2 pressed") << int(Keys::VK_F3) << int(Qt::Key_F2) << 0;
        QTest::newRow("F3 as hot key") << int(Keys::VK_F3) << int(Qt::Key_F3) << 1;
    }
    void hotKeyRaisesTheLookupAndGoesOn()
    {
        QFETCH(int, hotKey);
        QFETCH(int, pressed);
        QFETCH(int, dialogs);

        TTestWindow window;
        auto *edit = new TurButtonEdit(&window, &window);
        QVERIFY(TypInfo::SetPropValue(edit, u"Hotkey", hotKey));
        edit->SetOnDialog(TMethod::Bind(&window, &TTestWindow::Dialog));
        ShowAndFocus(window, edit);
        QTest::keyClick(edit, Qt::Key(pressed));
        QCOMPARE(window.dialogs.size(), dialogs);
        // constFirst needs a list that is not empty, so the sender is checked only where a lookup
        // is expected.
        if (dialogs)
            QCOMPARE(window.dialogs.constFirst(), edit);
        // The key is not consumed: the window sees it after the edit.
        QCOMPARE(window.keysSeen, QList<int>{pressed});
    }

    // Follows the click in two stages, first without and then with an OnDialog handler. A plain
    // TurEdit has neither the button nor the hot key property.
    void buttonClickRaisesTheLookup()
    {
        TTestWindow window;
        auto *buttonEdit = new TurButtonEdit(&window, &window);
        auto *maskEdit = new TurMaskEdit(&window, &window);
        maskEdit->move(0, 50);
        auto *plain = new TurEdit(&window, &window);
        QVERIFY(!plain->EditButton());
        QVERIFY(!TypInfo::GetPropInfo(plain, u"HotKey"));
        ShowAndFocus(window, buttonEdit);

        // Without OnDialog the button edit does nothing, the mask edit tells its window.
        QTest::mouseClick(buttonEdit->EditButton(), Qt::LeftButton);
        QVERIFY(window.focusNotifications.isEmpty());
        QTest::mouseClick(maskEdit->EditButton(), Qt::LeftButton);
        // The notification names buttonEdit although the mask edit's button was clicked: the click
        // leaves the focus where it was.
        QCOMPARE(window.focusNotifications, QList<QWidget *>{buttonEdit});

        const TMethod handler = TMethod::Bind(&window, &TTestWindow::Dialog);
        QVERIFY(TypInfo::SetPropValue(buttonEdit, u"OnDialog", QVariant::fromValue(handler)));
        maskEdit->SetOnDialog(handler);
        QTest::mouseClick(buttonEdit->EditButton(), Qt::LeftButton);
        QTest::mouseClick(maskEdit->EditButton(), Qt::LeftButton);
        QCOMPARE(window.dialogs, (QList<QObject *>{buttonEdit, maskEdit}));
        // Still the one notification from before: with a handler assigned, the mask edit calls it
        // and no longer notifies its window.
        QCOMPARE(window.focusNotifications.size(), 1);
    }

    // IsChanged compares with a reference text that is recorded when code sets the text and again
    // when the edit gains the focus. Typing 2 after A01 therefore counts as a change until the
    // edit is left and entered again.
    void referenceTextTracksChanges()
    {
        TTestWindow window;
        auto *edit = new TurButtonEdit(&window, &window);
        auto *other = new TurEdit(&window, &window);
        other->move(0, 50);
        edit->SetText(u"A01"_s);
        QVERIFY(!edit->IsChanged());
        ShowAndFocus(window, edit);
        // Puts the cursor at the end without a selection, as typing over selected text would
        // replace it.
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_2);
        QVERIFY(edit->IsChanged());
        other->setFocus(Qt::TabFocusReason);
        edit->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        // Entering records the text held at that moment.
        QVERIFY(!edit->IsChanged());
        QCOMPARE(edit->ReferenceText(), u"A012"_s);
    }

    void maskEditText()
    {
        TurMaskEdit edit(nullptr);
        QVERIFY(TypInfo::SetPropValue(&edit, u"EditMask", u"L-000;0;_"_s));
        // The four characters go into the places of L-000 and the hyphen comes from the mask. With
        // 0 in the second mask part, Text() leaves the hyphen out and EditText() shows it.
        edit.SetText(u"A123"_s);
        QCOMPARE(edit.EditText(), u"A-123"_s);
        QCOMPARE(edit.Text(), u"A123"_s);
        // A new mask keeps the characters of the input places.
        edit.SetEditMask(u"L-000;1;_"_s);
        QCOMPARE(edit.Text(), u"A-123"_s);
        // A, 1, 2 and 3 are carried over to the new places and the old hyphen is dropped. Text()
        // now includes the literals because the second part is 1.
        edit.SetEditMask(u"L 0:00;1;_"_s);
        QCOMPARE(edit.Text(), u"A 1:23"_s);
        edit.SetText(QString());
        QCOMPARE(edit.Text(), QString());

        // After C++ unescaping the mask starts with \N, a literal N. The optional digits 9 become
        // Qt's 0, the required letters L become A, and > for upper case stays.
        const TEditMask mask(u"\\N99 >LL;0; "_s);
        QCOMPARE(mask.QtInputMask(), u"\\N00 >AA; "_s);
        QVERIFY(!mask.SaveLiterals());
        QCOMPARE(mask.DisplayText(u"12AB"_s), u"N12 AB"_s);
        // The reverse way drops the literal N and the literal blank but keeps the blanks of empty
        // places: "1 " and "A " give "1 A ".
        QCOMPARE(mask.MaskedText(u"N1  A "_s), u"1 A "_s);
    }

    void buttonGlyphs()
    {
        // The store takes ownership of the source. It has to be installed before an index is set,
        // since the picture is then asked for.
        urPictureStore::SetSource(std::make_unique<TFixedPictures>());
        TurButtonEdit edit(nullptr);
        TurSpeedButton *button = edit.EditButton();
        QCOMPARE(button->GlyphIndex(), 0);
        QVERIFY(button->icon().isNull());
        QVERIFY(TypInfo::SetPropValue(&edit, u"ButtonGlyphIndex", 7));
        QCOMPARE(button->Glyph().size(), QSize(12, 10));
        QCOMPARE(edit.ButtonGlyphIndex(), 7);
        // A picture the store lacks shows the fallback glyph.
        edit.SetButtonGlyphIndex(8);
        QCOMPARE(button->Glyph(), urPictureStore::FallbackButtonGlyph());
        // Index 0 means no picture at all, which differs from a missing picture: the fallback
        // glyph does not appear.
        edit.SetButtonGlyphIndex(0);
        QVERIFY(button->Glyph().isNull());
        urPictureStore::SetSource(nullptr);
        urPictureStore::SetInstallDir(u"/nonexistent"_s);
        // The store itself answers null for a picture it cannot find; the fallback is put in by
        // the button.
        QVERIFY(urPictureStore::ButtonPicture(1).isNull());
    }

    // Follows the field in both directions: moving the data set changes the edit, and leaving the
    // edit writes the typed text to the field. Afterwards a TurCustomDBText on the same source
    // shows the written value.
    void dataAwareEditFollowsItsField()
    {
        TTestWindow window;
        auto *dataSet = new TADODataSet(&window);
        dataSet->FieldDefs().Add(u"DDA002"_s, ftString, 20);
        dataSet->CreateDataSet();
        for (const QString &name : {u"總倉"_s, u"分倉"_s}) {
            dataSet->Append();
            dataSet->FieldByName(u"DDA002")->SetAsString(name);
            dataSet->Post();
        }
        dataSet->First();
        auto *source = new TDataSource(&window);
        source->SetDataSet(dataSet);
        auto *edit = new TurCustomDBEdit(&window, &window);
        auto *other = new TurEdit(&window, &window);
        other->move(0, 60);
        QVERIFY(TypInfo::SetPropValue(edit, u"DataSource", QVariant::fromValue(source)));
        QVERIFY(TypInfo::SetPropValue(edit, u"DataField", u"DDA002"_s));
        QCOMPARE(edit->text(), u"總倉"_s);
        dataSet->Next();
        QCOMPARE(edit->text(), u"分倉"_s);

        ShowAndFocus(window, edit);
        edit->end(false);
        QTest::keyClicks(edit, u"B2"_s);
        other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!edit->hasFocus());
        // The write happens on focus loss, which is why the test waits for it before reading the
        // field.
        QCOMPARE(dataSet->FieldByName(u"DDA002")->AsString(), u"分倉B2"_s);

        // The button ignores clicks while the field cannot be changed.
        edit->SetOnDialog(TMethod::Bind(&window, &TTestWindow::Dialog));
        QTest::mouseClick(edit->EditButton(), Qt::LeftButton);
        QCOMPARE(window.dialogs.size(), 1);
        // Read-only is tried on the edit alone and then on the field alone, so each has to block
        // the click by itself. The count stays at 1 from the click before.
        edit->SetReadOnly(true);
        QTest::mouseClick(edit->EditButton(), Qt::LeftButton);
        edit->SetReadOnly(false);
        dataSet->FieldByName(u"DDA002")->SetReadOnly(true);
        QTest::mouseClick(edit->EditButton(), Qt::LeftButton);
        QCOMPARE(window.dialogs.size(), 1);

        auto *text = new TurCustomDBText(&window, &window);
        text->setGeometry(100, 100, 80, 17);
        text->EditLabel()->SetCaption(u"名稱"_s);
        text->SetDataSource(source);
        text->SetDataField(u"DDA002"_s);
        QCOMPARE(text->text(), u"分倉B2"_s);
        QCOMPARE(text->height(), 17);
        text->show();
        // QRect::right() is one less than the real edge, hence the + 1. The 3 is the gap between
        // the label on the left and the text at x = 100.
        QCOMPARE(text->EditLabel()->geometry().right() + 1 + 3, 100);
        // The controls outlive their source here. Both have to let go of it and show nothing.
        delete source;
        QCOMPARE(text->text(), QString());
        QCOMPARE(edit->text(), QString());
    }

    // Designed without a field the control shows its own name; a fixed data
    // source refuses AutoSize and another data source.
    void dataAwareTextDesignedAndFixed()
    {
        TTestWindow window;
        auto *text = new TurCustomDBText(&window, &window);
        text->SetName(u"dbtCustomer"_s);
        text->setGeometry(10, 10, 120, 17);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(text->ShownText(), QString());
        const QImage plain = text->grab().toImage();

        // A local object, so the designer is unset again further down, before it goes out of
        // scope.
        TNoDesigner designer;
        QVERIFY(DesignHook::SetDesigner(&window, &designer));
        QCOMPARE(text->ShownText(), u"dbtCustomer"_s);
        const QImage designed = text->grab().toImage();
        QVERIFY(designed != plain);
        // Saving does not create directories, so a tests folder must already exist there.
        QVERIFY(designed.save(QDir(qEnvironmentVariable("MOX_BUILD_DIR", QDir::tempPath()))
                                  .filePath(u"tests/tst_urEdit_dbtext_designed.png"_s)));

        // A field's text stands over the name.
        auto *dataSet = new TADODataSet(&window);
        dataSet->FieldDefs().Add(u"DFA002"_s, ftString, 20);
        dataSet->CreateDataSet();
        dataSet->Append();
        dataSet->FieldByName(u"DFA002")->SetAsString(u"台北正大"_s);
        dataSet->Post();
        auto *source = new TDataSource(&window);
        source->SetDataSet(dataSet);
        text->SetDataSource(source);
        text->SetDataField(u"DFA002"_s);
        QCOMPARE(text->ShownText(), u"台北正大"_s);
        QVERIFY(DesignHook::SetDesigner(&window, nullptr));
        QCOMPARE(text->ShownText(), u"台北正大"_s);

        text->SetDataSourceFixed(true);
        // The refused call must throw and leave the property as it was. Setting AutoSize to false
        // is still accepted while the source is fixed.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, text->SetAutoSize(true));
        QVERIFY(!text->AutoSize());
        text->SetAutoSize(false);
        // Null counts as another data source, so a fixed one cannot be detached either.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, text->SetDataSource(nullptr));
        QCOMPARE(text->DataSource(), source);
        text->SetDataSourceFixed(false);
        text->SetAutoSize(true);
        QVERIFY(text->AutoSize());
    }

    void pictureLibraryOfTheInstallation()
    {
        const QString module = QDir(qEnvironmentVariable("MOX_BUILD_DIR")).filePath(u"bin/libMOXIMG.so"_s);
        if (!QFileInfo::exists(module))
            MOX_SKIP_OR_FAIL("the picture library is not built");
        QTemporaryDir install;
        QVERIFY(QDir(install.path()).mkpath(u"BIN"_s));
        // The library is looked up as BIN/libMOXIMG.so below the installation directory, so a link
        // in a temporary folder is enough to imitate one.
        QVERIFY(QFile::link(module, install.filePath(u"BIN/libMOXIMG.so"_s)));
        TurModulePictureSource library(install.path());
        QVERIFY(library.IsLoaded());
        QCOMPARE(library.Resource(u"BMP1"_s).size(), QSize(16, 16));
        QVERIFY(library.Resource(u"BMP999"_s).isNull());

        urPictureStore::SetInstallDir(install.path());
        TurButtonEdit edit(nullptr);
        edit.SetButtonGlyphIndex(1);
        QCOMPARE(edit.EditButton()->Glyph(), urPictureStore::ButtonPicture(1));
        QVERIFY(edit.EditButton()->Glyph() != urPictureStore::FallbackButtonGlyph());
        // Releases the store and clears its directory before the temporary folder is removed at
        // the end of the function, so later tests do not look there.
        urPictureStore::Release();
        urPictureStore::SetInstallDir(QString());
    }

    // A bitmap resource is a BMP file without its 14-byte file header, which normally says where
    // the pixels begin. The loader has to find them past the colour table by itself.
    void resourceBitmapsLoadWithTheShortHeader()
    {
        QImage image(5, 3, QImage::Format_Indexed8);
        image.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0)});
        image.fill(0);
        // The one green pixel sits in the last column of the last row. BMP rows are padded to 4
        // bytes, 5 pixels to 8, and usually stored bottom up, so a wrong offset, row length or
        // direction would misplace it.
        image.setPixel(4, 2, 1);
        QByteArray file;
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "BMP"));
        const QImage loaded = urPictureStore::ImageFromResource(QByteArrayView(file).sliced(14));
        QCOMPARE(loaded.size(), QSize(5, 3));
        QCOMPARE(loaded.pixel(4, 2), qRgb(0, 255, 0));
        QCOMPARE(loaded.pixel(0, 0), qRgb(255, 0, 0));
        // Data too short for a header gives a null image.
        QVERIFY(urPictureStore::ImageFromResource(QByteArrayView("junk")).isNull());
    }
};

// The generated moc code needs the full class definitions, so its include stands at the end.
QTEST_MAIN(tst_urEdit)
#include "tst_urEdit.moc"
