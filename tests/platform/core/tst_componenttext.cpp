#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentText.h"
#include "platform/core/Exception.h"
#include "platform/core/Font.h"
#include "platform/core/MethodTable.h"
#include "platform/core/TypInfo.h"
#include "platform/os/Big5.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

// Stand-ins for the classes the sample form names, with the properties it uses,
// registered under the sample's class names as well as their own. They live at
// global scope so their class names are exactly the names the writer writes.

static QStringList g_loadedOrder;

class TTestControl : public QWidget, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    // Starts without a visual parent, so whoever creates the control must call setParent() as
    // well. The owner alone does not place it on a form.
    explicit TTestControl(TComponent *owner) : QWidget(nullptr), TComponent(this, owner) {}

    int Left() const { return m_left; }
    void SetLeft(int v) { m_left = v; }
    int Top() const { return m_top; }
    void SetTop(int v) { m_top = v; }
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = v; }
    int Height() const { return m_height; }
    void SetHeight(int v) { m_height = v; }
    bool Visible() const { return m_visible; }
    // Showing a widget without a parent would open it as a window of its own. The flag is
    // therefore stored in any case, but show() is called just for a control that already has a
    // parent. Hiding has no such side effect and needs no check.
    void SetVisible(bool v)
    {
        m_visible = v;
        if (!v)
            hide();
        else if (parentWidget())
            show();
    }
    QString Hint() const { return m_hint; }
    void SetHint(const QString &v) { m_hint = v; }
    int TabOrder() const { return m_tabOrder; }
    void SetTabOrder(int v) { m_tabOrder = v; }

protected:
    // Records the name at the moment loading finishes, so that tests can compare both the order of
    // the calls and their number. The base is called first.
    void Loaded() override
    {
        TComponent::Loaded();
        g_loadedOrder.append(Name());
    }

private:
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    // The initial values matter to the writer tests: a property equal to that of a fresh instance
    // is left out of the text. With true here, a visible control writes no Visible line.
    bool m_visible = true;
    QString m_hint;
    // Different from 0, so that a tab order of 0 counts as a change and gets written.
    int m_tabOrder = -1;
};

class TTestForm : public TTestControl
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(bool OldCreateOrder READ OldCreateOrder WRITE SetOldCreateOrder)
    Q_PROPERTY(TPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(TMethod OnCreate READ OnCreate WRITE SetOnCreate)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_PROPERTY(int TextHeight READ TextHeight WRITE SetTextHeight)

public:
    // The numbers follow the order, poDesigned being 0 and poScreenCenter 2. valueNotation() and
    // applyErrors() depend on them: 1 is accepted as a value and 99 is not.
    enum TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter };
    Q_ENUM(TPosition)

    explicit TTestForm(TComponent *owner) : TTestControl(owner), m_font(new TFont(this)) {}

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }
    int Color() const { return m_color; }
    void SetColor(int v) { m_color = v; }
    // The property has no setter. Texts therefore reach into the font with paths such as
    // Font.Name, and an assignment to Font itself is refused, as applyErrors() expects.
    TFont *Font() const { return m_font; }
    bool OldCreateOrder() const { return m_oldCreateOrder; }
    void SetOldCreateOrder(bool v) { m_oldCreateOrder = v; }
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition v) { m_position = v; }
    TMethod OnCreate() const { return m_onCreate; }
    void SetOnCreate(const TMethod &v) { m_onCreate = v; }
    int PixelsPerInch() const { return m_pixelsPerInch; }
    void SetPixelsPerInch(int v) { m_pixelsPerInch = v; }
    int TextHeight() const { return m_textHeight; }
    void SetTextHeight(int v) { m_textHeight = v; }

    // Counts its calls, so a test can tell that the handler bound from the text is really this one
    // and that it ran once.
    void FormCreate(QObject *) { ++m_createCalls; }
    void FormDestroy(QObject *) {}
    int m_createCalls = 0;

private:
    QString m_caption;
    int m_color = clBlack;
    TFont *m_font;
    // Starts as true so that "OldCreateOrder = False" in a text makes a visible difference.
    bool m_oldCreateOrder = true;
    TPosition m_position = poDesigned;
    TMethod m_onCreate;
    int m_pixelsPerInch = 0;
    int m_textHeight = 0;
};

/// A derived layout: finds its base's handlers and adds its own.
class TTestFormEx : public TTestForm
{
    Q_OBJECT

public:
    using TTestForm::TTestForm;
    // Keeps the sender, which lets eventHandlersByName() verify that the argument arrives
    // unchanged.
    void lblTitleClick(QObject *sender) { m_clicked = sender; }
    // Takes the value by reference and appends to it. The caller sees the result just if the call
    // passes the reference through and no copy is made on the way.
    void lblTitlePrint(QObject *, QString &value) { value += u" printed"_s; }
    QObject *m_clicked = nullptr;
};

class TTestLabel : public TTestControl
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnPrint READ OnPrint WRITE SetOnPrint)

public:
    using TPrintEvent = void(QObject *Sender, QString &Value);

    explicit TTestLabel(TComponent *owner) : TTestControl(owner), m_font(new TFont(this)) {}

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool v) { m_parentFont = v; }
    TFont *Font() const { return m_font; }
    TMethod OnClick() const { return m_onClick; }
    void SetOnClick(const TMethod &v) { m_onClick = v; }
    TMethod OnPrint() const { return m_onPrint; }
    void SetOnPrint(const TMethod &v) { m_onPrint = v; }

    // A font that follows the parent's is not stored.
    bool IsPropertyStored(QStringView path) const override
    {
        // With ParentFont set, "Font.Name" starts with "Font" and is not stored. "ParentFont" does
        // not start with it, so the flag itself is still written.
        return !(m_parentFont && path.startsWith(u"Font", Qt::CaseInsensitive));
    }

private:
    QString m_caption;
    bool m_parentFont = false;
    TFont *m_font;
    TMethod m_onClick;
    TMethod m_onPrint;
};

// Covers the two kinds of value the other controls lack: a set built from flags, and a list of
// strings that the text spells as Lines.Strings.
class TTestMemo : public TTestControl
{
    Q_OBJECT
    Q_PROPERTY(TAnchors Anchors READ Anchors WRITE SetAnchors)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)

public:
    // Each kind is a separate bit, so a set is the sum of its members: left, top and right
    // together give 7.
    enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
    Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
    Q_FLAG(TAnchors)

    explicit TTestMemo(TComponent *owner) : TTestControl(owner) {}

    TAnchors Anchors() const { return m_anchors; }
    void SetAnchors(TAnchors v) { m_anchors = v; }
    QStringList Lines() const { return m_lines; }
    void SetLines(const QStringList &v) { m_lines = v; }

private:
    TAnchors m_anchors = TAnchors(akLeft | akTop);
    QStringList m_lines;
};

// Holds raw bytes, which the text format writes as hex digits in braces.
class TTestPicture : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)

public:
    using TPersistent::TPersistent;
    QByteArray Data() const { return m_data; }
    void SetData(const QByteArray &v) { m_data = v; }

private:
    QByteArray m_data;
};

// Offers the picture as a sub-object without a setter, so its bytes are addressed as Picture.Data.
class TTestImage : public TTestControl
{
    Q_OBJECT
    Q_PROPERTY(TTestPicture *Picture READ Picture)

public:
    explicit TTestImage(TComponent *owner) : TTestControl(owner), m_picture(new TTestPicture(this)) {}
    TTestPicture *Picture() const { return m_picture; }

private:
    TTestPicture *m_picture;
};

// Exists to put a sub-object inside a collection item, which gives the path Title.Caption within
// an item block.
class TTestColumnTitle : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    using TPersistent::TPersistent;
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }

private:
    QString m_caption;
};

// One item of a collection. It is a plain QObject and no component: it has no name or owner, and
// is told apart from its neighbours by its position.
class TTestColumn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Expanded READ Expanded WRITE SetExpanded)
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(TTestColumnTitle *Title READ Title)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    // Q_INVOKABLE makes the constructor callable through the meta-object, so a new column can be
    // created from its QMetaObject alone.
    Q_INVOKABLE explicit TTestColumn(QObject *parent = nullptr) : QObject(parent), m_title(new TTestColumnTitle(this))
    {}

    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool v) { m_expanded = v; }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &v) { m_fieldName = v; }
    TTestColumnTitle *Title() const { return m_title; }
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = v; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }

private:
    // Expanded starts as true and Visible, further down, as false. A text with "Expanded = False"
    // or "Visible = True" therefore changes the item, and both lines appear again when it is
    // written.
    bool m_expanded = true;
    QString m_fieldName;
    TTestColumnTitle *m_title;
    int m_width = 0;
    bool m_visible = false;
};

/// A collection through the meta-object protocol the streaming uses.
class TTestColumns : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Q_INVOKABLE is essential on these four methods. They are found by name at run time, so
    // renaming one or changing its signature would still compile.
    Q_INVOKABLE int Count() const { return int(m_items.size()); }
    // value() returns null for an index outside the list, so a wrong index does not end in an
    // assertion.
    Q_INVOKABLE QObject *Item(int index) const { return m_items.value(index); }
    // Appends a column with default values and returns it, so that the caller can set its
    // properties next. The column is a child of the collection and is deleted with it.
    Q_INVOKABLE QObject *Add()
    {
        m_items.append(new TTestColumn(this));
        return m_items.constLast();
    }
    // qDeleteAll() deletes the columns but leaves their pointers in the list. The list has to be
    // emptied right after, or Item() would hand out deleted objects.
    Q_INVOKABLE void Clear()
    {
        qDeleteAll(m_items);
        m_items.clear();
    }

private:
    QList<TTestColumn *> m_items;
};

class TTestQuery : public TComponentObject
{
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(TTestColumns *ParamData READ ParamData)

public:
    explicit TTestQuery(TComponent *owner) : TComponentObject(owner), m_params(new TTestColumns(this)) {}
    int Left() const { return m_left; }
    void SetLeft(int v) { m_left = v; }
    int Top() const { return m_top; }
    void SetTop(int v) { m_top = v; }
    TTestColumns *ParamData() const { return m_params; }

protected:
    // Same record as in TTestControl, repeated because this class does not derive from it.
    void Loaded() override
    {
        TComponentObject::Loaded();
        g_loadedOrder.append(Name());
    }

private:
    int m_left = 0;
    int m_top = 0;
    TTestColumns *m_params;
};

class TTestGrid : public TTestControl
{
    Q_OBJECT
    Q_PROPERTY(QList<int> DesignSize READ DesignSize WRITE SetDesignSize)
    Q_PROPERTY(TTestColumns *Columns READ Columns)
    Q_PROPERTY(TTestQuery *DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QList<double> Values READ Values WRITE SetValues)

public:
    explicit TTestGrid(TComponent *owner) : TTestControl(owner), m_columns(new TTestColumns(this)) {}
    QList<int> DesignSize() const { return m_designSize; }
    void SetDesignSize(const QList<int> &v) { m_designSize = v; }
    TTestColumns *Columns() const { return m_columns; }
    TTestQuery *DataSet() const { return m_dataSet; }
    // Null is a valid argument and clears the reference, which is what "DataSet = nil" in a text
    // comes down to.
    void SetDataSet(TTestQuery *v) { m_dataSet = v; }
    QList<double> Values() const { return m_values; }
    void SetValues(const QList<double> &v) { m_values = v; }

private:
    QList<int> m_designSize;
    TTestColumns *m_columns;
    // A QPointer, because the grid does not own the query. If the query is destroyed first, the
    // reference becomes null and does not dangle.
    QPointer<TTestQuery> m_dataSet;
    QList<double> m_values;
};

/// A frame: its constructor builds its own components, as reading its
/// resource would.
class TTestFrame : public TTestControl
{
    Q_OBJECT

public:
    // The label is owned by the frame and not by the form, so its name belongs to the frame's
    // scope. A nested block for it in a form's text has to change this existing label and not
    // create a second one.
    explicit TTestFrame(TComponent *owner) : TTestControl(owner)
    {
        auto *page = new TTestLabel(this);
        page->SetName(u"lblPage"_s);
        // Ownership does not place the label on the frame, so the visual parent is set separately.
        page->setParent(this);
        page->SetCaption(u"Page"_s);
    }
};

class tst_ComponentText : public QObject
{
    Q_OBJECT

private:
    // The folder comes from the environment variable MOX_TEST_SOURCE_DIR. Without it the path
    // would begin at "/platform", and the fixtures would not be found.
    static QString Fixture(const QString &name)
    {
        return qEnvironmentVariable("MOX_TEST_SOURCE_DIR") + u"/platform/core/fixtures/"_s + name;
    }
    // Returns the bytes undecoded, since the fixtures are not all in one encoding. qFatal() ends
    // the whole run if the file cannot be opened.
    static QByteArray FixtureBytes(const QString &name)
    {
        QFile f(Fixture(name));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("missing fixture");
        return f.readAll();
    }
    // Looks among the components owned by scope, whatever their visual parent. The result is null
    // both when the name is missing and when the component has another class, so tests that
    // dereference it at once rely on the text having created it.
    template <class T>
    static T *Find(TComponent *scope, QStringView name)
    {
        TComponent *c = scope->FindComponent(name);
        return c ? qobject_cast<T *>(c->Self()) : nullptr;
    }
    // The format ends its lines with CR LF, while the expected texts here are written with a bare
    // line feed. Do not pass text that already has CR LF: the LF would be replaced again and give
    // CR CR LF.
    static QByteArray Crlf(const char *text) { return QByteArray(text).replace("\n", "\r\n"); }

    // Registers T under a foreign class name. The factory still makes a T with T's meta-object, so
    // an object read as TLabel is a TTestLabel, and is written back under that name.
    template <class T>
    static void RegisterAs(const QString &name)
    {
        ClassRegistry::RegisterClassFactory(name, &T::staticMetaObject,
                                            [](TComponent *owner) -> TComponent * { return new T(owner); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The sample form names classes of another component library.
        RegisterAs<TTestForm>(u"TfrmReport"_s);
        RegisterAs<TTestLabel>(u"TLabel"_s);
        RegisterAs<TTestMemo>(u"TMemo"_s);
        RegisterAs<TTestImage>(u"TImage"_s);
        RegisterAs<TTestGrid>(u"TDBGrid"_s);
        RegisterAs<TTestQuery>(u"TQuery"_s);
        RegisterAs<TTestFrame>(u"TfraFooter"_s);
        RegisterClass<TTestControl>();
        RegisterClass<TTestForm>();
        RegisterClass<TTestFormEx>();
        RegisterClass<TTestLabel>();
        RegisterClass<TTestMemo>();
        RegisterClass<TTestImage>();
        RegisterClass<TTestGrid>();
        RegisterClass<TTestQuery>();
        RegisterClass<TTestFrame>();
        // Handlers are registered for the class that declares them. TTestFormEx adds just its own
        // two and is expected to find these through its base.
        RegisterMethod<TTestForm>(u"FormCreate", &TTestForm::FormCreate);
        RegisterMethod<TTestForm>(u"FormDestroy", &TTestForm::FormDestroy);
        RegisterMethod<TTestFormEx>(u"lblTitleClick", &TTestFormEx::lblTitleClick);
        RegisterMethod<TTestFormEx>(u"lblTitlePrint", &TTestFormEx::lblTitlePrint);
    }

    void init() { g_loadedOrder.clear(); }

    void readsTheSampleForm()
    {
        TTestForm form(nullptr);
        TComponentTextLog log;
        // The log's first error becomes the failure message, which gives the position in the text
        // if the fixture and the reader ever disagree.
        QVERIFY2(ComponentText::ReadFile(&form, Fixture(u"sample.txt"_s), &log), qPrintable(log.FirstError()));
        QVERIFY(log.Warnings.isEmpty());

        QCOMPARE(form.Name(), u"frmReport"_s);
        QCOMPARE(form.Caption(), u"報表測試 (Report)"_s);
        QCOMPARE(form.Color(), clBtnFace);
        QCOMPARE(form.Font()->Charset(), TFont::CHINESEBIG5_CHARSET);
        QCOMPARE(form.Font()->Height(), -12);
        QCOMPARE(form.Font()->Name(), u"新細明體"_s);
        QCOMPARE(form.Font()->Style(), TFont::TFontStyles(TFont::fsBold | TFont::fsItalic));
        QCOMPARE(form.Position(), TTestForm::poScreenCenter);
        QCOMPARE(form.OldCreateOrder(), false);
        // Reading binds the handler without calling it: after this first explicit call the counter
        // stands at 1.
        QVERIFY(form.OnCreate().Call<TNotifyEvent>(&form));
        QCOMPARE(form.m_createCalls, 1);

        // The root owns every component of the text, in text order.
        QCOMPARE(form.ComponentCount(), 6);
        const QStringList names{u"lblTitle"_s,  u"Memo1"_s,     u"imgLogo"_s,
                                u"grdOrders"_s, u"qryOrders"_s, u"fraFooter"_s};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(form.Components(i)->Name(), names.at(i));

        auto *title = Find<TTestLabel>(&form, u"lbltitle");
        QVERIFY(title);
        QCOMPARE(title->parentWidget(), &form);
        QVERIFY(!title->isHidden());
        // The pieces joined by '+' in the text arrive as a single string, without a gap or line
        // break at the seams.
        QCOMPARE(title->Caption(), u"This caption is longer than sixty-four characters, so Delphi splits it "
                                   u"into 64-character pieces joined by a plus sign."_s);
        // A doubled quote in the text stands for one quote, and the codes 13 and 10 become a real
        // line break inside the value.
        QCOMPARE(title->Hint(), u"It's quoted\r\nsecond line"_s);

        auto *memo = Find<TTestMemo>(&form, u"Memo1");
        QCOMPARE(memo->Lines(), QStringList({u"select * from orders"_s, u"where region = 'TPE'"_s}));
        QCOMPARE(memo->Anchors(), TTestMemo::TAnchors(TTestMemo::akLeft | TTestMemo::akTop | TTestMemo::akRight));
        QCOMPARE(memo->TabOrder(), 0);

        auto *image = Find<TTestImage>(&form, u"imgLogo");
        // The hex block spreads over three lines of 32, 32 and 6 bytes, 70 together. Line breaks
        // inside the braces carry no data.
        QCOMPARE(image->Picture()->Data().size(), 70);
        QVERIFY(image->Picture()->Data().startsWith("\x07TBitmap"));
        // The length is given because the sequence starts with a zero byte. Without it QByteArray
        // would stop there and compare with an empty array.
        QVERIFY(image->Picture()->Data().endsWith(QByteArray("\x00\xFF\x00", 3)));

        auto *grid = Find<TTestGrid>(&form, u"grdOrders");
        QCOMPARE(grid->DesignSize(), QList<int>({600, 200}));
        QCOMPARE(grid->Columns()->Count(), 2);
        auto *amount = qobject_cast<TTestColumn *>(grid->Columns()->Item(1));
        QCOMPARE(amount->FieldName(), u"AMOUNT"_s);
        QCOMPARE(amount->Title()->Caption(), u"金額"_s);
        QCOMPARE(amount->Expanded(), false);
        // The first column's width shows that values go to the item whose block they stand in, and
        // do not spill over to the next.
        QCOMPARE(qobject_cast<TTestColumn *>(grid->Columns()->Item(0))->Width(), 64);

        // Non-visual: owned by the root, no visual parent.
        auto *query = Find<TTestQuery>(&form, u"qryOrders");
        QCOMPARE(query->Left(), 560);
        QVERIFY(!query->parent());
        // An empty collection in the text leaves an empty collection, with no default item added.
        QCOMPARE(query->ParamData()->Count(), 0);

        // An inline frame: its nested blocks address the frame's own components.
        auto *footer = Find<TTestFrame>(&form, u"fraFooter");
        QCOMPARE(footer->Top(), 420);
        QCOMPARE(footer->ComponentCount(), 1);
        QCOMPARE(Find<TTestLabel>(footer, u"lblPage")->Caption(), u"Page 1"_s);
        // The frame's label must not show up in the form's scope, or two frames of the same class
        // would clash over the name.
        QVERIFY(!form.FindComponent(u"lblPage"));

        // Loaded once per component read, after everything was applied; the root last.
        QCOMPARE(g_loadedOrder, QStringList({u"lblTitle"_s, u"Memo1"_s, u"imgLogo"_s, u"grdOrders"_s, u"qryOrders"_s,
                                             u"fraFooter"_s, u"lblPage"_s, u"frmReport"_s}));
        // Both the root and a child have left the loading state by the time the read returns.
        QVERIFY(!form.IsLoading() && !title->IsLoading());
    }

    void roundTripGivesTheSameBytes()
    {
        TTestForm form(nullptr);
        QVERIFY(ComponentText::ReadFile(&form, Fixture(u"sample.txt"_s)));
        const QByteArray written = ComponentText::Write(&form);

        TTestForm copy(nullptr);
        TComponentTextLog log;
        QVERIFY2(ComponentText::Read(&copy, written, &log), qPrintable(log.FirstError()));
        // Compares a second generation with the first and not with the fixture: the fixture names
        // foreign classes and spells out defaults, so its bytes differ from what is written here.
        QCOMPARE(ComponentText::Write(&copy), written);

        // The tree and the text are the same thing.
        const std::optional<TComponentTextObject> tree = ComponentText::Parse(written);
        QVERIFY(tree);
        // Parsing into a tree and formatting it must not lose or reorder anything, even without
        // live objects in between.
        QCOMPARE(ComponentText::Format(*tree), written);

        // Only what differs from a fresh instance is written.
        QVERIFY(written.startsWith(Crlf("object frmReport: TTestForm\n  Left = 192\n")));
        // The line break and the exact indentation are part of the search. Columns do write
        // Visible, eight blanks deep, and a search for the bare word would find those lines.
        QVERIFY(!written.contains("\n  Visible") && !written.contains("\n    Visible")); // controls
        QVERIFY(!written.contains("Font.Color"));                                        // clWindowText is the default
        QVERIFY(!written.contains("OnCreate = nil"));
        QVERIFY(written.contains(Crlf("  OnCreate = FormCreate\n")));
        QVERIFY(written.contains(Crlf("  Color = clBtnFace\n  Font.Charset = CHINESEBIG5_CHARSET\n")));
        QVERIFY(written.contains(Crlf("  Font.Style = [fsBold, fsItalic]\n")));
        // Big5 bytes are joined to the literal by hand, since the caption is written in that
        // encoding and not as UTF-8.
        QVERIFY(written.contains(QByteArray("  Caption = '" + Big5::encode(u"報表測試") + " (Report)'\r\n")));
        // A string over 64 characters starts on a line of its own and is cut by count, even in the
        // middle of a word: the first piece ends in "spl".
        QVERIFY(written.contains(Crlf("    Caption = \n"
                                      "      'This caption is longer than sixty-four characters, so Delphi spl' +\n"
                                      "      'its it into 64-character pieces joined by a plus sign.'\n")));
        QVERIFY(written.contains(Crlf("    Hint = 'It''s quoted'#13#10'second line'\n")));
        QVERIFY(written.contains(Crlf("    Lines.Strings = (\n      'select * from orders'\n"
                                      "      'where region = ''TPE''')\n")));
        // Sixty-four hex digits make 32 bytes a line. The closing brace follows the last byte
        // directly, with no line break before it.
        QVERIFY(written.contains(Crlf("    Picture.Data = {\n"
                                      "      07544269746D61703A000000424D3A0000000000000036000000280000000100\n"
                                      "      0000010000000100180000000000040000000000000000000000000000000000\n"
                                      "      00000000FF00}\n")));
        QVERIFY(written.contains(Crlf("    DesignSize = (\n      600\n      200)\n")));
        // Title.Caption is absent for the first column because it still has its default. The
        // second column does write one.
        QVERIFY(written.contains(Crlf("    Columns = <\n      item\n        Expanded = False\n"
                                      "        FieldName = 'ORDERID'\n        Width = 64\n"
                                      "        Visible = True\n      end\n")));
        QVERIFY(written.contains(QByteArray(Crlf("        Title.Caption = '") + Big5::encode(u"金額") + "'\r\n")));
        QVERIFY(written.contains(Crlf("        Visible = True\n      end>\n")));
        // ParamData is missing because an empty collection equals that of a fresh query.
        QVERIFY(written.contains(Crlf("  object qryOrders: TTestQuery\n    Left = 560\n    Top = 8\n  end\n")));
        // Though the sample changed the caption of lblPage, the frame's block holds just its own
        // properties. The label belongs to the frame and not to the form being written.
        QVERIFY(written.endsWith(Crlf("  object fraFooter: TTestFrame\n    Top = 420\n    Width = 632\n"
                                      "    Height = 33\n    TabOrder = 2\n  end\nend\n")));
    }

    // The text nests by what is shown on what, while ownership stays flat. The label is owned by
    // the form, yet its block stands inside that of the panel, and reading has to recover both
    // relations.
    void nestsChildrenUnderTheirVisualParent()
    {
        TTestForm form(nullptr);
        auto *panel = new TTestControl(&form);
        panel->SetName(u"pnlTop"_s);
        panel->setParent(&form);
        auto *label = new TTestLabel(&form); // owned by the form, shown on the panel
        label->SetName(u"lblInPanel"_s);
        label->setParent(panel);
        auto *query = new TTestQuery(&form);
        query->SetName(u"qryAfter"_s);
        const QByteArray expected = Crlf("object TTestForm\n"
                                         "  object pnlTop: TTestControl\n"
                                         "    object lblInPanel: TTestLabel\n"
                                         "    end\n"
                                         "  end\n"
                                         "  object qryAfter: TTestQuery\n"
                                         "  end\n"
                                         "end\n");
        // The form has no name, so its header is the keyword and the class alone.
        QCOMPARE(ComponentText::Write(&form), expected);

        TTestForm copy(nullptr);
        QVERIFY(ComponentText::Read(&copy, expected));
        auto *readLabel = Find<TTestLabel>(&copy, u"lblInPanel");
        QCOMPARE(readLabel->Owner(), &copy);
        // Compared with the panel of the copy, which proves that the parent comes from the nesting
        // in the text.
        QCOMPARE(readLabel->parentWidget(), Find<QWidget>(&copy, u"pnlTop"));

        // A widget kept on an inner container of its enclosing component stays there.
        auto *inner = new QWidget(panel);
        // The container is a plain QWidget and has no block of its own. For the writer the label
        // still belongs to pnlTop, so the text does not change.
        label->setParent(inner);
        QCOMPARE(ComponentText::Write(&form), expected);
        // The blocks say "object", but components of these names exist already and are reused. The
        // label keeps its parent because that container lies inside pnlTop, where the block wants
        // it.
        QVERIFY(ComponentText::Read(&form, expected));
        QCOMPARE(label->parentWidget(), inner);
    }

    // A widget cannot be placed inside itself or one of its descendants. The texts ask for this in
    // both forms, and the expected line is the one with the inner block, counted from 1.
    void refusesAControlOnItsOwnDescendant_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("line");
        // pnlOuter holds pnlInner in the form; the text puts pnlOuter inside pnlInner.
        QTest::addRow("on its child") << Crlf("inherited f: TTestForm\n"
                                              "  inherited pnlInner: TTestControl\n"
                                              "    inherited pnlOuter: TTestControl\n"
                                              "    end\n"
                                              "  end\n"
                                              "end\n")
                                      << 3;
        QTest::addRow("on itself") << Crlf("inherited f: TTestForm\n"
                                           "  inherited pnlOuter: TTestControl\n"
                                           "    Left = 4\n"
                                           "    inherited pnlOuter: TTestControl\n"
                                           "    end\n"
                                           "  end\n"
                                           "end\n")
                                   << 4;
    }

    // The form is built by hand, with pnlOuter holding pnlInner, so that the "inherited" blocks
    // find existing controls. A reader that called setParent() without looking would close a ring
    // in the widget tree.
    void refusesAControlOnItsOwnDescendant()
    {
        QFETCH(QByteArray, format);
        QFETCH(int, line);
        TTestForm form(nullptr);
        auto *outer = new TTestControl(&form);
        outer->SetName(u"pnlOuter"_s);
        outer->setParent(&form);
        auto *inner = new TTestControl(&form);
        inner->SetName(u"pnlInner"_s);
        inner->setParent(outer);
        TComponentTextLog log;
        QVERIFY(!ComponentText::Read(&form, format, &log));
        // Exactly one error: reading stops at the first one and does not report follow-ups.
        QCOMPARE(log.Errors.size(), 1);
        QCOMPARE(log.Errors.first().Line, line);
        QVERIFY2(log.Errors.first().Message.contains(u"pnlOuter"_s), qPrintable(log.FirstError()));
        // The controls stay where they were, and the form is not left loading.
        QCOMPARE(outer->parentWidget(), &form);
        // Checks the inner panel too, because undoing half of a move could leave it on the wrong
        // parent.
        QCOMPARE(inner->parentWidget(), outer);
        QVERIFY(!form.IsLoading());
    }

    // Applies a short text over a form that is already filled. Blocks are matched by name, so no
    // component is created, and whatever the text does not mention keeps its value.
    void readsIntoExistingInstances()
    {
        TTestForm form(nullptr);
        QVERIFY(ComponentText::ReadFile(&form, Fixture(u"sample.txt"_s)));
        TTestLabel *title = Find<TTestLabel>(&form, u"lblTitle");
        TTestMemo *memo = Find<TTestMemo>(&form, u"Memo1");
        // Forgets the calls from the first read, so that the list checked at the end belongs to
        // the second one alone.
        g_loadedOrder.clear();

        // Names Memo1 before lblTitle, the reverse of the order in which they were created.
        // Matching by position would therefore change the wrong component.
        const QByteArray format = Crlf("inherited frmReport: TTestForm\n"
                                       "  inherited Memo1: TTestMemo\n"
                                       "    Left = 99\n"
                                       "  end\n"
                                       "  inherited lblTitle: TTestLabel\n"
                                       "    Caption = 'Changed'\n"
                                       "  end\n"
                                       "end\n");
        TComponentTextLog log;
        QVERIFY2(ComponentText::Read(&form, format, &log), qPrintable(log.FirstError()));
        QCOMPARE(form.ComponentCount(), 6);
        // Comparing pointers shows that these are the same instances and not new ones with equal
        // values. Code holding on to a component can thus survive a second read.
        QCOMPARE(Find<TTestLabel>(&form, u"lblTitle"), title);
        QCOMPARE(Find<TTestMemo>(&form, u"Memo1"), memo);
        QCOMPARE(title->Caption(), u"Changed"_s);
        QCOMPARE(title->Left(), 8);
        QCOMPARE(memo->Left(), 99);
        QCOMPARE(memo->Lines().size(), 2);
        QCOMPARE(form.Caption(), u"報表測試 (Report)"_s);
        // Loaded() is called for the components named in the text and for the root, in text order
        // with the root last. The other four get no call.
        QCOMPARE(g_loadedOrder, QStringList({u"Memo1"_s, u"lblTitle"_s, u"frmReport"_s}));
    }

    // With an ancestor given, the writer compares against that form and not against a fresh
    // instance. The two forms are read from the same file so that they start out equal.
    void writesRelativeToAnAncestor()
    {
        TTestForm live(nullptr);
        TTestForm fresh(nullptr);
        QVERIFY(ComponentText::ReadFile(&live, Fixture(u"sample.txt"_s)));
        QVERIFY(ComponentText::ReadFile(&fresh, Fixture(u"sample.txt"_s)));
        TComponentTextWriteOptions options;
        // The options hold a pointer to the ancestor, so that form has to stay alive until the
        // last Write() that uses them.
        options.Ancestor = &fresh;

        QByteArray unchanged = ComponentText::Write(&live, options);
        // Components without any change still get an empty block, so the text keeps the full
        // outline of the tree.
        QCOMPARE(unchanged, Crlf("inherited frmReport: TTestForm\n"
                                 "  inherited lblTitle: TTestLabel\n  end\n"
                                 "  inherited Memo1: TTestMemo\n  end\n"
                                 "  inherited imgLogo: TTestImage\n  end\n"
                                 "  inherited grdOrders: TTestGrid\n  end\n"
                                 "  inherited qryOrders: TTestQuery\n  end\n"
                                 "  inherited fraFooter: TTestFrame\n  end\n"
                                 "end\n"));

        Find<TTestLabel>(&live, u"lblTitle")->SetCaption(u"New"_s);
        // The ancestor's font is bold and italic, so the empty set is a change here and must be
        // written as []. Against a fresh font it would count as the default and be left out.
        live.Font()->SetStyle({});
        // One width differs, and the text then carries the Columns collection as a list of items.
        qobject_cast<TTestColumn *>(Find<TTestGrid>(&live, u"grdOrders")->Columns()->Item(0))->SetWidth(80);
        auto *added = new TTestLabel(&live);
        added->SetName(u"addtion_Label1"_s);
        // The new label is owned by the form but shown on the grid. Its block therefore goes
        // inside the grid's "inherited" block, and starts with "object" because the ancestor has
        // no component of that name.
        added->setParent(Find<QWidget>(&live, u"grdOrders"));
        added->SetCaption(u"Added"_s);
        const QByteArray changed = ComponentText::Write(&live, options);
        QVERIFY(changed.contains(
            Crlf("  Font.Style = []\n  inherited lblTitle: TTestLabel\n    Caption = 'New'\n  end\n")));
        QVERIFY(changed.contains(Crlf("  inherited grdOrders: TTestGrid\n    Columns = <\n")));
        QVERIFY(changed.contains(Crlf("        Width = 80\n")));
        QVERIFY(
            changed.contains(Crlf("    object addtion_Label1: TTestLabel\n      Caption = 'Added'\n    end\n  end\n")));
    }

    // The font name is changed first, so it differs from the default throughout. What decides
    // whether it appears in the text is ParentFont alone, by way of IsPropertyStored().
    void storedPropertyHook()
    {
        TTestLabel label(nullptr);
        label.SetName(u"lblFollows"_s);
        label.Font()->SetName(u"標楷體"_s);
        label.SetParentFont(true); // the font follows the parent: not stored
        QCOMPARE(ComponentText::Write(&label), Crlf("object lblFollows: TTestLabel\n  ParentFont = True\nend\n"));
        label.SetParentFont(false);
        QVERIFY(
            ComponentText::Write(&label).contains(QByteArray("  Font.Name = '" + Big5::encode(u"標楷體") + "'\r\n")));
    }

    // The same caption may be given as Big5 bytes or as character codes, and both must give the
    // same string. Writing afterwards does not depend on which of them was read.
    void big5AndCodesReadAlike()
    {
        TTestForm form(nullptr);
        TComponentTextLog log;
        QVERIFY2(ComponentText::ReadFile(&form, Fixture(u"big5.txt"_s), &log), qPrintable(log.FirstError()));
        QCOMPARE(form.Caption(), u"報表測試"_s);
        QCOMPARE(form.Hint(), form.Caption());
        QCOMPARE(Find<TTestLabel>(&form, u"lblTitle")->Caption(), u"收入日報表 'A'😀"_s);

        // Back out: Big5 where code page 950 has the character, UTF-16 codes otherwise.
        const QByteArray written = ComponentText::Write(&form);
        // The emoji takes two UTF-16 units, and each is written as its own code after the closing
        // quote. The Chinese text before it and the doubled quotes stay inside the literal.
        QVERIFY(
            written.contains(QByteArray("    Caption = '" + Big5::encode(u"收入日報表 ''A''") + "'#55357#56832\r\n")));
        QVERIFY(written.contains(QByteArray("  Hint = '" + Big5::encode(u"報表測試") + "'\r\n")));

        TComponentTextWriteOptions utf8;
        utf8.Encoding = TComponentTextEncoding::Utf8;
        const QByteArray asUtf8 = ComponentText::Write(&form, utf8);
        QVERIFY(asUtf8.contains(QByteArray("  Hint = '" + u"報表測試"_s.toUtf8() + "'\r\n")));
        TTestForm copy(nullptr);
        // The encoding has to be given for reading as well, as it is not the one used by default.
        QVERIFY(ComponentText::Read(&copy, asUtf8, nullptr, {TComponentTextEncoding::Utf8, nullptr}));
        // Written again without options, the copy gives the same Big5 text as before, so the
        // detour through UTF-8 lost nothing.
        QCOMPARE(ComponentText::Write(&copy), written);
    }

    // Rows hold a caption and the exact notation expected for it. Printable text goes between
    // quotes, control characters become '#' and a decimal code, and the two follow each other
    // without any sign between them.
    void stringNotation_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QByteArray>("expected");
        QTest::addRow("plain") << u"abc"_s << QByteArray("'abc'");
        QTest::addRow("quote doubled") << u"it's"_s << QByteArray("'it''s'");
        QTest::addRow("control characters") << u"\ta\r\n"_s << QByteArray("#9'a'#13#10");
        QTest::addRow("only codes") << u"\u0001"_s << QByteArray("#1");
        // U+1F600 is split into the surrogates D83D and DE00, which are 55357 and 56832 in
        // decimal.
        QTest::addRow("outside code page 950") << u"x\U0001F600"_s << QByteArray("'x'#55357#56832");
        // The boundary case: 64 characters still fit on the line of the property. One more, as in
        // the next row, moves the value to new lines and splits it 64 + 1.
        QTest::addRow("exactly 64 characters") << QString(64, u'a') << QByteArray("'" + QByteArray(64, 'a') + "'");
        QTest::addRow("65 characters") << QString(65, u'b')
                                       << QByteArray(Crlf("\n    '") + QByteArray(64, 'b') + Crlf("' +\n    'b'"));
        // Here 63 letters and a pair of two units would reach 65. Cutting at 64 would separate the
        // surrogates, so the first piece ends after 63 and the pair opens the next.
        QTest::addRow("pair kept whole at a split")
            << QString(63, u'c') + u"\U0001F600"_s + u"d"_s
            << QByteArray(Crlf("\n    '") + QByteArray(63, 'c') + Crlf("' +\n    #55357#56832'd'"));
    }

    void stringNotation()
    {
        QFETCH(QString, caption);
        QFETCH(QByteArray, expected);
        TTestLabel label(nullptr);
        label.SetCaption(caption);
        const QByteArray written = ComponentText::Write(&label);
        // The label has no name and no other changed property, so the entire text can be compared
        // and any stray line would be noticed.
        QCOMPARE(written, QByteArray(Crlf("object TTestLabel\n  Caption = ") + expected + Crlf("\nend\n")));
        TTestLabel copy(nullptr);
        QVERIFY(ComponentText::Read(&copy, written));
        QCOMPARE(copy.Caption(), caption);
    }

    void valueNotation_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addRow("hex integer") << QByteArray("Left = $1F") << QVariant(31);
        QTest::addRow("negative") << QByteArray("Left = -7") << QVariant(-7);
        // The pattern has its top bit set and exceeds the positive range of a 32-bit int. It must
        // be taken as the negative number with the same bits.
        QTest::addRow("colour by hex pattern") << QByteArray("Color = $FF00000F") << QVariant(int(clBtnFace));
        QTest::addRow("colour as decimal") << QByteArray("Color = 16744448") << QVariant(16744448);
        // Both the property and the enumeration value are matched without regard to case. The
        // result is 2, the position of poScreenCenter in TPosition.
        QTest::addRow("case-insensitive names") << QByteArray("position = POSCREENCENTER") << QVariant(2);
        QTest::addRow("enumeration by number") << QByteArray("Position = 1") << QVariant(1);
        QTest::addRow("empty set") << QByteArray("Font.Style = []") << QVariant(0);
        // Code 66 is 'B'. Literals and codes that touch belong together, while '+' joins across a
        // line break: 'a', 'b', 'B' and 'c' give "abBc".
        QTest::addRow("continued string") << QByteArray("Caption = 'a' +\r\n    'b'#66 + 'c'") << QVariant(u"abBc"_s);
        // A code may be hexadecimal too: $41 is 65, or 'A'.
        QTest::addRow("hex character code") << QByteArray("Caption = #$41#66") << QVariant(u"AB"_s);
    }

    void valueNotation()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        TTestForm form(nullptr);
        TComponentTextLog log;
        QVERIFY2(ComponentText::Read(&form, QByteArray("object f: TTestForm\r\n  " + property + "\r\nend\r\n"), &log),
                 qPrintable(log.FirstError()));
        // Takes the path from the text up to the first blank, so "Font.Style = []" is checked
        // through Font.Style.
        const QString path = QString::fromLatin1(property.left(property.indexOf(' ')));
        QCOMPARE(TypInfo::GetPropValue(&form, path), value);
    }

    void realsAndNumberLists()
    {
        TTestGrid grid(nullptr);
        // One value needs all its digits to survive the round trip, one is large enough for an
        // exponent, one is negative, and one is whole and must still be written as 3.0 to be
        // recognised as a real.
        grid.SetValues({37.041666666666664, 1e20, -0.5, 3});
        const QByteArray written = ComponentText::Write(&grid);
        QCOMPARE(written, Crlf("object TTestGrid\n  Values = (\n    37.041666666666664\n    1.0E+20\n"
                               "    -0.5\n    3.0)\nend\n"));
        TTestGrid copy(nullptr);
        QVERIFY(ComponentText::Read(&copy, written));
        QCOMPARE(copy.Values(), grid.Values());
        // The system's own writer pads reals with zeros.
        QVERIFY(ComponentText::Read(&copy,
                                    Crlf("object TTestGrid\n  Values = (\n    89.958333333333340000\n    2)\nend\n")));
        // The padding zeros do not alter the number, and an element without a decimal point is
        // accepted in a list of reals.
        QCOMPARE(copy.Values(), QList<double>({89.95833333333334, 2}));
    }

    // Positions count from 1 in both directions. For the missing 'end' the error lies where the
    // text stops, not at the block that was left open.
    void malformedFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        QTest::addRow("unterminated string") << u"unterminated-string.txt"_s << 2 << 13 << u"Unterminated string"_s;
        QTest::addRow("missing end") << u"missing-end.txt"_s << 6 << 1 << u"'end' expected"_s;
        QTest::addRow("bad number") << u"bad-number.txt"_s << 2 << 10 << u"Invalid number"_s;
    }

    void malformedFixtures()
    {
        QFETCH(QString, file);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, message);
        TComponentTextError error;
        QVERIFY(!ComponentText::Parse(FixtureBytes(file), &error));
        QCOMPARE(error.Message, message);
        QCOMPARE(error.Line, line);
        QCOMPARE(error.Column, column);

        // A text that does not parse changes nothing.
        TTestForm form(nullptr);
        // A marker value. The whole text is parsed before the first property is applied, so a
        // syntax error anywhere must leave the 42 untouched.
        form.SetLeft(42);
        TComponentTextLog log;
        QVERIFY(!ComponentText::ReadFile(&form, Fixture(file), &log));
        QCOMPARE(log.Errors.size(), 1);
        QCOMPARE(log.Errors.first().Line, line);
        QCOMPARE(form.Left(), 42);
        QCOMPARE(form.ComponentCount(), 0);
        QVERIFY(form.Name().isEmpty());
    }

    // Unlike a syntax error, an unknown class is noticed while the text is being applied, when
    // earlier entries have already taken effect. The read stops there without undoing them.
    void unknownClassStopsReadingAndLeavesTheFormUsable()
    {
        TTestForm form(nullptr);
        TComponentTextLog log;
        QVERIFY(!ComponentText::ReadFile(&form, Fixture(u"unknown-class.txt"_s), &log));
        QCOMPARE(log.Errors.size(), 1);
        QCOMPARE(log.Errors.first().Message, u"Class TNoSuchShape not found"_s);
        QCOMPARE(log.Errors.first().Line, 6);
        QCOMPARE(log.Errors.first().Column, 3);
        QCOMPARE(log.FirstError(), u"Line 6, column 3: Class TNoSuchShape not found"_s);
        // What came before stays; nothing after is applied; every component finished loading.
        QCOMPARE(form.Left(), 5);
        QCOMPARE(form.ComponentCount(), 1);
        QCOMPARE(Find<TTestLabel>(&form, u"lblTitle")->Caption(), u"kept"_s);
        // Loaded() must run for what was created even though the read failed. Otherwise the label
        // and the form would remain in the loading state.
        QCOMPARE(g_loadedOrder, QStringList({u"lblTitle"_s, u"frmBad"_s}));
        QVERIFY(!form.IsLoading());
    }

    // The column is that of the value, not of the property name. In "Left = 'x'" the value follows
    // two blanks of indentation and the seven characters of "Left = ", so it starts at column 10.
    void applyErrors_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("column");
        QTest::addRow("string for an integer")
            << QByteArray("Left = 'x'") << u"Invalid value for property Left"_s << 10;
        QTest::addRow("unknown colour") << QByteArray("Color = clNoSuch") << u"Invalid value for property Color"_s
                                        << 11;
        QTest::addRow("unknown enumeration value")
            << QByteArray("Position = poNowhere") << u"Invalid value for property Position"_s << 14;
        QTest::addRow("unknown set member")
            << QByteArray("Font.Style = [fsBold, fsShadow]") << u"Invalid value for property Font.Style"_s << 16;
        QTest::addRow("number outside an enumeration")
            << QByteArray("Position = 99") << u"Invalid value for property Position"_s << 14;
        QTest::addRow("set for an enumeration")
            << QByteArray("Position = [poDefault]") << u"Invalid value for property Position"_s << 14;
        // This is 2 to the power of 32. Cut down to 32 bits it would become 0 and pass as a valid
        // number, so the range has to be checked before the conversion.
        QTest::addRow("out of range") << QByteArray("Left = 4294967296") << u"Invalid value for property Left"_s << 10;
        QTest::addRow("unknown handler") << QByteArray("OnCreate = FormVanished")
                                         << u"Unknown handler FormVanished for OnCreate"_s << 14;
        QTest::addRow("collection for a plain value")
            << QByteArray("Caption = <>") << u"Invalid value for property Caption"_s << 13;
        QTest::addRow("value for a sub-object") << QByteArray("Font = 1") << u"Invalid value for property Font"_s << 10;
    }

    void applyErrors()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, message);
        QFETCH(int, column);
        TTestForm form(nullptr);
        TComponentTextLog log;
        const QByteArray text = "object f: TTestForm\r\n  Top = 3\r\n  " + entry + "\r\n  Width = 9\r\nend\r\n";
        QVERIFY(!ComponentText::Read(&form, text, &log));
        QCOMPARE(log.Errors.size(), 1);
        QCOMPARE(log.Errors.first().Message, message);
        QCOMPARE(log.Errors.first().Line, 3);
        QCOMPARE(log.Errors.first().Column, column);
        QCOMPARE(form.Top(), 3);
        QCOMPARE(form.Width(), 0);
        QVERIFY(!form.IsLoading());
    }

    // A property the class does not have is skipped and reported, but the read succeeds. This also
    // holds for an unknown part of a known sub-object, as with Font.Quality, and Top after both is
    // still applied.
    void unknownPropertyIsAWarning()
    {
        TTestForm form(nullptr);
        TComponentTextLog log;
        QVERIFY(ComponentText::Read(&form,
                                    Crlf("object f: TTestForm\n  Left = 1\n  Ctl3D = False\n"
                                         "  Font.Quality = fqDraft\n  Top = 2\nend\n"),
                                    &log));
        QCOMPARE(form.Left(), 1);
        QCOMPARE(form.Top(), 2);
        QCOMPARE(log.Warnings.size(), 2);
        QCOMPARE(log.Warnings.at(0).Message, u"Unknown property Ctl3D of TTestForm"_s);
        QCOMPARE(log.Warnings.at(0).Line, 3);
        QCOMPARE(log.Warnings.at(1).Line, 4);
    }

    void eventHandlersByName()
    {
        TTestFormEx form(nullptr);
        // The handler for OnCreate is spelt in lower case on purpose: handler names are matched
        // without regard to case, and the registered spelling comes back on writing.
        const QByteArray text = Crlf("object frmEx: TTestFormEx\n"
                                     "  OnCreate = formcreate\n"
                                     "  object lblTitle: TTestLabel\n"
                                     "    OnClick = lblTitleClick\n"
                                     "    OnPrint = lblTitlePrint\n"
                                     "  end\n"
                                     "end\n");
        TComponentTextLog log;
        QVERIFY2(ComponentText::Read(&form, text, &log), qPrintable(log.FirstError()));
        // The derived layout finds its base's handler; handlers are bound to the root.
        QCOMPARE(form.OnCreate(), TMethod::Bind(static_cast<TTestForm *>(&form), &TTestForm::FormCreate));
        auto *title = Find<TTestLabel>(&form, u"lblTitle");
        QVERIFY(title->OnClick().Call<TNotifyEvent>(title));
        // The sender passed to Call() arrives in the form's method, so the event is bound to the
        // root and not to the label that carries the property.
        QCOMPARE(form.m_clicked, title);
        QString value = u"Total"_s; // results travel through reference parameters
        QVERIFY(title->OnPrint().Call<TTestLabel::TPrintEvent>(title, value));
        QCOMPARE(value, u"Total printed"_s);
        QCOMPARE(MethodTable::MethodName(form.OnCreate()), u"FormCreate"_s);
        // The class's own handlers come first and those of its base after them, each group in the
        // order of registration.
        QCOMPARE(MethodTable::MethodNames(&TTestFormEx::staticMetaObject),
                 QStringList({u"lblTitleClick"_s, u"lblTitlePrint"_s, u"FormCreate"_s, u"FormDestroy"_s}));
        // The lookup goes from derived class to base and not the other way. The form made here is
        // owned by form, which deletes it, and for that reason it also appears as an unnamed block
        // in the text written next.
        QVERIFY(MethodTable::FindMethod(new TTestForm(&form), u"lblTitleClick").IsEmpty());

        // Written back by name, as registered.
        const QByteArray written = ComponentText::Write(&form);
        QCOMPARE(written, Crlf("object frmEx: TTestFormEx\n  OnCreate = FormCreate\n"
                               "  object lblTitle: TTestLabel\n    OnClick = lblTitleClick\n"
                               "    OnPrint = lblTitlePrint\n  end\n"
                               "  object TTestForm\n  end\nend\n"));

        // A method the table cannot name is left out; nil clears.
        title->SetOnClick(TMethod::FromCallable<TNotifyEvent>(&form, this, [](QObject *) {}));
        // The lambda was never registered and has no name to write. Leaving the property out
        // avoids a handler name that a later read would reject.
        QVERIFY(!ComponentText::Write(&form).contains("OnClick"));
        QVERIFY(ComponentText::Read(&form, Crlf("object frmEx: TTestFormEx\n  OnCreate = nil\nend\n")));
        QVERIFY(form.OnCreate().IsEmpty());
    }

    void componentReferences()
    {
        TTestForm form(nullptr);
        TComponentTextLog log;
        // The grid names the query before the query's block.
        QVERIFY2(ComponentText::Read(&form,
                                     Crlf("object f: TTestForm\n"
                                          "  object grdOrders: TTestGrid\n    DataSet = qryOrders\n  end\n"
                                          "  object qryOrders: TTestQuery\n  end\n"
                                          "end\n"),
                                     &log),
                 qPrintable(log.FirstError()));
        auto *grid = Find<TTestGrid>(&form, u"grdOrders");
        // The name could not be resolved when the grid's block was read, since the query did not
        // exist yet. References therefore have to wait until the components of the text have been
        // created.
        QCOMPARE(grid->DataSet(), Find<TTestQuery>(&form, u"qryOrders"));
        QVERIFY(ComponentText::Write(&form).contains(Crlf("    DataSet = qryOrders\n")));

        QVERIFY(ComponentText::Read(&form,
                                    Crlf("object f: TTestForm\n  inherited grdOrders: TTestGrid\n"
                                         "    DataSet = qryGone\n  end\nend\n"),
                                    &log));
        QCOMPARE(log.Warnings.size(), 1);
        QCOMPARE(log.Warnings.first().Line, 3);
        // An unknown name is just a warning, and the earlier reference stays. Clearing it takes an
        // explicit nil, as the next text shows.
        QVERIFY(grid->DataSet());
        QVERIFY(ComponentText::Read(&form, Crlf("object f: TTestForm\n  inherited grdOrders: TTestGrid\n"
                                                "    DataSet = nil\n  end\nend\n")));
        QVERIFY(!grid->DataSet());

        log = {};
        QVERIFY(!ComponentText::Read(&form,
                                     Crlf("object f: TTestForm\n  inherited grdOrders: TTestGrid\n"
                                          "    DataSet = grdOrders\n  end\nend\n"),
                                     &log));
        // This name exists but belongs to a grid, not a query. A component of the wrong class is
        // an error, whereas a missing one is a warning.
        QCOMPARE(log.Errors.first().Line, 3);
    }

    // Creates a single component that belongs to no form yet. It has no owner whose components
    // could be searched, so names such as qryMain are looked up in the form given as
    // ReferenceRoot.
    void createsAComponentFromItsText()
    {
        TTestFormEx layout(nullptr);
        auto *query = new TTestQuery(&layout);
        query->SetName(u"qryMain"_s);
        TComponentTextReadOptions options;
        options.ReferenceRoot = &layout;
        TComponentTextLog log;
        std::unique_ptr<TComponent> created = ComponentText::CreateFromText(
            Crlf("object addtion_DBText1: TTestGrid\n  Left = 4\n  DataSet = qryMain\nend\n"), &log, options);
        QVERIFY2(created, qPrintable(log.FirstError()));
        // Without an owner, the returned unique_ptr is what keeps the component alive.
        QVERIFY(!created->Owner());
        auto *grid = qobject_cast<TTestGrid *>(created->Self());
        QCOMPARE(grid->Left(), 4);
        QCOMPARE(grid->DataSet(), query);
        QCOMPARE(created->Name(), u"addtion_DBText1"_s);

        log = {};
        QVERIFY(!ComponentText::CreateFromText("object x: TShape\r\nend\r\n", &log));
        QCOMPARE(log.FirstError(), u"Line 1, column 1: Class TShape not found"_s);
        // An invalid value gives no component at all. This differs from reading into an existing
        // form, where the entries before the error stay applied.
        QVERIFY(!ComponentText::CreateFromText("object x: TTestLabel\r\n  Left = 'a'\r\nend\r\n"));
        QVERIFY(!ComponentText::CreateFromText(""));
    }

    void resourceAndFiles()
    {
        TTestForm form(nullptr);
        ComponentText::InitFromResource(&form, u":/componenttext/resource-form.txt"_s);
        QCOMPARE(form.Caption(), u"收入日報表"_s);
        QCOMPARE(Find<TTestLabel>(&form, u"lblTitle")->Caption(), u"日期"_s);
        // A missing resource throws, while a missing file, further down, makes ReadFile() return
        // false and fill the log.
        QVERIFY_THROWS_EXCEPTION(EComponentError,
                                 ComponentText::InitFromResource(&form, u":/componenttext/missing.txt"_s));

        QTemporaryDir dir;
        const QString fileName = dir.filePath(u"Tfmt_x.dat"_s);
        QString message;
        QVERIFY(ComponentText::WriteFile(&form, fileName, &message));
        TTestForm copy(nullptr);
        QVERIFY(ComponentText::ReadFile(&copy, fileName));
        QCOMPARE(copy.Caption(), form.Caption());
        QFile raw(fileName);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Looks at the raw bytes, because reading the file back would also succeed if both
        // directions used the same wrong encoding.
        QVERIFY(raw.readAll().contains(Big5::encode(u"收入日報表")));

        // The folder does not exist and is not created for the caller. The reason for the failure
        // is returned in the message.
        QVERIFY(!ComponentText::WriteFile(&form, dir.filePath(u"no/such/folder/x.dat"_s), &message));
        QVERIFY(!message.isEmpty());
        TComponentTextLog log;
        QVERIFY(!ComponentText::ReadFile(&copy, dir.filePath(u"missing.dat"_s), &log));
        QCOMPARE(log.Errors.size(), 1);
    }

    // Feeds damaged text to the parser and reader in four ways: cut short, edited at random, pure
    // noise, and nested to extremes. What counts is that each call returns, and that a failed one
    // says why.
    void junkNeverCrashes()
    {
        const QByteArray sample = FixtureBytes(u"sample.txt"_s);
        const qsizetype lastEnd = sample.lastIndexOf("end");
        for (qsizetype i = 0; i < sample.size(); ++i) {
            TComponentTextError error;
            const bool parsed = ComponentText::Parse(sample.left(i), &error).has_value();
            // A prefix is complete once it includes the last "end", three characters from lastEnd.
            // Anything shorter must fail and name a line. Longer prefixes lack just what follows
            // that word, so they are not checked.
            if (i < lastEnd + 3)
                QVERIFY2(!parsed && error.Line > 0, qPrintable(QString::number(i)));
        }

        // The fixed seed gives the same sequence on each run, so a failure can be repeated.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 1500; ++round) {
            QByteArray text = sample;
            // One to four edits keep most of the sample intact, which lets the damage get past the
            // first lines and into the applying of values.
            const int edits = 1 + random.bounded(4);
            for (int e = 0; e < edits; ++e) {
                const qsizetype at = random.bounded(int(text.size()));
                switch (random.bounded(3)) {
                case 0:
                    text[at] = char(random.bounded(256));
                    break;
                case 1:
                    text.remove(at, 1 + random.bounded(8));
                    break;
                default:
                    // Inserts one of the 16 characters that carry meaning in the format. The index
                    // runs from 0 to 15 and so does not reach the terminating zero.
                    text.insert(at, "'#[(<{}>)]=+-$:."[random.bounded(16)]);
                    break;
                }
            }
            TTestForm form(nullptr);
            TComponentTextLog log;
            // Damaged text may still be valid, so success is accepted. A failure without an entry
            // in the log is not.
            if (!ComponentText::Read(&form, text, &log))
                QVERIFY(!log.Errors.isEmpty());
        }
        for (int round = 0; round < 300; ++round) {
            // The bytes are uninitialised until the loop below fills them. The length may be 0,
            // which leaves the property without a value.
            QByteArray noise(random.bounded(200), Qt::Uninitialized);
            for (char &c : noise)
                c = char(random.bounded(256));
            ComponentText::Parse(QByteArray("object a: TTestForm\r\n  Caption = " + noise));
        }
        TComponentTextError error;
        // A parser that descends once per bracket without a limit could exhaust the stack here,
        // and that would end the test program instead of failing one check.
        QVERIFY(!ComponentText::Parse(QByteArray("object a: T\r\n  X = " + QByteArray(100000, '(')), &error));
        // Each of the 50000 blanks is replaced by a header, which gives as many blocks opened
        // inside each other and none closed. The message shows that a depth limit ends the parse,
        // and not the missing 'end'.
        QVERIFY(!ComponentText::Parse(QByteArray(50000, ' ').replace(' ', "object a: T\n"), &error));
        QCOMPARE(error.Message, u"Components nested too deeply"_s);
    }
};

QTEST_MAIN(tst_ComponentText)
#include "tst_componenttext.moc"
