/*
 * Tests name translation and the lifetime of a loaded library. The name tests compare strings
 * only, while the loading tests use a real module from a folder fixed at build time. They ask the
 * dynamic loader itself whether the file is still mapped, so releasing is checked independently of
 * what DynamicModule reports.
 */
#include "platform/os/DynamicModule.h"

#include <QTest>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace {

using AddFunction = int (*)(int, int);

const QString ModuleFolder = QStringLiteral(MOX_TEST_MODULE_FOLDER);

// RTLD_NOLOAD yields a handle only if the library is already in the process, so asking never loads
// it. A successful call still adds a reference, which dlclose must give back, or the query itself
// would keep the module mapped.
bool isMapped(const QString &fileName)
{
    void *handle = dlopen(fileName.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace

class tst_DynamicModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void platformFileNames_data();
    void platformFileNames();
    void loadResolveUnload();
    void move();
    void sameFileTwice();
    void failures();
};

void tst_DynamicModule::platformFileNames_data()
{
    QTest::addColumn<QString>("moduleName");
    QTest::addColumn<QStringList>("fileNames");

    // The drive and the .dll suffix go, backslashes turn into slashes, and the name with the lib
    // prefix comes first in the list.
    QTest::newRow("system name") << u"C:\\MOX\\BIN\\VKBmpToFile.dll"_s
                                 << QStringList{u"/MOX/BIN/libVKBmpToFile.so"_s, u"/MOX/BIN/VKBmpToFile.so"_s};
    QTest::newRow("relative, upper-case suffix")
        << u"BIN\\Sendora.DLL"_s << QStringList{u"BIN/libSendora.so"_s, u"BIN/Sendora.so"_s};
    QTest::newRow("bare name") << u"MOXIMG"_s << QStringList{u"libMOXIMG.so"_s, u"MOXIMG.so"_s};
    // A name already in platform form stays the only candidate, version suffix included.
    QTest::newRow("platform file") << u"/opt/lib/libx.so.1"_s << QStringList{u"/opt/lib/libx.so.1"_s};
}

void tst_DynamicModule::platformFileNames()
{
    QFETCH(QString, moduleName);
    QFETCH(QStringList, fileNames);

    QCOMPARE(DynamicModule::platformFileNames(moduleName), fileNames);
}

void tst_DynamicModule::loadResolveUnload()
{
    // Mixes both kinds of separator, so loading depends on the translation and on the lib prefix
    // being added.
    const QString systemName = ModuleFolder + u"/BIN\\moxtestmodule.dll"_s;
    const QString fileName = ModuleFolder + u"/BIN/libmoxtestmodule.so"_s;
    {
        DynamicModule module(systemName);
        QVERIFY2(module.isLoaded(), qPrintable(module.errorString()));
        QCOMPARE(module.fileName(), fileName);
        const auto add = module.resolveAs<AddFunction>("moxTestAdd");
        QVERIFY(add);
        QCOMPARE(add(2, 3), 5);
        // A failed lookup sets the error text but leaves the module loaded, as the mapping check
        // below shows.
        QVERIFY(!module.resolve("noSuchEntry"));
        QVERIFY(!module.errorString().isEmpty());
        QVERIFY(isMapped(fileName));
    }
    // The module went out of scope above, so its destructor must have dropped the last reference.
    QVERIFY(!isMapped(fileName));
}

void tst_DynamicModule::move()
{
    DynamicModule first(ModuleFolder + u"/BIN/moxtestmodule"_s);
    QVERIFY(first.isLoaded());
    DynamicModule second(std::move(first));
    QVERIFY(!first.isLoaded()); // a moved-from module is empty
    QVERIFY(second.isLoaded());

    DynamicModule third;
    // Covers move assignment into an empty module, where the line above covered move construction.
    third = std::move(second);
    QVERIFY(third.resolve("moxTestAdd"));
    third.unload();
    QVERIFY(!third.isLoaded());
    QVERIFY(!third.resolve("moxTestAdd"));
}

void tst_DynamicModule::sameFileTwice()
{
    // Letting go of one module keeps the file mapped for the other.
    const QString fileName = ModuleFolder + u"/BIN/libmoxtestmodule.so"_s;
    // The loader counts references per file: two modules hold two, and the inner scope gives back
    // one.
    DynamicModule first(fileName);
    {
        DynamicModule second(fileName);
        QVERIFY(second.resolve("moxTestAdd"));
    }
    QVERIFY(isMapped(fileName));
    const auto add = first.resolveAs<AddFunction>("moxTestAdd");
    QVERIFY(add);
    QCOMPARE(add(1, 1), 2);
}

void tst_DynamicModule::failures()
{
    DynamicModule module;
    QVERIFY(!module.load(ModuleFolder + u"/BIN/NoSuchModule.dll"_s));
    QVERIFY(module.errorString().contains(u"NoSuchModule"_s));
    // A bare name without a folder must fail as well, again with an error text.
    QVERIFY(!module.load(u"NoSuchModuleAnywhere"_s));
    QVERIFY(!module.errorString().isEmpty());
    QVERIFY(!module.isLoaded());
}

QTEST_GUILESS_MAIN(tst_DynamicModule)
#include "tst_dynamicmodule.moc"
