/*
 * Exercises property access by name at run time, together with the bound-method value and the font
 * class that travel through it. A widget fixture publishes a string, an enumeration, two
 * sub-objects, a float and an event. Tests write through text names and read back through the
 * plain accessors, or the reverse, so a lookup error cannot hide behind a matching one. Refused
 * writes are followed by reads showing that the old value stayed.
 */
#include "platform/core/Component.h"
#include "platform/core/Font.h"
#include "platform/core/Method.h"
#include "platform/core/TypInfo.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class TTestFrame : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    using TPersistent::TPersistent;
    int Color() const { return m_color; }
    void SetColor(int c) { m_color = c; }
    int Width() const { return m_width; }
    void SetWidth(int w) { m_width = w; }

private:
    int m_color = 0;
    // Starts at 1 because an invalid QVariant also gives 0 from toInt(); reading 1 through
    // "Frame.Width" proves the value was really found.
    int m_width = 1;
};

// QLineEdit comes first because moc expects the QObject-derived base in that position. Frame and
// Font have no WRITE, so their contents change through the returned pointer while the pointer
// itself stays put.
class TTestEdit : public QLineEdit, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TTestFrame *Frame READ Frame)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)

    explicit TTestEdit(TComponent *owner)
        : QLineEdit(nullptr), TComponent(this, owner), m_frame(new TTestFrame(this)), m_font(new TFont(this))
    {}
    QString Text() const { return m_text; }
    void SetText(const QString &t) { m_text = t; }
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a) { m_alignment = a; }
    TTestFrame *Frame() const { return m_frame; }
    TFont *Font() const { return m_font; }
    double Ratio() const { return m_ratio; }
    void SetRatio(double r) { m_ratio = r; }
    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod &m) { m_onChange = m; }

    // Stores its argument so a test can tell which instance's handler ran and what sender it got.
    void Changed(QObject *sender) { m_lastSender = sender; }
    // Shares the signature of Changed, so a comparison of the two bindings can differ by method
    // alone.
    void Other(QObject *) {}
    QObject *m_lastSender = nullptr;

private:
    QString m_text;
    TAlignment m_alignment = taLeftJustify;
    TTestFrame *m_frame;
    TFont *m_font;
    double m_ratio = 0;
    TMethod m_onChange;
};

} // namespace

class tst_TypInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyOwnPropertiesArePublished()
    {
        TTestEdit edit(nullptr);
        edit.setText(u"qt text"_s);
        edit.SetText(u"own text"_s);
        // "text" of QLineEdit is not published: the lookup finds our Text.
        QCOMPARE(TypInfo::GetPropValue(&edit, u"text").toString(), u"own text"_s);
        QVERIFY(!TypInfo::GetPropInfo(&edit, u"maxLength"));
        QVERIFY(!TypInfo::GetPropInfo(&edit, u"objectName"));
        QStringList names;
        for (const QMetaProperty &p : TypInfo::GetPropList(&edit))
            names.append(QString::fromLatin1(p.name()));
        // The comparison is order-sensitive: the list must follow the Q_PROPERTY declarations, so
        // reordering those breaks it.
        QCOMPARE(names, (QStringList{u"Text"_s, u"Alignment"_s, u"Frame"_s, u"Font"_s, u"Ratio"_s, u"OnChange"_s}));
    }

    // The spellings "TEXT", "alignment" and "onchange" differ in case from the declarations on
    // purpose, to cover case-insensitive lookup.
    void kinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("string") << u"TEXT"_s << int(TypInfo::TPropKind::String);
        QTest::newRow("enum") << u"alignment"_s << int(TypInfo::TPropKind::Ordinal);
        QTest::newRow("sub-object") << u"Frame"_s << int(TypInfo::TPropKind::Object);
        QTest::newRow("float") << u"Ratio"_s << int(TypInfo::TPropKind::Float);
        QTest::newRow("event") << u"onchange"_s << int(TypInfo::TPropKind::Event);
    }
    void kinds()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        TTestEdit edit(nullptr);
        const auto p = TypInfo::GetPropInfo(&edit, name);
        // Must precede the dereference below; QVERIFY leaves the test function when the lookup
        // found nothing.
        QVERIFY(p);
        QCOMPARE(int(TypInfo::PropKind(*p)), kind);
    }

    void enumsAndSetsByName()
    {
        TTestEdit edit(nullptr);
        QVERIFY(TypInfo::SetPropValue(&edit, u"Alignment", u"taRightJustify"_s));
        QCOMPARE(edit.Alignment(), TTestEdit::taRightJustify);
        // Numbers are accepted as well as names: the enumerators count from 0, so 2 is taCenter.
        QVERIFY(TypInfo::SetPropValue(&edit, u"Alignment", 2));
        QCOMPARE(edit.Alignment(), TTestEdit::taCenter);
        QCOMPARE(TypInfo::GetPropValue(&edit, u"Alignment").toInt(), 2);
        QVERIFY(!TypInfo::SetPropValue(&edit, u"Alignment", u"taNowhere"_s));
        QCOMPARE(edit.Alignment(), TTestEdit::taCenter);
        // A number that is no value of the enumeration (or no set of its members) is refused.
        for (const QVariant &outside : {QVariant(3), QVariant(-1), QVariant(u"7"_s), QVariant(0x7fffffff)})
            QVERIFY2(!TypInfo::SetPropValue(&edit, u"Alignment", outside), qPrintable(outside.toString()));
        QCOMPARE(edit.Alignment(), TTestEdit::taCenter);
        // Zero is valid for a set, meaning no members, while 0x100 is refused because it is not
        // made up of the set's members.
        QVERIFY(TypInfo::SetPropValue(&edit, u"Font.Style", 0));
        QVERIFY(!TypInfo::SetPropValue(&edit, u"Font.Style", 0x100));

        QVERIFY(TypInfo::SetPropValue(&edit, u"Font.Style", u"[fsBold, fsUnderline]"_s));
        QCOMPARE(edit.Font()->Style(), TFont::TFontStyles(TFont::fsBold | TFont::fsUnderline));
        const auto style = TypInfo::GetPropInfo(edit.Font(), u"Style");
        // Formatting needs just the property's metadata and the number, and gives back the same
        // bracketed text that was parsed above.
        QCOMPARE(TypInfo::EnumValueToText(*style, int(edit.Font()->Style())), u"[fsBold, fsUnderline]"_s);
    }

    void dottedPaths()
    {
        TTestEdit edit(nullptr);
        QVERIFY(TypInfo::SetPropValue(&edit, u"frame.color", 255));
        QCOMPARE(edit.Frame()->Color(), 255);
        QCOMPARE(TypInfo::GetPropValue(&edit, u"Frame.Width").toInt(), 1);
        QVERIFY(TypInfo::SetPropValue(&edit, u"Font.Name", u"細明體"_s));
        QCOMPARE(edit.Font()->Name(), u"細明體"_s);
        QVERIFY(!TypInfo::GetPropValue(&edit, u"Frame.Nothing").isValid());
        // Text holds a string, not an object, so the path cannot continue past it and the result
        // is an invalid variant.
        QVERIFY(!TypInfo::GetPropValue(&edit, u"Text.Length").isValid());
        QVERIFY(!TypInfo::SetPropValue(&edit, u"Frame", 1));
        QVERIFY(!TypInfo::GetPropValue(nullptr, u"Text").isValid());
        QVERIFY(!TypInfo::GetPropValue(&edit, u"").isValid());
    }

    void eventPropertiesHoldBoundMethods()
    {
        TTestEdit edit(nullptr);
        TTestEdit handlerOwner(nullptr);
        // The handler belongs to a second edit, which keeps the receiver distinct from the sender
        // passed to Call.
        const TMethod m = TMethod::Bind(&handlerOwner, &TTestEdit::Changed);
        QVERIFY(TypInfo::SetPropValue(&edit, u"OnChange", QVariant::fromValue(m)));
        const TMethod back = TypInfo::GetPropValue(&edit, u"OnChange").value<TMethod>();
        QVERIFY(back == m);
        QVERIFY(back != TMethod::Bind(&handlerOwner, &TTestEdit::Other));
        // Equality covers both halves of the binding: same function on another object is unequal,
        // as is another function on the same object.
        QVERIFY(back != TMethod::Bind(&edit, &TTestEdit::Changed));
        QVERIFY(back.Call<TNotifyEvent>(&edit));
        QCOMPARE(handlerOwner.m_lastSender, &edit);
        // A call with another signature does nothing.
        QVERIFY(!back.Call<void(QObject *, int)>(&edit, 1));
        QVERIFY(TMethod() == TMethod());
    }

    void methodOfDeadObjectIsNotCalled()
    {
        auto owner = std::make_unique<TTestEdit>(nullptr);
        const TMethod m = TMethod::Bind(owner.get(), &TTestEdit::Changed);
        owner.reset();
        // A binding whose object has died is still not empty, so IsEmpty() says nothing about
        // liveness. Data() turns null and Call returns false instead of running the handler.
        QVERIFY(!m.IsEmpty());
        QVERIFY(!m.Data());
        QVERIFY(!m.Call<TNotifyEvent>(nullptr));
    }

    void assignCopiesSubObjects()
    {
        TFont a;
        a.SetName(u"細明體"_s);
        a.SetSize(12);
        a.SetStyle(TFont::fsBold);
        TFont b;
        b.Assign(&a);
        QCOMPARE(b.Name(), a.Name());
        // Height was never set directly; it follows from the size: 12 * 96 / 72 = 16, stored as a
        // negative number.
        QCOMPARE(b.Height(), -16);
        QCOMPARE(b.Size(), 12);
        QCOMPARE(b.Style(), TFont::TFontStyles(TFont::fsBold));
    }

    void mingFontResolvesToInstalledMing()
    {
        TFont f;
        f.SetName(u"細明體"_s);
        // QFont::family() reports the requested family. The name set above contains no Latin
        // "Ming", so this passes only if ToQFont substitutes another name.
        QVERIFY(f.ToQFont().family().contains(u"Ming"_s, Qt::CaseInsensitive));
    }
};

// The fixtures are widgets and need an application object, which this macro creates before running
// the tests. The moc output is included last because it needs the full class definitions above.
QTEST_MAIN(tst_TypInfo)
#include "tst_typinfo.moc"
