/*
 * Loads the picture module the way the host does and asks its single entry function for bitmaps by
 * name. initTestCase() must succeed first, since it sets the function pointer that the other tests
 * call. Each successful call returns a pointer and a size, which Load() turns into a QImage for
 * checking; failing calls are checked for leaving their outputs alone.
 */
#include "outside/images/MoxImg.h"
#include "platform/os/DynamicModule.h"

#include <QImage>
#include <QTest>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// A picture of the store as the controls load it: the 14-byte file header
// "BM" and twelve zero bytes in front of the bitmap.
QImage Load(const unsigned char *data, int size)
{
    QByteArray file("BM");
    file.append(12, '\0');
    file.append(reinterpret_cast<const char *>(data), size);
    return QImage::fromData(file, "BMP");
}

} // namespace

class tst_MoxImg : public QObject
{
    Q_OBJECT

private:
    DynamicModule m_module;
    // Points into the loaded module, so it is usable only while m_module stays loaded.
    MoxImg::TEntry m_entry = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // As the system names it: "BIN\MOXIMG.dll" in the installation folder.
        QVERIFY2(m_module.load(QStringLiteral(MOX_BIN_FOLDER) + u"/MOXIMG.dll"_s), qPrintable(m_module.errorString()));
        // The name asked for ends in .dll, yet the file loaded must be the module that was built.
        QCOMPARE(m_module.fileName(), QStringLiteral(MOXIMG_MODULE));
        m_entry = m_module.resolveAs<MoxImg::TEntry>(MoxImg::EntryName);
        QVERIFY(m_entry);
    }

    void pictures_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (int n = 1; n <= MoxImg::LastPicture; ++n)
            QTest::newRow(qPrintable(u"BMP"_s + QString::number(n))) << "BMP" + QByteArray::number(n);
        // Names match without regard to case.
        QTest::newRow("lower case") << "bmp1"_ba;
    }

    void pictures()
    {
        QFETCH(QByteArray, name);
        const unsigned char *data = nullptr;
        int size = 0;
        QCOMPARE(m_entry(name.constData(), &data, &size), 1);
        QVERIFY(data);
        // A BITMAPINFOHEADER first: its size field, then width and height.
        QVERIFY(size > 40);
        quint32 headerSize = 0;
        // Copied rather than read through a cast pointer, as the data need not be aligned for a
        // 32-bit read.
        std::memcpy(&headerSize, data, 4);
        QCOMPARE(headerSize, 40u);

        const QImage picture = Load(data, size);
        QCOMPARE(picture.size(), QSize(16, 16));
        // The bottom-left pixel is the transparent colour, and the glyph is drawn.
        const QRgb transparent = picture.pixel(0, 15);
        bool drawn = false;
        // Both loops stop at the first pixel that differs from the corner.
        for (int y = 0; y < 16 && !drawn; ++y) {
            for (int x = 0; x < 16 && !drawn; ++x)
                drawn = picture.pixel(x, y) != transparent;
        }
        QVERIFY(drawn);
    }

    void missingPictures_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("zero") << "BMP0"_ba;
        QTest::newRow("beyond the last") << "BMP" + QByteArray::number(MoxImg::LastPicture + 1);
        QTest::newRow("no number") << "BMP"_ba;
        // The whole name has to match: a valid BMP1 followed by more text is no picture.
        QTest::newRow("prefix of a name") << "BMP1X"_ba;
        QTest::newRow("other name") << "CHECKED"_ba;
        QTest::newRow("empty") << QByteArray("");
    }

    void missingPictures()
    {
        QFETCH(QByteArray, name);
        const unsigned char *data = nullptr;
        // An unlikely start value that shows whether a failed call writes to size.
        int size = -7;
        QCOMPARE(m_entry(name.constData(), &data, &size), 0);
        QVERIFY(!data);
        QCOMPARE(size, -7);
    }

    // A null in any one of the three arguments gives 0. The last call passes a valid data pointer,
    // which must still stay null.
    void nullArguments()
    {
        const unsigned char *data = nullptr;
        int size = 0;
        QCOMPARE(m_entry(nullptr, &data, &size), 0);
        QCOMPARE(m_entry("BMP1", nullptr, &size), 0);
        QCOMPARE(m_entry("BMP1", &data, nullptr), 0);
        QVERIFY(!data);
    }

    // Compares each picture with all earlier ones by content, so two numbers sharing one bitmap
    // fail here.
    void picturesAreDistinct()
    {
        QList<QImage> seen;
        for (int n = 1; n <= MoxImg::LastPicture; ++n) {
            const unsigned char *data = nullptr;
            int size = 0;
            const QByteArray name = "BMP" + QByteArray::number(n);
            QCOMPARE(m_entry(name.constData(), &data, &size), 1);
            const QImage picture = Load(data, size);
            QVERIFY2(!seen.contains(picture), name.constData());
            seen.append(picture);
        }
    }
};

QTEST_GUILESS_MAIN(tst_MoxImg)
#include "tst_moximg.moc"
