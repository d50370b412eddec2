/*
 * Checks component ownership, naming and creation by class name. A component can sit in two trees
 * at once: the owner list, which decides lookup by name and lifetime, and Qt's parent tree, which
 * decides where a widget is shown. The small test classes give one widget container, one widget
 * leaf and one non-visual component. The tests combine them to show that either tree may be torn
 * down first, and that names are unique within one owner.
 */
#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Exception.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

class TTestPanel : public QWidget, public TComponent
{
    Q_OBJECT
public:
    // The widget base is listed first, so it is already built when TComponent receives this.
    // Parent and owner are passed separately and may differ.
    explicit TTestPanel(TComponent *owner, QWidget *parent = nullptr) : QWidget(parent), TComponent(this, owner) {}
};

class TTestLabel : public QLabel, public TComponent
{
    Q_OBJECT
public:
    explicit TTestLabel(TComponent *owner, QWidget *parent = nullptr) : QLabel(parent), TComponent(this, owner) {}
};

// A component without a widget, for tests where only ownership and names matter.
class TTestThing : public TComponentObject
{
    Q_OBJECT
public:
    explicit TTestThing(TComponent *owner) : TComponentObject(owner) {}
};

} // namespace

class tst_Component : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownerAndParentAreApart()
    {
        auto form = std::make_unique<TTestPanel>(nullptr);
        auto *band = new TTestPanel(form.get(), form.get());
        // The label is a child widget of the band but owned by the form.
        auto *label = new TTestLabel(form.get(), band);
        label->SetName(u"lblTitle"_s);
        QCOMPARE(label->parentWidget(), band);
        QCOMPARE(label->Owner(), form.get());
        QCOMPARE(form->ComponentCount(), 2);
        QCOMPARE(form->Components(1), label);
        // Being the label's visual parent does not make the band its owner.
        QCOMPARE(band->ComponentCount(), 0);
        QCOMPARE(form->FindComponent(u"LBLTITLE"), label);
        QCOMPARE(label->objectName(), u"lblTitle"_s);
    }

    void freedWithOwnerWhicheverTreeGoesFirst()
    {
        QPointer<QObject> label;
        QPointer<QObject> thing;
        {
            TTestPanel form(nullptr);
            auto *band = new TTestPanel(&form, &form);
            label = new TTestLabel(&form, band);
            thing = new TTestThing(&form);
            // Deleting the visual parent first takes the label out of the owner's list.
            delete band;
            QVERIFY(label.isNull());
            // Two components left the list, the band itself and the label on it. The thing has no
            // visual parent and stays until the form goes.
            QCOMPARE(form.ComponentCount(), 1);
        }
        QVERIFY(thing.isNull());
    }

    void ownedComponentsFreedLastFirst()
    {
        QStringList order;
        {
            TTestThing owner(nullptr);
            for (const char *name : {"a", "b", "c"}) {
                auto *c = new TTestThing(&owner);
                c->SetName(QString::fromLatin1(name));
                // The name is copied into the lambda because destroyed is emitted from the QObject
                // destructor, when the derived parts of the component are already gone.
                QObject::connect(c, &QObject::destroyed, [&order, n = c->Name()] { order.append(n); });
            }
        }
        QCOMPARE(order, (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    }

    void namesUniquePerOwner_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same name other case") << u"EDTCODE"_s << false;
        QTest::newRow("other name") << u"edtName"_s << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("not an identifier") << u"1abc"_s << false;
        QTest::newRow("blank inside") << u"a b"_s << false;
    }
    void namesUniquePerOwner()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        TTestThing owner(nullptr);
        auto *first = new TTestThing(&owner);
        first->SetName(u"edtCode"_s);
        auto *second = new TTestThing(&owner);
        second->SetName(u"old"_s);
        // Rows differ in whether they throw, so the outcome is recorded in a flag and compared
        // with the expectation afterwards.
        bool threw = false;
        try {
            second->SetName(name);
        } catch (const EComponentError &) {
            threw = true;
        }
        QCOMPARE(!threw, accepted);
        // A refused name leaves the old one in place.
        QCOMPARE(second->Name(), accepted ? name : u"old"_s);
        // The same name under another owner is fine.
        TTestThing other(nullptr);
        auto *third = new TTestThing(&other);
        third->SetName(u"edtCode"_s);
        QCOMPARE(other.FindComponent(u"edtcode"), third);
    }

    void insertMovesBetweenOwners()
    {
        TTestThing a(nullptr);
        TTestThing b(nullptr);
        auto *c = new TTestThing(&a);
        c->SetName(u"x"_s);
        // c already belongs to a, so inserting it into b must also take it out of a's list.
        b.InsertComponent(c);
        QCOMPARE(c->Owner(), &b);
        QCOMPARE(a.ComponentCount(), 0);
        auto *clash = new TTestThing(&a);
        clash->SetName(u"X"_s);
        // "X" clashes with the "x" now in b. The check has to come before the move, since the
        // component must still belong to a after the exception.
        QVERIFY_THROWS_EXCEPTION(EComponentError, b.InsertComponent(clash));
        QCOMPARE(clash->Owner(), &a);
    }

    void createByClassName()
    {
        RegisterClass<TTestThing>();
        TTestThing owner(nullptr);
        QVERIFY(ClassRegistry::IsClassRegistered(u"ttestthing"));
        TComponent *made = ClassRegistry::CreateComponent(u"TTestThing", &owner);
        QVERIFY(made);
        QCOMPARE(made->Owner(), &owner);
        QCOMPARE(made->ClassName(), u"TTestThing"_s);
        // An unknown class name gives null and no exception, unlike a name clash.
        QVERIFY(!ClassRegistry::CreateComponent(u"TNoSuchClass", &owner));
        // Self() gives the QObject side of a component and AsComponent() goes back. A QObject that
        // is no component gives null.
        QCOMPARE(AsComponent(made->Self()), made);
        QObject plain;
        QVERIFY(!AsComponent(&plain));
    }
};

QTEST_MAIN(tst_Component)
#include "tst_component.moc"
