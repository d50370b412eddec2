#include "platform/os/ShellOpen.h"

#include <QTemporaryFile>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_ShellOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutDisplay();
};

void tst_ShellOpen::withoutDisplay()
{
    // Tests run on the offscreen platform: nothing may be opened or waited for.
    QTemporaryFile file;
    QVERIFY(file.open());
    QVERIFY(!ShellOpen::open(file.fileName()));
    QVERIFY(!ShellOpen::open(u"https://example.org/"_s));
    QVERIFY(!ShellOpen::open(QString()));
}

QTEST_MAIN(tst_ShellOpen)
#include "tst_shellopen.moc"
