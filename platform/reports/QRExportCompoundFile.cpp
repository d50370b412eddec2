/*
 * Lays named byte streams out as a compound file image in memory and returns it whole. Build first
 * checks the streams, then places them: it fills the directory entries and the mini stream and
 * counts the sectors of the other parts, and only then can it size the allocation table and number
 * the sectors. The order in the file is header, allocation table, DIFAT, directory, mini
 * allocation table, mini stream, large streams. The writing half relies on those numbers and on a
 * zero-filled buffer, so a change to the order must be made in both halves.
 */
#include "platform/reports/QRExportCompoundFile.h"

#include "platform/core/Exception.h"

#include <QtEndian>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace QRExportCompoundFile {

namespace {

// The top values of the sector number range are markers, not sectors: unused, last of a chain,
// held by the allocation table, held by the DIFAT. NoStream has the value of FreeSect but stands
// in directory links.
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr qsizetype SectorSize = 512;
constexpr qsizetype MiniSectorSize = 64;
constexpr qsizetype MiniStreamCutoff = 4096;
constexpr quint32 IdsPerSector = SectorSize / 4;
constexpr qsizetype DirEntrySize = 128;
// Slots in the header from offset 76 on: 76 + 109 * 4 = 512, so they fill it to its end.
constexpr quint32 HeaderDifatCount = 109;
// With the closing zero a name takes 32 units, the 64 bytes an entry has for it.
constexpr int MaxNameLength = 31;

enum TEntryType : quint8 { etStream = 2, etRoot = 5 };

// A directory entry before it is written. The defaults describe a leaf without data.
struct TEntry
{
    QString Name;
    TEntryType Type = etStream;
    quint32 Left = NoStream;
    quint32 Right = NoStream;
    quint32 Child = NoStream;
    quint32 Start = EndOfChain;
    quint32 Size = 0;
};

// Rounds up: 65 bytes in 64-byte sectors give (65 + 63) / 64 = 2, and 0 bytes give 0.
quint32 SectorsFor(qsizetype bytes, qsizetype sectorSize)
{
    return quint32((bytes + sectorSize - 1) / sectorSize);
}

void Put16(QByteArray &data, qsizetype pos, quint16 value)
{
    qToLittleEndian(value, data.data() + pos);
}

void Put32(QByteArray &data, qsizetype pos, quint32 value)
{
    qToLittleEndian(value, data.data() + pos);
}

// The order of siblings in a storage: shorter names first, then by the
// upper-cased UTF-16 units.
bool NameLess(const QString &a, const QString &b)
{
    // Length decides before spelling, so "Z" comes before "AA". Readers search the tree by this
    // order and could miss streams sorted in another.
    if (a.size() != b.size())
        return a.size() < b.size();
    const QString ua = a.toUpper();
    const QString ub = b.toUpper();
    return std::lexicographical_compare(ua.cbegin(), ua.cend(), ub.cbegin(), ub.cend(),
                                        [](QChar x, QChar y) { return x.unicode() < y.unicode(); });
}

// A balanced binary tree over ids[lo..hi] (sorted); returns the root id.
quint32 BuildTree(const QList<quint32> &ids, qsizetype lo, qsizetype hi, QList<TEntry> &entries)
{
    // An empty range ends the recursion and also covers a file without streams, where hi is -1.
    if (lo > hi)
        return NoStream;
    const qsizetype mid = (lo + hi) / 2;
    const quint32 id = ids.at(mid);
    entries[id].Left = BuildTree(ids, lo, mid - 1, entries);
    entries[id].Right = BuildTree(ids, mid + 1, hi, entries);
    return id;
}

void WriteEntry(QByteArray &data, qsizetype pos, const TEntry &entry)
{
    const qsizetype units = std::min<qsizetype>(entry.Name.size(), MaxNameLength);
    for (qsizetype i = 0; i < units; ++i)
        Put16(data, pos + 2 * i, entry.Name.at(i).unicode());
    // The length is in bytes and counts the closing zero: "Root Entry" has 10 units and gives 22.
    // The zero itself is already in the buffer, as are the fields not set here.
    Put16(data, pos + 64, quint16((units + 1) * 2));
    data[pos + 66] = char(entry.Type);
    data[pos + 67] = 1; // black
    Put32(data, pos + 68, entry.Left);
    Put32(data, pos + 72, entry.Right);
    Put32(data, pos + 76, entry.Child);
    Put32(data, pos + 116, entry.Start);
    Put32(data, pos + 120, entry.Size);
}

// An unused slot: its type byte stays 0, but its links must say NoStream, since 0 would name the
// root entry.
void WriteFreeEntry(QByteArray &data, qsizetype pos)
{
    Put32(data, pos + 68, NoStream);
    Put32(data, pos + 72, NoStream);
    Put32(data, pos + 76, NoStream);
}

} // namespace

QByteArray Build(const QList<TStream> &streams)
{
    for (qsizetype i = 0; i < streams.size(); ++i) {
        const QString &name = streams.at(i).Name;
        if (name.isEmpty() || name.size() > MaxNameLength)
            throw EInvalidOperation(u"Invalid stream name \"%1\""_s.arg(name));
        // Names that differ only in case are equal in the order of the tree, so a reader could not
        // tell them apart.
        for (qsizetype j = 0; j < i; ++j) {
            if (streams.at(j).Name.compare(name, Qt::CaseInsensitive) == 0)
                throw EInvalidOperation(u"Stream \"%1\" given twice"_s.arg(name));
        }
        if (streams.at(i).Data.size() > qsizetype(0x7FFFFFFF))
            throw EInvalidOperation(u"Stream \"%1\" is too large"_s.arg(name));
    }

    // Entry 0 is the root and stream i has entry i + 1; the loops below depend on this offset.
    QList<TEntry> entries(streams.size() + 1);
    entries[0].Name = u"Root Entry"_s;
    entries[0].Type = etRoot;

    // Small streams go to the mini stream, each on 64-byte sectors of its own.
    QByteArray miniStream;
    QList<quint32> miniFat;
    quint32 regularSectors = 0;
    for (qsizetype i = 0; i < streams.size(); ++i) {
        TEntry &entry = entries[i + 1];
        entry.Name = streams.at(i).Name;
        const QByteArray &data = streams.at(i).Data;
        entry.Size = quint32(data.size());
        // An empty stream takes no sector and keeps EndOfChain as its start.
        if (data.isEmpty())
            continue;
        if (data.size() < MiniStreamCutoff) {
            // The mini stream is padded to whole sectors after each stream, so the division is
            // exact. A first stream of 100 bytes gets mini sectors 0 and 1, the chain 1,
            // EndOfChain, and 28 bytes of padding.
            const quint32 first = quint32(miniStream.size() / MiniSectorSize);
            const quint32 count = SectorsFor(data.size(), MiniSectorSize);
            entry.Start = first;
            for (quint32 k = 0; k < count; ++k)
                miniFat.append(k + 1 < count ? first + k + 1 : EndOfChain);
            miniStream.append(data);
            miniStream.append(qsizetype(count) * MiniSectorSize - data.size(), '\0');
        } else {
            regularSectors += SectorsFor(data.size(), SectorSize);
        }
    }

    const quint32 dirSectors = SectorsFor(entries.size() * DirEntrySize, SectorSize);
    const quint32 miniFatSectors = SectorsFor(miniFat.size() * 4, SectorSize);
    const quint32 miniStreamSectors = SectorsFor(miniStream.size(), SectorSize);
    const quint64 otherSectors = quint64(dirSectors) + miniFatSectors + miniStreamSectors + regularSectors;

    // The allocation table covers every sector, its own and the DIFAT's included.
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    // Each table sector added is itself a sector to cover, so the count grows until it fits. With
    // 127 other sectors one table sector is enough (128 of 128); with 128 it takes two (130 of
    // 256).
    for (;;) {
        // A DIFAT sector lists 127 table sectors, its last slot being the link: 110 to 236 table
        // sectors need one, 237 need two.
        difatSectors =
            fatSectors > HeaderDifatCount ? (fatSectors - HeaderDifatCount + IdsPerSector - 2) / (IdsPerSector - 1) : 0;
        if (otherSectors + fatSectors + difatSectors <= quint64(fatSectors) * IdsPerSector)
            break;
        ++fatSectors;
    }

    const quint32 firstDifat = fatSectors;
    const quint32 firstDir = firstDifat + difatSectors;
    const quint32 firstMiniFat = firstDir + dirSectors;
    const quint32 firstMiniStream = firstMiniFat + miniFatSectors;
    quint32 next = firstMiniStream + miniStreamSectors;
    const quint32 totalSectors = quint32(otherSectors) + fatSectors + difatSectors;

    QList<quint32> fat(qsizetype(fatSectors) * IdsPerSector, FreeSect);
    // Links a run of adjacent sectors: chain(5, 3) sets 5 to 6, 6 to 7 and 7 to EndOfChain. A
    // count of 0 sets nothing.
    auto chain = [&fat](quint32 first, quint32 count) {
        for (quint32 k = 0; k < count; ++k)
            fat[first + k] = k + 1 < count ? first + k + 1 : EndOfChain;
    };
    for (quint32 k = 0; k < fatSectors; ++k)
        fat[k] = FatSect;
    for (quint32 k = 0; k < difatSectors; ++k)
        fat[firstDifat + k] = DifSect;
    chain(firstDir, dirSectors);
    chain(firstMiniFat, miniFatSectors);
    chain(firstMiniStream, miniStreamSectors);
    QList<quint32> regularStart(streams.size(), EndOfChain);
    for (qsizetype i = 0; i < streams.size(); ++i) {
        const qsizetype size = streams.at(i).Data.size();
        // The cutoff must be the one of the first pass, or the sectors counted there would not
        // match those handed out here.
        if (size < MiniStreamCutoff)
            continue;
        const quint32 count = SectorsFor(size, SectorSize);
        entries[i + 1].Start = next;
        regularStart[i] = next;
        chain(next, count);
        next += count;
    }
    // The mini stream is the data of the root entry, and readers find it only through these two
    // fields.
    if (miniStreamSectors > 0) {
        entries[0].Start = firstMiniStream;
        entries[0].Size = quint32(miniStream.size());
    }

    QList<quint32> ids;
    for (quint32 id = 1; id < quint32(entries.size()); ++id)
        ids.append(id);
    std::sort(ids.begin(), ids.end(),
              [&entries](quint32 a, quint32 b) { return NameLess(entries.at(a).Name, entries.at(b).Name); });
    entries[0].Child = BuildTree(ids, 0, ids.size() - 1, entries);

    QByteArray file(SectorSize + qsizetype(totalSectors) * SectorSize, '\0');
    // Sector 0 begins right after the header, at byte 512.
    auto sector = [](quint32 index) { return SectorSize + qsizetype(index) * SectorSize; };

    // Header.
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(signature), std::end(signature), file.begin());
    Put16(file, 24, 0x003E); // minor version
    Put16(file, 26, 0x0003); // major version 3
    Put16(file, 28, 0xFFFE); // little-endian
    // Both sizes are given as powers of two, 9 for 512 and 6 for 64, and must agree with
    // SectorSize and MiniSectorSize.
    Put16(file, 30, 9);      // 512-byte sectors
    Put16(file, 32, 6);      // 64-byte mini sectors
    Put32(file, 40, 0);      // directory sectors: 0 in version 3
    Put32(file, 44, fatSectors);
    Put32(file, 48, firstDir);
    Put32(file, 52, 0);
    Put32(file, 56, quint32(MiniStreamCutoff));
    Put32(file, 60, miniFatSectors > 0 ? firstMiniFat : EndOfChain);
    Put32(file, 64, miniFatSectors);
    Put32(file, 68, difatSectors > 0 ? firstDifat : EndOfChain);
    Put32(file, 72, difatSectors);
    // Table sector k is sector k of the file, so the index is also the number stored.
    for (quint32 k = 0; k < HeaderDifatCount; ++k)
        Put32(file, 76 + 4 * k, k < fatSectors ? k : FreeSect);

    // DIFAT sectors: the table sectors past the header's 109, then the next DIFAT sector.
    for (quint32 d = 0; d < difatSectors; ++d) {
        const qsizetype pos = sector(firstDifat + d);
        for (quint32 k = 0; k < IdsPerSector - 1; ++k) {
            // The first DIFAT sector goes on at table sector 109, the second at 109 + 127 = 236.
            const quint32 fatIndex = HeaderDifatCount + d * (IdsPerSector - 1) + k;
            Put32(file, pos + 4 * k, fatIndex < fatSectors ? fatIndex : FreeSect);
        }
        Put32(file, pos + 4 * (IdsPerSector - 1), d + 1 < difatSectors ? firstDifat + d + 1 : EndOfChain);
    }

    for (qsizetype k = 0; k < fat.size(); ++k)
        Put32(file, sector(0) + 4 * k, fat.at(k));

    // Four entries fit a sector: with two streams the directory has three, and the fourth slot is
    // written as free.
    for (qsizetype i = 0; i < dirSectors * qsizetype(SectorSize / DirEntrySize); ++i) {
        const qsizetype pos = sector(firstDir) + i * DirEntrySize;
        if (i < entries.size())
            WriteEntry(file, pos, entries.at(i));
        else
            WriteFreeEntry(file, pos);
    }

    const qsizetype miniFatPos = sector(firstMiniFat);
    for (qsizetype k = 0; k < qsizetype(miniFatSectors) * IdsPerSector; ++k)
        Put32(file, miniFatPos + 4 * k, k < miniFat.size() ? miniFat.at(k) : FreeSect);

    if (!miniStream.isEmpty())
        std::copy(miniStream.cbegin(), miniStream.cend(), file.begin() + sector(firstMiniStream));

    // EndOfChain marks the streams that are empty or already in the mini stream. What a stream
    // leaves of its last sector stays zero.
    for (qsizetype i = 0; i < streams.size(); ++i) {
        if (regularStart.at(i) == EndOfChain)
            continue;
        const QByteArray &data = streams.at(i).Data;
        std::copy(data.cbegin(), data.cend(), file.begin() + sector(regularStart.at(i)));
    }
    return file;
}

} // namespace QRExportCompoundFile
