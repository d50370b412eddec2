/*
 * Turns a prepared report into one block of little-endian bytes and back, so that it can be stored
 * and shown or printed again later. Encode walks the document in a fixed order: signature,
 * version, paper, title, then the font, pen and picture tables, then the pages with their items,
 * which refer to the tables by index. Decode reads the same order back into a fresh document,
 * checking values before it uses them and translating the indices. Load feeds it from a file,
 * LoadIntoPrinter hands the result to a printer, and the export filter writes what Encode returns.
 * A change in the order or width of a field has to be made on both sides.
 */
#include "platform/reports/QRExportSavedReport.h"

#include "platform/core/Exception.h"
#include "platform/core/Font.h"
#include "platform/reports/QRDocument.h"
#include "platform/reports/QRPrinter.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace QRExportSavedReport {

namespace {

constexpr char Magic[] = "MOXQRP\r\n";
// Without the terminating zero of the literal: 9 - 1 = 8 bytes.
constexpr qsizetype MagicSize = sizeof(Magic) - 1;
// The highest style Decode accepts; Qt::CustomDashLine comes after it and would need a dash
// pattern, which the format does not hold.
constexpr int LastPenStyle = Qt::DashDotDotLine;

// Appends values to a growing buffer without padding or type marks, so the reader has to ask for
// the same types in the same order.
class TWriter
{
public:
    void U8(quint8 v) { m_data.append(char(v)); }
    void U16(quint16 v) { Put(qToLittleEndian(v)); }
    void U32(quint32 v) { Put(qToLittleEndian(v)); }
    void I32(qint32 v) { Put(qToLittleEndian(v)); }
    void F32(float v)
    {
        // The bit pattern goes through an integer of the same size, so the byte order can be fixed
        // as for the other numbers.
        quint32 bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    void F64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        Put(qToLittleEndian(bits));
    }
    // A 32-bit length, then the bytes: "AB" becomes 02 00 00 00 41 42, and empty data is four zero
    // bytes.
    void Bytes(const QByteArray &bytes)
    {
        U32(quint32(bytes.size()));
        m_data.append(bytes);
    }
    void Str(const QString &text) { Bytes(text.toUtf8()); }
    void Raw(const char *data, qsizetype size) { m_data.append(data, size); }
    // Moves the buffer out, so this is the last call on a writer.
    QByteArray Take() { return std::move(m_data); }

private:
    // Copies the value as it lies in memory; callers have to convert it to little-endian first.
    template <class T>
    void Put(T v)
    {
        m_data.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
    QByteArray m_data;
};

// Reads with a bounds check on every value; the first failure sticks and
// every later read gives zero.
class TReader
{
public:
    // Keeps a reference, not a copy: the data has to outlive the reader.
    explicit TReader(const QByteArray &data) : m_data(data) {}

    // A zero may be a stored value or the result of a failed read, so callers ask this before they
    // trust what they read.
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_pos == m_data.size(); }
    qsizetype Remaining() const { return m_data.size() - m_pos; }

    quint8 U8() { return Get<quint8>(); }
    quint16 U16() { return qFromLittleEndian(Get<quint16>()); }
    quint32 U32() { return qFromLittleEndian(Get<quint32>()); }
    qint32 I32() { return qFromLittleEndian(Get<qint32>()); }
    float F32()
    {
        const quint32 bits = U32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    double F64()
    {
        const quint64 bits = qFromLittleEndian(Get<quint64>());
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    QByteArray Bytes()
    {
        const quint32 size = U32();
        // Compared in 64 bits and before m_pos moves, so a huge stored length can neither wrap
        // round nor push the position past the end.
        if (!m_ok || size > quint64(Remaining())) {
            m_ok = false;
            return {};
        }
        QByteArray bytes = m_data.mid(m_pos, size);
        m_pos += size;
        return bytes;
    }
    QString Str() { return QString::fromUtf8(Bytes()); }
    /// A count of records of at least `minRecordSize` bytes each: more than
    /// the rest of the file can hold fails at once.
    quint32 Count(qsizetype minRecordSize)
    {
        const quint32 count = U32();
        // The product is taken in 64 bits, where a 32-bit count cannot overflow it. With 94 bytes
        // left and records of 47, a count of 2 passes and 3 (141 bytes) fails.
        if (m_ok && quint64(count) * quint64(minRecordSize) > quint64(Remaining()))
            m_ok = false;
        return m_ok ? count : 0;
    }
    QByteArray Raw(qsizetype size)
    {
        if (!m_ok || size > Remaining()) {
            m_ok = false;
            return {};
        }
        QByteArray bytes = m_data.mid(m_pos, size);
        m_pos += size;
        return bytes;
    }

private:
    template <class T>
    T Get()
    {
        if (!m_ok || qsizetype(sizeof(T)) > Remaining()) {
            m_ok = false;
            return T(0);
        }
        T v;
        // Copied rather than read through a cast pointer, since strings of any length leave m_pos
        // at unaligned places.
        std::memcpy(&v, m_data.constData() + m_pos, sizeof v);
        m_pos += sizeof v;
        return v;
    }

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

// Smallest sizes of the records, for the count checks.
constexpr qsizetype FontRecordSize = 4 + 4 + 4 + 4;
// Colour, width and style byte.
constexpr qsizetype PenRecordSize = 4 + 4 + 1;
// The length alone: a null picture is stored as empty data.
constexpr qsizetype PictureRecordSize = 4;
constexpr qsizetype PageRecordSize = 4;
// Four floats of position and size; kind, flags and alignment; font and pen index; two colours;
// picture index; number; length of the text. That makes 47 bytes for an item with no text.
constexpr qsizetype ItemRecordSize = 16 + 3 + 4 + 8 + 4 + 8 + 4;

bool Finite(double v)
{
    return std::isfinite(v);
}

// Points. No paper is larger, and every reader of the pages may turn a
// position or size into an int (text columns, picture pixels) without overflow.
constexpr double MaxExtent = 1e5;

// The limit holds for both signs: a negative width or height passes, as a line may run left or up
// from its corner.
bool WithinExtent(double v)
{
    return Finite(v) && std::abs(v) <= MaxExtent;
}

// A null image gives empty bytes, which Decode turns back into a null image, so the indices of the
// pictures after it stay right.
QByteArray PictureBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.isNull() && !image.save(&buffer, "PNG"))
        throw EInvalidOperation(u"A picture of the report could not be stored"_s);
    return bytes;
}

} // namespace

// Throws EInvalidOperation when a picture cannot be turned into PNG.
QByteArray Encode(const TQRDocument &document)
{
    TWriter w;
    w.Raw(Magic, MagicSize);
    w.U32(Version);
    w.F64(document.PageSize().width());
    w.F64(document.PageSize().height());
    w.U8(document.Landscape() ? 1 : 0);
    w.I32(document.PaperSize());
    w.Str(document.Title());
    w.U32(quint32(document.Fonts().size()));
    for (const TQRFontEntry &font : document.Fonts()) {
        w.Str(font.Name);
        // The height is stored, not the size in points; Decode rebuilds a TFont from these four
        // values and interns it.
        w.I32(font.Height);
        w.U32(quint32(font.Style.toInt()));
        w.I32(font.Charset);
    }
    w.U32(quint32(document.Pens().size()));
    for (const TQRPenEntry &pen : document.Pens()) {
        w.U32(pen.Color);
        w.F32(pen.Width);
        w.U8(quint8(pen.Style));
    }
    w.U32(quint32(document.Pictures().size()));
    for (const QImage &picture : document.Pictures())
        w.Bytes(PictureBytes(picture));
    w.U32(quint32(document.PageCount()));
    for (int page = 0; page < document.PageCount(); ++page) {
        const QList<TQRPageItem> &items = document.Page(page).Items;
        w.U32(quint32(items.size()));
        for (const TQRPageItem &item : items) {
            w.F32(item.Left);
            w.F32(item.Top);
            w.F32(item.Width);
            w.F32(item.Height);
            w.U8(quint8(item.Kind));
            w.U8(item.Flags);
            w.U8(quint8(item.Alignment));
            w.U16(item.Font);
            w.U16(item.Pen);
            w.U32(item.Color);
            w.U32(item.Background);
            w.I32(item.Picture);
            w.F64(item.Number());
            w.Str(item.Text());
        }
    }
    return w.Take();
}

// On failure it returns false, leaves `result` as it was and sets the message if errorText is not
// null.
bool Decode(const QByteArray &data, TQRDocument &result, QString *errorText)
{
    auto fail = [errorText](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    const QString damaged = u"The saved report is damaged"_s;
    TReader r(data);
    // A file shorter than the signature gives empty bytes here and so gets this message too, not
    // the one for damage.
    if (r.Raw(MagicSize) != QByteArray(Magic, MagicSize))
        return fail(u"The file is not a saved report"_s);
    const quint32 version = r.U32();
    if (!r.Ok())
        return fail(damaged);
    if (version != Version)
        return fail(u"The saved report has version %1; this program reads version %2"_s.arg(version).arg(Version));

    // Filled apart from `result`, which is replaced only after the last check.
    TQRDocument document;
    const double width = r.F64();
    const double height = r.F64();
    const quint8 landscape = r.U8();
    const qint32 paperSize = r.I32();
    const QString title = r.Str();
    if (!r.Ok())
        return fail(damaged);
    if (!WithinExtent(width) || !WithinExtent(height) || width <= 0 || height <= 0 || landscape > 1)
        return fail(u"The saved report has no valid paper size"_s);
    document.SetPageSize(QSizeF(width, height));
    document.SetLandscape(landscape != 0);
    document.SetPaperSize(paperSize);
    document.SetTitle(title);

    // The tables are interned again; equal entries collapse, so stored
    // indices are mapped to the new ones.
    const quint32 fontCount = r.Count(FontRecordSize);
    // Items hold the font index in 16 bits; with 65535 fonts the highest index is 65534.
    if (fontCount > 0xFFFF)
        return fail(damaged);
    // Position is the stored index, value the new one. If stored fonts 0 and 1 are equal, both
    // positions hold the same new index.
    QList<quint16> fontMap;
    for (quint32 i = 0; i < fontCount && r.Ok(); ++i) {
        TFont font;
        font.SetName(r.Str());
        font.SetHeight(r.I32());
        // Keeps the four low bits; other bits are dropped, not treated as damage.
        font.SetStyle(TFont::TFontStyles::fromInt(int(r.U32() & 0x0F)));
        font.SetCharset(r.I32());
        if (!r.Ok())
            break;
        // Widened before std::abs, because the lowest 32-bit value has no positive counterpart in
        // 32 bits.
        if (font.Height() == 0 || std::abs(qint64(font.Height())) > 10000)
            return fail(damaged);
        fontMap.append(document.InternFont(font));
    }
    const quint32 penCount = r.Count(PenRecordSize);
    // NoPen is itself an index value meaning no pen, so the table has to end before it.
    if (penCount >= TQRPageItem::NoPen)
        return fail(damaged);
    QList<quint16> penMap;
    for (quint32 i = 0; i < penCount && r.Ok(); ++i) {
        TQRPenEntry pen;
        pen.Color = r.U32();
        pen.Width = r.F32();
        const quint8 style = r.U8();
        // Leaves the loop before zeros from a failed read are judged; the check after the pages
        // reports the damage.
        if (!r.Ok())
            break;
        if (!Finite(pen.Width) || pen.Width < 0 || style > LastPenStyle)
            return fail(damaged);
        pen.Style = Qt::PenStyle(style);
        penMap.append(document.InternPen(pen));
    }
    const quint32 pictureCount = r.Count(PictureRecordSize);
    QList<qint32> pictureMap;
    for (quint32 i = 0; i < pictureCount && r.Ok(); ++i) {
        const QByteArray bytes = r.Bytes();
        if (!r.Ok())
            break;
        QImage image;
        if (!bytes.isEmpty() && !image.loadFromData(bytes, "PNG"))
            return fail(u"A picture of the saved report is damaged"_s);
        pictureMap.append(document.InternPicture(i, image));
    }
    const quint32 pageCount = r.Count(PageRecordSize);
    for (quint32 p = 0; p < pageCount && r.Ok(); ++p) {
        TQRPreparedPage &page = document.AddPage();
        // A failed count gives 0, so the loop is skipped.
        const quint32 itemCount = r.Count(ItemRecordSize);
        for (quint32 i = 0; i < itemCount && r.Ok(); ++i) {
            TQRPageItem item;
            item.Left = r.F32();
            item.Top = r.F32();
            item.Width = r.F32();
            item.Height = r.F32();
            const quint8 kind = r.U8();
            item.Flags = r.U8();
            const quint8 alignment = r.U8();
            const quint16 font = r.U16();
            const quint16 pen = r.U16();
            item.Color = r.U32();
            item.Background = r.U32();
            const qint32 picture = r.I32();
            const double number = r.F64();
            const QString text = r.Str();
            // Not in the file; the left edge stands in for it.
            item.ControlLeft = item.Left;
            if (!r.Ok())
                break;
            // Set before the font check below, which asks for the item's text.
            item.Content = document.InternText(text, number);
            // Box and Center are the highest values accepted, which keeps the casts below within
            // the enumerations.
            if (!WithinExtent(item.Left) || !WithinExtent(item.Top) || !WithinExtent(item.Width)
                || !WithinExtent(item.Height) || kind > quint8(TQRItemKind::Box)
                || alignment > quint8(TQRItemAlignment::Center))
                return fail(damaged);
            item.Kind = TQRItemKind(kind);
            item.Alignment = TQRItemAlignment(alignment);
            // An index outside the table is damage only for an item with text to draw; other items
            // keep the default font.
            if (font < fontMap.size())
                item.Font = fontMap.at(font);
            else if (item.Kind == TQRItemKind::Text && !item.Text().isEmpty())
                return fail(damaged);
            if (pen != TQRPageItem::NoPen) {
                if (pen >= penMap.size())
                    return fail(damaged);
                item.Pen = penMap.at(pen);
            }
            // -1 means no picture; other negative values are damage.
            if (picture != -1) {
                if (picture < 0 || picture >= pictureMap.size())
                    return fail(damaged);
                item.Picture = pictureMap.at(picture);
            }
            page.Items.append(std::move(item));
        }
    }
    if (!r.Ok())
        return fail(damaged);
    // Bytes left over after the last page mean that the counts and the contents do not agree.
    if (!r.AtEnd())
        return fail(damaged);
    result = std::move(document);
    return true;
}

bool Load(const QString &fileName, TQRDocument &document, QString *errorText)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll gives back what it got before an error, so without this check a read error would be
    // reported as a damaged report.
    if (file.error() != QFileDevice::NoError) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return Decode(data, document, errorText);
}

// The printer is not touched until the file has been read and decoded in full, so a failed load
// leaves it as it was.
bool LoadIntoPrinter(const QString &fileName, TQRPrinter &printer, QString *errorText)
{
    TQRDocument document;
    if (!Load(fileName, document, errorText))
        return false;
    // The document arrives with its pages complete, so PageFinished is called once for the whole
    // report, between the begin and end of the preparation.
    printer.BeginPreparation(std::move(document));
    printer.PageFinished();
    printer.EndPreparation();
    return true;
}

} // namespace QRExportSavedReport

TQRSavedReportFilter::TQRSavedReportFilter(const QString &fileName, QObject *parent) : TQRExportFilter(fileName, parent)
{}

TQRSavedReportFilter::~TQRSavedReportFilter() = default;

QString TQRSavedReportFilter::DisplayName()
{
    return u"Report File"_s;
}

QString TQRSavedReportFilter::DefaultExtension()
{
    return u"QRP"_s;
}

void TQRSavedReportFilter::WriteDocument(QIODevice &device, const TQRDocument &document)
{
    // Encode builds the whole file in memory first; if it throws over a picture, nothing has been
    // written to the device here.
    device.write(QRExportSavedReport::Encode(document));
}
