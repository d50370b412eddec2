/*
 * Loads the picture module at run time, calls its one entry through a function pointer and checks
 * three results of each call: the return code, the name buffer, which is rewritten in place, and
 * the files left in a temporary folder. The test pictures lie on both sides of the palette limit,
 * so that the exact and the reduced GIF palette are both exercised. Everything that goes through
 * the entry depends on initTestCase having resolved it. The last test needs no module and calls
 * the colour quantizer directly.
 */
#include "outside/bmp_to_file/ColorQuantizer.h"
#include "platform/os/Big5.h"
#include "platform/os/DynamicModule.h"
#include "report/contracts/BmpToFile.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// An A4 page at 96 dpi as the report engine renders it: white, black text
// without antialiasing, ruled lines and a coloured frame (four colours).
QImage TestPage()
{
    // 210 mm x 297 mm at 96 dots per 25.4 mm gives 794 x 1123 pixels, and 96 / 0.0254 gives the
    // 3780 dots per metre set below.
    QImage page(794, 1123, QImage::Format_RGB32);
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    page.fill(Qt::white);
    QPainter p(&page);
    QFont font(u"AR PL UMing TW"_s, 12);
    // Smoothed glyph edges would add many shades of grey, and the exact GIF comparison in
    // writesPage needs the page to stay within the palette limit.
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(40, 40, 700, 40), Qt::AlignCenter, u"收入日報表 Daily income"_s);
    // Draws 40 rows, at y = 120 to 1056. Each text baseline lies 18 below its own line and so 6
    // above the next one.
    for (int y = 120; y < 1080; y += 24) {
        p.drawLine(40, y, 754, y);
        p.drawText(44, y + 18, u"20060101  A001  1,234.00"_s);
    }
    p.setPen(QPen(Qt::red, 2));
    p.drawRect(20, 20, 754, 1083);
    p.fillRect(600, 1090, 100, 10, Qt::blue);
    return page;
}

// A picture of many colours: every pixel a different colour.
QImage Gradient()
{
    // Red and green carry x and y, so the first 256 x 256 pixels alone give 65,536 different
    // colours, far above what a palette holds. Past column 255 red starts again, but blue moves
    // with x / 2: at y = 0, columns 0 and 256 have blue 0 and 128.
    QImage picture(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 2 + y) % 256));
    }
    return picture;
}

int ColorCount(const QImage &picture)
{
    // pixel() resolves palette indexes, so for an indexed picture this counts the colours in use
    // and not the size of its colour table.
    QSet<QRgb> colors;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            colors.insert(picture.pixel(x, y));
    }
    return int(colors.size());
}

// The largest difference of a channel between two pictures of one size.
int MaxDifference(const QImage &a, const QImage &b)
{
    // The loops run over the size of a, so b must be at least as large. Alpha is not compared. For
    // example, (255, 0, 0) against (250, 3, 0) gives 5.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

// The mean difference of the channels between two pictures of one size.
double MeanDifference(const QImage &a, const QImage &b)
{
    // Sums three channel differences per pixel, hence the 3.0 in the divisor: a single pixel that
    // is off by 3 in red alone gives 1.0. The pictures must not be empty, or the divisor is zero.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

// The 256-byte name buffer the system passes, with guard bytes behind it.
struct NameBuffer
{
    // The four extra bytes are the guard. They are not part of the size reported to the module, so
    // a write that runs over the end lands in them.
    std::array<char, BmpToFile::FileNameBufferSize + 4> bytes{};

    explicit NameBuffer(const QString &name)
    {
        // Filled before the name is copied in, so the guard holds a known value that guardIntact
        // can look for.
        bytes.fill('#');
        const QByteArray encoded = Big5::encode(name);
        // Strictly smaller, because the terminating zero needs a byte too.
        Q_ASSERT(encoded.size() < BmpToFile::FileNameBufferSize);
        // The added 1 copies the zero that QByteArray keeps behind its data; without it name()
        // would read on into the filler.
        std::memcpy(bytes.data(), encoded.constData(), std::size_t(encoded.size()) + 1);
    }
    char *data() { return bytes.data(); }
    QString name() const { return Big5::decode(QByteArrayView(bytes.data(), qsizetype(std::strlen(bytes.data())))); }
    bool guardIntact() const
    {
        return std::all_of(bytes.begin() + BmpToFile::FileNameBufferSize, bytes.end(), [](char c) { return c == '#'; });
    }
};

} // namespace

class tst_BmpToFile : public QObject
{
    Q_OBJECT

private:
    DynamicModule m_module;
    // Points into m_module and is null until initTestCase has run, so the module has to stay
    // loaded as long as tests call it.
    BmpToFile::TEntry m_entry = nullptr;

    // Reports the size without the guard bytes. Tests that need a null buffer or another size call
    // m_entry themselves.
    int Call(const QImage *bitmap, int format, NameBuffer &buffer)
    {
        return m_entry(bitmap, format, buffer.data(), BmpToFile::FileNameBufferSize);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check here makes Qt Test skip the test functions, so none of them runs with a
        // null m_entry. The macro has to expand to a string literal, as QStringLiteral takes
        // nothing else.
        QVERIFY2(m_module.load(QStringLiteral(VKBMPTOFILE_MODULE)), qPrintable(m_module.errorString()));
        m_entry = m_module.resolveAs<BmpToFile::TEntry>(BmpToFile::EntryName);
        QVERIFY(m_entry);
    }

    void writesPage_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("readFormat");
        QTest::newRow("jpeg") << int(BmpToFile::Jpeg) << u".jpg"_s << "jpeg"_ba;
        QTest::newRow("gif") << int(BmpToFile::Gif) << u".gif"_s << "gif"_ba;
    }

    void writesPage()
    {
        QFETCH(int, format);
        QFETCH(QString, extension);
        QFETCH(QByteArray, readFormat);
        QTemporaryDir dir;
        const QImage page = TestPage();
        // Precondition of the exact GIF comparison below: with more colours the palette would be
        // reduced and the page could not come back unchanged.
        QVERIFY(ColorCount(page) <= ColorQuantizer::MaxColors);
        // The Big5 name a Chinese report title gives.
        const QString base = dir.filePath(u"收入日報表1"_s);
        // The name goes in without an extension; the module adds the one that fits the format and
        // hands the full name back in the same buffer.
        NameBuffer buffer(base);

        QCOMPARE(Call(&page, format, buffer), int(BmpToFile::Success));
        QCOMPARE(buffer.name(), base + extension);
        QVERIFY(buffer.guardIntact());
        QImageReader reader(base + extension);
        QCOMPARE(reader.format(), readFormat);
        const QImage read = reader.read();
        QCOMPARE(read.size(), QSize(794, 1123));
        // Both branches convert to RGB32 first, since QImage treats pictures of different formats
        // as unequal even when their colours agree.
        if (format == BmpToFile::Gif) {
            // Few colours: an exact palette, so the page comes back unchanged.
            QCOMPARE(read.convertToFormat(QImage::Format_RGB32), page);
        } else {
            QVERIFY(MaxDifference(read.convertToFormat(QImage::Format_RGB32), page) < 256);
            // JPEG is lossy, so the exact check uses a pixel in the blank margin. The frame begins
            // near 20, which leaves the coding block around (5, 5) entirely white.
            QCOMPARE(read.pixel(5, 5), qRgb(255, 255, 255));
        }
        // Nothing but the picture is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList{u"收入日報表1"_s + extension});
    }

    void gifOfManyColors()
    {
        QTemporaryDir dir;
        const QImage picture = Gradient();
        // Makes sure the picture really needs a reduced palette; otherwise the limits below would
        // say nothing about the reduction.
        QVERIFY(ColorCount(picture) > ColorQuantizer::MaxColors);
        NameBuffer buffer(dir.filePath(u"many"_s));

        QCOMPARE(Call(&picture, BmpToFile::Gif, buffer), int(BmpToFile::Success));
        const QImage read(dir.filePath(u"many.gif"_s));
        QCOMPARE(read.size(), picture.size());
        QVERIFY(ColorCount(read) <= ColorQuantizer::MaxColors);
        // Each colour is replaced by the mean of its box: close on the whole, never far off.
        const QImage colors = read.convertToFormat(QImage::Format_RGB32);
        // The mean catches a shift of the whole picture, the maximum a single pixel that went to a
        // wrong colour.
        QVERIFY(MeanDifference(colors, picture) < 10.0);
        QVERIFY(MaxDifference(colors, picture) <= 64);
    }

    void transparentPartsBecomeWhite()
    {
        QTemporaryDir dir;
        QImage picture(40, 30, QImage::Format_ARGB32);
        // Qt::transparent is black with zero alpha, so merely dropping the alpha would give black
        // here and not the expected white.
        picture.fill(Qt::transparent);
        // qRgb sets full alpha, which makes this the one opaque pixel; it must keep its colour.
        picture.setPixel(10, 10, qRgb(0, 0, 255));
        NameBuffer buffer(dir.filePath(u"alpha"_s));

        QCOMPARE(Call(&picture, BmpToFile::Gif, buffer), int(BmpToFile::Success));
        const QImage read(dir.filePath(u"alpha.gif"_s));
        QCOMPARE(read.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(read.pixel(10, 10), qRgb(0, 0, 255));
    }

    void unwritableTarget_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("blocker");
        QTest::newRow("jpeg into a missing folder") << int(BmpToFile::Jpeg) << u"missing/rep1"_s << QString();
        QTest::newRow("gif into a missing folder") << int(BmpToFile::Gif) << u"missing/rep1"_s << QString();
        // A folder where the file should go: the finished file cannot take its place.
        QTest::newRow("jpeg over a folder") << int(BmpToFile::Jpeg) << u"rep1"_s << u"rep1.jpg"_s;
        // The blocker has to be the name plus the extension of the row's format, since that is the
        // path the module finally writes to.
        QTest::newRow("gif over a folder") << int(BmpToFile::Gif) << u"rep1"_s << u"rep1.gif"_s;
    }

    void unwritableTarget()
    {
        QFETCH(int, format);
        QFETCH(QString, name);
        QFETCH(QString, blocker);
        QTemporaryDir dir;
        if (!blocker.isEmpty())
            QVERIFY(QDir(dir.path()).mkdir(blocker));
        const QImage page = TestPage();
        NameBuffer buffer(dir.filePath(name));

        QCOMPARE(Call(&page, format, buffer), int(BmpToFile::WriteFailed));
        QCOMPARE(buffer.name(), dir.filePath(name));
        // Hidden files are listed as well, so a leftover working file with a leading dot would be
        // noticed. The blocker is a folder and does not count.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }

    void invalidArguments()
    {
        QTemporaryDir dir;
        const QImage page = TestPage();
        const QString base = dir.filePath(u"rep1"_s);
        const auto noFiles = [&dir] {
            return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
        };

        // A fresh buffer for each value keeps a change made by one call from reaching the next.
        for (int format : {0, 3, -1, 255}) {
            NameBuffer buffer(base);
            QCOMPARE(Call(&page, format, buffer), int(BmpToFile::InvalidFormat));
            QCOMPARE(buffer.name(), base);
        }
        NameBuffer buffer(base);
        const QImage empty;
        QCOMPARE(Call(nullptr, BmpToFile::Gif, buffer), int(BmpToFile::InvalidBitmap));
        QCOMPARE(Call(&empty, BmpToFile::Gif, buffer), int(BmpToFile::InvalidBitmap));
        // Calls the entry directly, because Call cannot pass a null buffer or a size of 0.
        QCOMPARE(m_entry(&page, BmpToFile::Gif, nullptr, BmpToFile::FileNameBufferSize),
                 int(BmpToFile::InvalidFileName));
        QCOMPARE(m_entry(&page, BmpToFile::Gif, buffer.data(), 0), int(BmpToFile::InvalidFileName));
        NameBuffer blank(QString{});
        QCOMPARE(Call(&page, BmpToFile::Jpeg, blank), int(BmpToFile::InvalidFileName));
        // A name without its terminating zero within the buffer is not read past the buffer.
        std::array<char, BmpToFile::FileNameBufferSize> unterminated;
        unterminated.fill('a');
        QCOMPARE(m_entry(&page, BmpToFile::Jpeg, unterminated.data(), int(unterminated.size())),
                 int(BmpToFile::InvalidFileName));
        // One look at the end covers all the calls above, since each of them must fail without
        // creating a file.
        QVERIFY(noFiles());
    }

    void longNameKeepsBuffer()
    {
        // A name too long for the extension to fit: the file is written, the
        // buffer (and what lies behind it) stays as it was.
        QTemporaryDir dir;
        QString base = dir.path() + u'/';
        // The filler is split over a folder and a file name because file systems limit the length
        // of a single name. With a 256-byte buffer and a 33-character base, (253 - 33) / 2 gives
        // 110 letters for the folder; with its slash the base has 144, and 109 more reach 253.
        const int folderLength = (BmpToFile::FileNameBufferSize - 3 - int(base.size())) / 2;
        base += QString(folderLength, u'd') + u'/';
        QVERIFY(QDir().mkpath(base));
        base += QString(BmpToFile::FileNameBufferSize - 3 - int(base.size()), u'n');
        // 253 characters and the zero fit into 256 bytes, but with ".gif" it would take 258. The
        // length is counted in characters, which equals the Big5 bytes only for an ASCII temporary
        // path.
        QCOMPARE(base.size(), BmpToFile::FileNameBufferSize - 3);
        const QImage page = TestPage();
        NameBuffer buffer(base);

        QCOMPARE(Call(&page, BmpToFile::Gif, buffer), int(BmpToFile::Success));
        QCOMPARE(buffer.name(), base);
        QVERIFY(buffer.guardIntact());
        QVERIFY(QFile::exists(base + u".gif"));
    }

    void quantizer()
    {
        // Exactly 256 colours stay exact; one more and the palette is reduced.
        QImage picture(256, 2, QImage::Format_RGB32);
        // Red equals x, so each row holds 256 different colours, and the second row repeats the
        // first without adding any.
        for (int x = 0; x < 256; ++x) {
            picture.setPixel(x, 0, qRgb(x, 255 - x, x / 2));
            picture.setPixel(x, 1, qRgb(x, 255 - x, x / 2));
        }
        const QImage exact = ColorQuantizer::ToIndexed8(picture);
        QCOMPARE(exact.format(), QImage::Format_Indexed8);
        QCOMPARE(exact.colorCount(), 256);
        QCOMPARE(exact.convertToFormat(QImage::Format_RGB32), picture);

        // Row 0 still holds all 256 colours, so (1, 2, 3) is the 257th. Neighbouring colours
        // differ by at most 1 per channel, so merging such a pair stays well within the limit of
        // 2.
        picture.setPixel(0, 1, qRgb(1, 2, 3));
        const QImage reduced = ColorQuantizer::ToIndexed8(picture);
        QCOMPARE(reduced.colorCount(), 256);
        QVERIFY(MaxDifference(reduced.convertToFormat(QImage::Format_RGB32), picture) <= 2);

        // A null picture must give a null result and not an empty indexed one.
        QVERIFY(ColorQuantizer::ToIndexed8(QImage()).isNull());
    }
};

// Creates the application object that drawing text in TestPage needs, then runs the slots. The moc
// file has to be included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_BmpToFile)
#include "tst_bmptofile.moc"
