/*
 * Builds a TRecordStore from the UTF-8 text of an XML record set that may arrive in pieces. Pump
 * walks the buffered bytes one markup at a time and tracks phase and depth. At the rs:data start
 * tag ReadHead turns the schema into columns; after it, complete rows are gathered into windows
 * that ReadWindow parses in place. From there a row goes through ReadTopLevel, ReadRow and
 * StoreValue into the columns of the store. The steps share Buffer and the offsets into it, and a
 * failure ends the read for good and discards the store. Callers feed the text and then call
 * Finish, or use one of the static Read functions, which do both.
 */
#include "platform/data/RecordSetReader.h"

#include "platform/data/AsciiNumber.h"
#include "platform/data/RecordSetReader_p.h"
#include "platform/data/RecordSetSchema.h"
#include "platform/data/RecordStore.h"

#include <QHash>
#include <QIODevice>

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;
using namespace RecordSetReading;

namespace {

// Rows are parsed as a document in windows of about this size.
constexpr qsizetype WindowBytes = 1 << 20;
// A head (root and schema) larger than this is not a record set.
constexpr qsizetype MaxHeadBytes = 64 << 20;
// A text column stops sharing equal values once it has this many distinct
// ones and they are more than half of its rows: its values are unique.
constexpr qsizetype MaxSharedTexts = 1 << 16;

// Literal tabs and line breaks in attribute values become spaces, while those written as character
// references are kept. Comments, processing instructions and CDATA sections are left out of the
// tree, so the readers below meet few node types besides elements.
constexpr unsigned ParseOptions = pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol;

// Shortens document text for an error message. The cut is at 60 bytes, not characters, so a long
// value may end in a replacement character.
QString Quoted(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(std::min<size_t>(s.size(), 60)));
}

// The name without its prefix: "rs:data" gives "data", and "data" gives itself. The result is a
// view into the argument and lives no longer than that.
std::string_view LocalName(std::string_view qname)
{
    const size_t colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// Empty for a name without a colon, which NamespaceOf then looks up as the default namespace.
std::string_view Prefix(std::string_view qname)
{
    const size_t colon = qname.find(':');
    return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

// The namespace a prefix stands for at a node: its own declarations first,
// then its ancestors'.
std::string_view NamespaceOf(pugi::xml_node node, std::string_view prefix)
{
    // An owned string, because pugixml looks attributes up by a null-terminated name. The prefix
    // "rs" is looked up as "xmlns:rs", no prefix as "xmlns".
    std::string decl = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (; node; node = node.parent()) {
        // The walk ends at the document node, which is no element and carries no declarations.
        if (node.type() != pugi::node_element)
            continue;
        if (pugi::xml_attribute a = node.attribute(decl.c_str()))
            return a.value();
    }
    // This prefix is bound by the XML namespaces standard itself and needs no declaration.
    if (prefix == "xml")
        return "http://www.w3.org/XML/1998/namespace";
    // An undeclared prefix looks the same as no namespace. For a node of a window that is normal,
    // since the declarations of the root and of rs:data are outside its tree; Resolve adds those.
    return std::string_view();
}

// Compares by namespace URI, so a document may choose other prefixes than the usual ones.
bool Is(pugi::xml_node node, std::string_view ns, std::string_view local)
{
    const std::string_view name = node.name();
    return LocalName(name) == local && NamespaceOf(node, Prefix(name)) == ns;
}

// An attribute by namespace and local name; unprefixed attributes have no
// namespace.
pugi::xml_attribute AttributeNs(pugi::xml_node node, std::string_view ns, std::string_view local)
{
    // With an empty ns only unprefixed attributes match, so a column's "name" and its "rs:name"
    // are told apart. When nothing matches, the null attribute returned has an empty value(), and
    // callers use that without a check.
    for (pugi::xml_attribute a : node.attributes()) {
        const std::string_view name = a.name();
        if (LocalName(name) != local)
            continue;
        const std::string_view prefix = Prefix(name);
        if (ns.empty() ? prefix.empty() : (!prefix.empty() && NamespaceOf(node, prefix) == ns))
            return a;
    }
    return pugi::xml_attribute();
}

// The distinct texts of a column by their UTF-8 form: an open-addressing
// table of text ids over one arena of the keys.
class TTextTable
{
public:
    // Doubles as the mark of a free slot, so this id must not be inserted.
    static constexpr quint32 None = TColumnData::NullText;

    // The id of a key, or None.
    quint32 Find(std::string_view key, size_t hash) const
    {
        if (m_slots.empty())
            return None;
        // Linear probing from the hashed slot. The loop has no other bound than a free slot, and
        // Insert guarantees one by keeping the table at most half full.
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot &slot = m_slots[i];
            if (slot.Id == None)
                return None;
            if (slot.Hash == quint32(hash) && Key(slot.Index) == key)
                return slot.Id;
        }
    }

    // Expects a key that is not in the table yet, as there is no check for duplicates; callers
    // have searched with Find first.
    void Insert(std::string_view key, size_t hash, quint32 id)
    {
        // Grows before the table would be more than half full. With 64 slots the 32nd key still
        // fits (64 > 64 is false), and the 33rd doubles the table to 128. An empty table grows
        // here on its first key.
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        // m_offsets holds one entry more than there are keys: key i lies between offsets i and i +
        // 1. The index must be taken before the new end is pushed.
        const quint32 index = quint32(m_offsets.size() - 1);
        m_arena.append(key);
        m_offsets.push_back(quint32(m_arena.size()));
        size_t i = hash & m_mask;
        while (m_slots[i].Id != None)
            i = (i + 1) & m_mask;
        m_slots[i] = Slot{quint32(hash), id, index};
        ++m_count;
    }

    size_t Count() const { return m_count; }
    void Clear()
    {
        // New containers are assigned because clear() would keep the capacity, and this is called
        // to give the memory back. m_offsets returns to its single 0, which the next Insert relies
        // on.
        m_slots = std::vector<Slot>();
        m_arena = std::string();
        m_offsets = std::vector<quint32>{0};
        m_count = 0;
        m_mask = 0;
    }

    // The length goes into the seed because the last one to seven bytes are padded with zeros:
    // without it a key and the same key followed by zero bytes could hash alike. The bytes are
    // read in the machine's order, so the values are good only within the running process.
    static size_t Hash(std::string_view key)
    {
        // Eight bytes at a time; the keys are short.
        quint64 h = 0x9e3779b97f4a7c15ull ^ key.size();
        const char *p = key.data();
        size_t n = key.size();
        auto mix = [&h](quint64 v) {
            h ^= v;
            h *= 0xbf58476d1ce4e5b9ull;
            h ^= h >> 31;
        };
        for (; n >= 8; n -= 8, p += 8) {
            // Copied with memcpy because the key may start at an address that is not aligned for a
            // quint64.
            quint64 v;
            std::memcpy(&v, p, 8);
            mix(v);
        }
        if (n > 0) {
            quint64 v = 0;
            std::memcpy(&v, p, n);
            mix(v);
        }
        return size_t(h ^ (h >> 29));
    }

private:
    // Hash keeps the low 32 bits only, as a quick test before the keys themselves are compared.
    struct Slot
    {
        quint32 Hash = 0;
        quint32 Id = None;
        quint32 Index = 0; // the key in the arena
    };

    std::string_view Key(quint32 index) const
    {
        return std::string_view(m_arena).substr(m_offsets[index], m_offsets[index + 1] - m_offsets[index]);
    }

    // Doubles the table, from 64 slots at first. The size stays a power of two, which m_mask
    // depends on. The hash is worked out again from the key, since a slot does not hold all of it;
    // ids and arena positions are unchanged.
    void Grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        const size_t size = old.empty() ? 64 : old.size() * 2;
        m_slots.assign(size, Slot());
        m_mask = size - 1;
        for (const Slot &slot : old) {
            if (slot.Id == None)
                continue;
            size_t i = Hash(Key(slot.Index)) & m_mask;
            while (m_slots[i].Id != None)
                i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::string m_arena;
    std::vector<quint32> m_offsets{0};
    size_t m_count = 0;
    size_t m_mask = 0;
};

// How one column is read from row attributes.
struct TColumnReader
{
    QByteArray Alias; // the attribute name in rows
    TFieldType Type = ftUnknown;
    TColumnData::TStorage Storage = TColumnData::TStorage::Text;
    QString Name;
    // Text columns: equal values share one text; the last value is checked
    // first (rows of a document repeat their header columns).
    TTextTable Shared;
    // Turned off for good by ShareText when the values of the column hardly repeat.
    bool Sharing = true;
    std::string LastText;
    // NullText means that there is no last text. LastText cannot say so by being empty, because an
    // empty text is a value like any other.
    quint32 LastId = TColumnData::NullText;
    // Date-time columns: the last text and its code.
    std::string LastDate;
    qint64 LastCode = 0;
};

} // namespace

// The state of one read. Names and values taken from Buffer or Window are views that end when
// either changes, so what must outlast a step is copied into the strings here.
struct TRecordSetReader::TPrivate
{
    // Head lasts up to the rs:data start tag, Rows up to its end tag, Tail up to the end tag of
    // the root. Done accepts nothing but blanks and markup without content; Failed is final.
    enum class TPhase { Head, Rows, Tail, Done, Failed };

    TPhase Phase = TPhase::Head;
    QByteArray Buffer;
    // The offset in Buffer of the first byte not yet scanned. Dropped + Scan is the position in
    // the whole input, which error messages report.
    qsizetype Scan = 0;
    qint64 Dropped = 0; // input bytes before Buffer
    // The number of elements open at Scan: 1 inside the root, 2 directly inside rs:data, more
    // inside a row or one of its wrappers.
    int Depth = 0;
    bool Started = false;
    std::string RootName;
    std::string DataName;
    // Offsets in Buffer of the complete elements under rs:data that are still to be read, -1 when
    // there are none. WindowStart is set at a start tag, WindowEnd only once an element at that
    // level is closed.
    qsizetype WindowStart = -1;
    qsizetype WindowEnd = -1;
    // The size of the whole input in bytes, 0 when unknown. It serves only to reserve rows, so a
    // wrong value costs memory or time but does not change the result.
    qint64 ExpectedSize = 0;
    QString Error;

    std::shared_ptr<TRecordStore> Store;
    std::vector<TColumnReader> Columns;
    QHash<QByteArray, int> ColumnByAlias;
    // For each column, the RowStamp of the last row that gave it a value. Raising the stamp makes
    // all entries stale at once, so nothing is cleared between rows.
    std::vector<quint64> Seen;
    quint64 RowStamp = 0;
    // Namespaces in scope inside rs:data: prefix -> URI.
    std::vector<std::pair<std::string, std::string>> Scope;
    std::string RowElement = "row";
    // The full name rows have under the declarations around them, such as "z:row". It stays empty
    // when no prefix in scope stands for the row namespace.
    std::string RowQName;
    bool Reserved = false;
    pugi::xml_document Window;

    // Ends the read and returns false, so that callers can return its result directly. The first
    // message is kept if it is called again. The store and the buffer are gone afterwards: a
    // caller must not touch Store, or views into Buffer, once this or a method that may call it
    // has returned false.
    bool Fail(const QString &message, qint64 offset = -1)
    {
        if (Phase != TPhase::Failed) {
            Phase = TPhase::Failed;
            Error = offset >= 0 ? u"%1 (at byte %2)"_s.arg(message).arg(offset) : message;
        }
        Buffer.clear();
        Store.reset();
        return false;
    }

    // Searches from the back, because ReadHead appends the declarations of the root first and
    // those of rs:data last; the innermost one wins.
    std::string_view ScopeNamespace(std::string_view prefix) const
    {
        for (auto it = Scope.rbegin(); it != Scope.rend(); ++it) {
            if (it->first == prefix)
                return it->second;
        }
        return std::string_view();
    }

    bool Pump(bool final);
    /// Reads what was appended to Buffer after oldSize.
    bool FeedBuffered(qsizetype oldSize);
    bool ReadHead(qsizetype headEnd, bool dataClosed);
    bool ReadWindow();
    bool ReadTopLevel(pugi::xml_node node);
    bool ReadRow(pugi::xml_node node);
    /// Reads a row attribute's value into its column: appended, or set in
    /// lateRow when the column's slot was already appended.
    bool StoreValue(int column, std::string_view value, int lateRow);
    // StoreValue by the column's storage: the value parsed, then appended or
    // set in lateRow.
    bool StoreText(int column, std::string_view value, int lateRow);
    bool StoreInteger(int column, std::string_view value, int lateRow);
    bool StoreFloat(int column, std::string_view value, int lateRow);
    bool StoreDecimal(int column, std::string_view value, int lateRow);
    bool StoreBoolean(int column, std::string_view value, int lateRow);
    bool StoreDateTime(int column, std::string_view value, int lateRow);
    bool StoreBytes(int column, std::string_view value, int lateRow);
    // Fails the read for a value that is not of its column's kind.
    bool Invalid(int column, std::string_view value, const char *kind);
    // Sets the value of a column given after one that follows it (its slot
    // already holds a null).
    bool SetLate(int column, int lateRow, const QVariant &value);
    // The text of a text column's value (a GUID in its standard form);
    // nothing, the read failed, for a GUID that is not one.
    std::optional<QString> TextValue(int column, std::string_view value);
    // The id of a text the column has read before, from its last text or its
    // shared texts (hash: the value's, when it was worked out); NullText for
    // a new one.
    quint32 KnownTextId(TColumnReader &reader, std::string_view value, size_t &hash);
    // Remembers a new text for the values that repeat it, while sharing pays.
    void ShareText(int column, std::string_view value, size_t hash, quint32 id);
    void Drop(qsizetype count);
    /// The namespace of a prefix at a node of a window: its own declarations,
    /// then those in scope inside rs:data.
    std::string_view Resolve(pugi::xml_node node, std::string_view prefix) const
    {
        const std::string_view ns = NamespaceOf(node, prefix);
        return ns.empty() ? ScopeNamespace(prefix) : ns;
    }
};

// Removes bytes from the front of Buffer and shifts each offset by the same amount. After a head
// of 5000 bytes, Drop(5000) takes Scan from 5000 to 0 and Dropped from 0 to 5000, so the position
// in the input stays the same. A new offset into Buffer has to be adjusted here too.
void TRecordSetReader::TPrivate::Drop(qsizetype count)
{
    if (count <= 0)
        return;
    Buffer.remove(0, count);
    Dropped += count;
    Scan -= count;
    if (WindowStart >= 0)
        WindowStart = std::max<qsizetype>(WindowStart - count, 0);
    if (WindowEnd >= 0)
        WindowEnd -= count;
}

// Scans as far as the buffer holds complete markup. It finds only where elements start and end;
// attributes and the nesting inside rows are checked when pugixml parses the head or the window.
bool TRecordSetReader::TPrivate::Pump(bool final)
{
    while (Phase != TPhase::Failed && Scan < Buffer.size()) {
        // Fetched anew on each pass, since Drop and ReadWindow may change or move the buffer.
        const char *base = Buffer.constData();
        const char *p = base + Scan;
        const char *end = base + Buffer.size();
        if (*p != '<') {
            const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
            const char *textEnd = lt ? lt : end;
            // Text is allowed only inside the schema and inside records.
            const bool textAllowed = (Phase == TPhase::Head && Depth >= 1) || (Phase == TPhase::Rows && Depth > 2);
            if (!textAllowed) {
                for (const char *t = p; t < textEnd; ++t) {
                    if (!IsBlank(*t))
                        return Fail(Phase == TPhase::Head ? u"Not a record set: text outside the document element"_s
                                                          : u"Unexpected text in the record set"_s,
                                    Dropped + (t - base));
                }
            }
            // Text need not be complete to be passed over: if the chunk ends within it, the next
            // call goes on from there. Text inside the head or a row stays in Buffer for the
            // parser.
            Scan = textEnd - base;
            continue;
        }
        const TMarkup m = ScanMarkup(p, end);
        // Leaves the loop with Scan still at the "<", so the markup is scanned again from its
        // start when more bytes have come.
        if (m.Kind == TMarkup::Incomplete)
            break;
        if (m.Kind == TMarkup::Unsupported)
            return Fail(u"Not a record set: document type declarations are not supported"_s, Dropped + Scan);
        const qsizetype start = Scan;
        const qsizetype markupEnd = m.End - base;
        // Must be set before the switch: Drop(markupEnd) below subtracts from Scan and has to
        // bring it to 0.
        Scan = markupEnd;
        switch (m.Kind) {
        case TMarkup::Other:
            break;
        case TMarkup::CData:
            if (!((Phase == TPhase::Head && Depth >= 1) || (Phase == TPhase::Rows && Depth > 2)))
                return Fail(u"Unexpected character data in the record set"_s, Dropped + start);
            break;
        case TMarkup::StartTag:
            if (Phase == TPhase::Head) {
                if (Depth == 0) {
                    if (Started)
                        return Fail(u"Not a record set: more than one document element"_s, Dropped + start);
                    Started = true;
                    RootName = std::string(m.Name);
                    if (m.SelfClosing)
                        return Fail(u"Not a record set: the schema is missing"_s, Dropped + start);
                    Depth = 1;
                } else if (Depth == 1 && LocalName(m.Name) == "data") {
                    // Only the local name was compared so far; ReadHead checks the namespace. The
                    // name is kept with its prefix because the end tag has to repeat it in full.
                    DataName = std::string(m.Name);
                    if (!ReadHead(markupEnd, m.SelfClosing))
                        return false;
                    Drop(markupEnd);
                    // A self-closing rs:data is a record set without rows: its element is already
                    // closed, so the scan continues in the root at depth 1.
                    Phase = m.SelfClosing ? TPhase::Tail : TPhase::Rows;
                    Depth = m.SelfClosing ? 1 : 2;
                } else if (!m.SelfClosing) {
                    ++Depth;
                }
                // The whole head stays buffered until rs:data is found, so the limit keeps other
                // large XML from being collected to its end.
                if (Phase == TPhase::Head && Buffer.size() > MaxHeadBytes)
                    return Fail(u"Not a record set: no rs:data element"_s);
            } else if (Phase == TPhase::Rows) {
                if (Depth == 2 && WindowStart < 0)
                    WindowStart = start;
                // A self-closing element directly under rs:data is complete at once and extends
                // the window; any other does so when its end tag brings the depth back to 2.
                if (m.SelfClosing) {
                    if (Depth == 2)
                        WindowEnd = markupEnd;
                } else {
                    ++Depth;
                }
            } else if (Phase == TPhase::Tail) {
                return Fail(u"Unexpected element after the record set data"_s, Dropped + start);
            } else {
                return Fail(u"Unexpected content after the document element"_s, Dropped + start);
            }
            break;
        case TMarkup::EndTag:
            if (Phase == TPhase::Head) {
                if (--Depth <= 0)
                    return Fail(u"Not a record set: no rs:data element"_s, Dropped + start);
            } else if (Phase == TPhase::Rows) {
                // At depth 2 the end tag must be that of rs:data. End tags further in are only
                // counted here; a wrong name among them fails in ReadWindow, when the window is
                // parsed.
                if (Depth == 2) {
                    if (m.Name != DataName)
                        return Fail(u"Mismatched end tag </%1>"_s.arg(Quoted(m.Name)), Dropped + start);
                    // The remaining rows must be read before the phase changes, because in the
                    // Tail phase the buffer is dropped up to Scan.
                    if (!ReadWindow())
                        return false;
                    Depth = 1;
                    Phase = TPhase::Tail;
                } else if (--Depth == 2) {
                    WindowEnd = markupEnd;
                }
            } else if (Phase == TPhase::Tail) {
                if (Depth != 1 || m.Name != RootName)
                    return Fail(u"Mismatched end tag </%1>"_s.arg(Quoted(m.Name)), Dropped + start);
                Depth = 0;
                Phase = TPhase::Done;
            } else {
                return Fail(u"Unexpected content after the document element"_s, Dropped + start);
            }
            break;
        default:
            break;
        }
        // Only between elements of rs:data, so that a window holds whole ones. With rows of 300
        // bytes it is read after the 3496th (1,048,800 bytes, past 1,048,576). A single larger
        // element makes a larger window.
        if (Phase == TPhase::Rows && Depth == 2 && WindowEnd >= 0
            && WindowEnd - std::max<qsizetype>(WindowStart, 0) >= WindowBytes) {
            if (!ReadWindow())
                return false;
        }
    }
    if (Phase == TPhase::Failed)
        return false;
    // Keep only what is still needed: the head while reading it, the rows not
    // yet read as a window, or the markup not yet complete.
    if (Phase == TPhase::Rows) {
        const qsizetype keep = WindowStart >= 0 ? WindowStart : Scan;
        // Removing bytes may move the rest of the buffer, so it waits until more than half of it,
        // or more than a window, can go.
        if (keep > (Buffer.size() >> 1) || keep > WindowBytes)
            Drop(keep);
    } else if (Phase == TPhase::Tail || Phase == TPhase::Done) {
        Drop(Scan);
    }
    // At the end of the input the root must have been closed; rows already read do not make a
    // cut-off text valid.
    if (final) {
        if (Phase == TPhase::Done)
            return true;
        if (!Started)
            return Fail(u"Not a record set: the text holds no document"_s);
        return Fail(u"The record set text ends before it is complete"_s, Dropped + Buffer.size());
    }
    return true;
}

// Parses the buffered head and sets up the store, the column readers and the namespaces for the
// rows. The text stops right after the rs:data start tag, so the missing end tags are appended to
// a copy: "</rs:data></xml>" for those names, or only the root's when rs:data closed itself.
bool TRecordSetReader::TPrivate::ReadHead(qsizetype headEnd, bool dataClosed)
{
    // The head as a document of its own: the data element and the root closed.
    QByteArray head(Buffer.constData(), headEnd);
    if (!dataClosed)
        head += "</" + QByteArray::fromStdString(DataName) + '>';
    head += "</" + QByteArray::fromStdString(RootName) + '>';
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(head.constData(), size_t(head.size()), ParseOptions, pugi::encoding_utf8);
    if (!parsed)
        return Fail(u"Not a record set: %1"_s.arg(QString::fromLatin1(parsed.description())),
                    Dropped + qint64(parsed.offset));
    const pugi::xml_node root = doc.document_element();
    pugi::xml_node schema;
    pugi::xml_node data;
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (!schema && Is(child, RecordSetSchema::SchemaNamespace, "Schema"))
            schema = child;
        // The head was cut after the data element, so the one wanted is the last child of the
        // root; an earlier element of the same name is passed over.
        if (std::string_view(child.name()) == DataName && !child.next_sibling())
            data = child;
    }
    if (!schema)
        return Fail(u"Not a record set: the schema is missing"_s);
    if (!data || !Is(data, RecordSetSchema::RowsetNamespace, "data"))
        return Fail(u"Not a record set: no rs:data element"_s);

    pugi::xml_node elementType;
    for (pugi::xml_node child : schema.children()) {
        if (child.type() == pugi::node_element && Is(child, RecordSetSchema::SchemaNamespace, "ElementType")) {
            elementType = child;
            break;
        }
    }
    if (!elementType)
        return Fail(u"Not a record set: the schema describes no rows"_s);
    // The schema names the element that rows use; without a name the default "row" stays.
    if (pugi::xml_attribute name = AttributeNs(elementType, "", "name"))
        RowElement = name.value();

    TFieldDefs defs;
    for (pugi::xml_node column : elementType.children()) {
        if (column.type() != pugi::node_element || !Is(column, RecordSetSchema::SchemaNamespace, "AttributeType"))
            continue;
        // The name attribute is what rows use for the column. The field takes its name from
        // rs:name when there is one, and this alias otherwise.
        const std::string_view alias = AttributeNs(column, "", "name").value();
        if (alias.empty())
            return Fail(u"A column of the schema has no name"_s);
        pugi::xml_node typeNode;
        for (pugi::xml_node child : column.children()) {
            if (child.type() == pugi::node_element && Is(child, RecordSetSchema::SchemaNamespace, "datatype")) {
                typeNode = child;
                break;
            }
        }
        // Type facets are on s:datatype, or on the column itself.
        auto facet = [&](std::string_view ns, std::string_view local) -> std::string_view {
            if (typeNode) {
                if (pugi::xml_attribute a = AttributeNs(typeNode, ns, local))
                    return a.value();
            }
            return AttributeNs(column, ns, local).value();
        };
        RecordSetSchema::TColumnTypeInfo info;
        info.Type = facet(RecordSetSchema::DataTypeNamespace, "type");
        info.DbType = facet(RecordSetSchema::RowsetNamespace, "dbtype");
        info.Precision = ToInt(facet(RecordSetSchema::RowsetNamespace, "precision"));
        info.Scale = ToInt(facet(RecordSetSchema::RowsetNamespace, "scale"));
        info.FixedLength = IsTrue(facet(RecordSetSchema::RowsetNamespace, "fixedlength"));
        info.Long = IsTrue(facet(RecordSetSchema::RowsetNamespace, "long"));
        info.AutoIncrement = IsTrue(facet(RecordSetSchema::RowsetNamespace, "autoincrement"));
        const std::optional<TFieldType> type = RecordSetSchema::FieldTypeOf(info);
        const std::string_view realName = AttributeNs(column, RecordSetSchema::RowsetNamespace, "name").value();
        const QString name = QString::fromUtf8(realName.empty() ? alias : realName);
        if (!type)
            return Fail(u"Unknown data type '%1' of column '%2'"_s.arg(Quoted(info.Type), name));

        TFieldDef def;
        def.Name = name;
        def.DataType = *type;
        const int maxLength = ToInt(facet(RecordSetSchema::DataTypeNamespace, "maxLength"));
        if (DataTypes::IsStringType(*type))
            def.Size = maxLength;
        else if (*type == ftGuid)
            def.Size = 38;
        def.Precision = info.Precision;
        // Currency has a fixed scale of 4 whatever the schema says. Other decimal types are held
        // between 0 and 38, so a scale of 50 becomes 38 and -1 becomes 0; the remaining types get
        // 0.
        def.Scale = DataTypes::IsDecimalType(*type) ? (*type == ftCurrency ? 4 : std::clamp(info.Scale, 0, 38)) : 0;
        const bool nullable = IsTrue(AttributeNs(column, RecordSetSchema::RowsetNamespace, "nullable").value());
        def.Required = !nullable;
        def.BaseTable = QString::fromUtf8(AttributeNs(column, RecordSetSchema::RowsetNamespace, "basetable").value());
        def.BaseColumn = QString::fromUtf8(AttributeNs(column, RecordSetSchema::RowsetNamespace, "basecolumn").value());
        def.KeyColumn = IsTrue(AttributeNs(column, RecordSetSchema::RowsetNamespace, "keycolumn").value());

        TColumnReader reader;
        reader.Alias = QByteArray(alias.data(), qsizetype(alias.size()));
        reader.Type = *type;
        reader.Storage = TColumnData::StorageOf(*type);
        reader.Name = name;
        // Rows find their column by this name, so two columns with the same one could not be told
        // apart. The comparison is by bytes and respects case.
        if (ColumnByAlias.contains(reader.Alias))
            return Fail(u"Column '%1' appears twice in the schema"_s.arg(name));
        // The index is taken before the push. Columns, the field definitions and Seen must keep
        // the same order, because one column number is used for all of them.
        ColumnByAlias.insert(reader.Alias, int(Columns.size()));
        Columns.push_back(std::move(reader));
        defs.Add(def);
    }
    Store = std::make_shared<TRecordStore>(defs);
    Seen.assign(Columns.size(), 0);

    // The namespaces in scope inside rs:data.
    std::vector<pugi::xml_node> chain;
    // Collects the elements from rs:data outwards and then goes through them in reverse, so that
    // Scope lists the outermost declarations first, as ScopeNamespace expects.
    for (pugi::xml_node n = data; n && n.type() == pugi::node_element; n = n.parent())
        chain.push_back(n);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (pugi::xml_attribute a : it->attributes()) {
            const std::string_view name = a.name();
            if (name == "xmlns")
                Scope.emplace_back(std::string(), std::string(a.value()));
            else if (name.substr(0, 6) == "xmlns:")
                Scope.emplace_back(std::string(name.substr(6)), std::string(a.value()));
        }
    }
    for (auto it = Scope.rbegin(); it != Scope.rend(); ++it) {
        // The second test skips a prefix that an inner element has bound to another namespace: its
        // outer declaration is still in Scope but no longer holds.
        if (it->second == RecordSetSchema::RowNamespace && ScopeNamespace(it->first) == RecordSetSchema::RowNamespace) {
            RowQName = it->first.empty() ? RowElement : it->first + ':' + RowElement;
            break;
        }
    }
    return true;
}

// Reads the rows gathered between WindowStart and WindowEnd and empties the window. Having none is
// no error, as with an rs:data that holds only blanks.
bool TRecordSetReader::TPrivate::ReadWindow()
{
    if (WindowStart < 0 || WindowEnd <= WindowStart) {
        WindowStart = WindowEnd = -1;
        return true;
    }
    // The parser writes into Buffer itself, and the names and values of the nodes point into it.
    // Buffer must therefore stay untouched until Window is reset. The overwritten bytes lie before
    // Scan and are not scanned again.
    char *start = Buffer.data() + WindowStart;
    const size_t size = size_t(WindowEnd - WindowStart);
    const pugi::xml_parse_result parsed =
        Window.load_buffer_inplace(start, size, ParseOptions | pugi::parse_fragment, pugi::encoding_utf8);
    if (!parsed)
        return Fail(u"Malformed record set: %1"_s.arg(QString::fromLatin1(parsed.description())),
                    Dropped + WindowStart + qint64(parsed.offset));
    const int rowsBefore = Store->RowCount();
    for (pugi::xml_node node : Window.children()) {
        if (node.type() != pugi::node_element)
            continue;
        if (!ReadTopLevel(node))
            return false;
    }
    if (!Reserved && ExpectedSize > 0 && Store->RowCount() > rowsBefore) {
        // Reserve once, from the density of the first window.
        Reserved = true;
        // For example, a first window of 1,048,576 bytes with 4,096 rows has 256 bytes per row; an
        // input of 10,485,760 bytes then gives 40,960 rows, and with 2 percent and 16 rows added
        // 41,795 are reserved. A window without rows leaves the decision to a later one.
        const double perRow = double(WindowEnd - WindowStart) / (Store->RowCount() - rowsBefore);
        const qint64 estimate = qint64(double(ExpectedSize) / perRow * 1.02) + 16;
        if (estimate < std::numeric_limits<int>::max())
            Store->Reserve(int(estimate));
    }
    // Releases the nodes before Buffer, which they point into, can change.
    Window.reset();
    WindowStart = WindowEnd = -1;
    return true;
}

// Takes one element directly under rs:data: a row, or a wrapper of the rowset namespace for
// pending changes. Whatever is not recognized fails the read, so that no records are lost
// silently.
bool TRecordSetReader::TPrivate::ReadTopLevel(pugi::xml_node node)
{
    const std::string_view name = node.name();
    // Comparing the full name spares the usual row a namespace lookup. A row that redeclares its
    // own prefix also gets through here; ReadRow checks for that at its end.
    if (!RowQName.empty() && name == RowQName)
        return ReadRow(node);
    const std::string_view ns = Resolve(node, Prefix(name));
    const std::string_view local = LocalName(name);
    if (ns == RecordSetSchema::RowNamespace && local == RowElement)
        return ReadRow(node);
    if (ns == RecordSetSchema::RowsetNamespace) {
        // Deleted records are skipped along with everything inside the element.
        if (local == "delete")
            return true;
        if (local == "insert" || local == "update") {
            // Inserted and changed records with their current values; the
            // original values of changed records are not kept.
            for (pugi::xml_node child : node.children()) {
                if (child.type() != pugi::node_element)
                    continue;
                const std::string_view childName = child.name();
                const std::string_view childNs = Resolve(child, Prefix(childName));
                if (childNs == RecordSetSchema::RowNamespace && LocalName(childName) == RowElement) {
                    if (!ReadRow(child))
                        return false;
                } else if (!(childNs == RecordSetSchema::RowsetNamespace && LocalName(childName) == "original")) {
                    return Fail(u"Unexpected element <%1> in the record set data"_s.arg(Quoted(childName)));
                }
            }
            return true;
        }
    }
    return Fail(u"Unexpected element <%1> in the record set data"_s.arg(Quoted(name)));
}

// Appends one slot to each column. With columns a, b, c and a row that gives c and then a, c first
// appends nulls to a and b and moves next to 3; a then lies before next, so its null is replaced
// through lateRow. b keeps its null, as a column without an attribute is null.
bool TRecordSetReader::TPrivate::ReadRow(pugi::xml_node node)
{
    ++RowStamp;
    const int columnCount = int(Columns.size());
    int next = 0; // the next column to append
    bool declaresNamespaces = false;
    for (pugi::xml_attribute a : node.attributes()) {
        const char *name = a.name();
        int column = -1;
        // Attributes normally come in column order.
        if (next < columnCount && std::strcmp(Columns[size_t(next)].Alias.constData(), name) == 0) {
            column = next;
        } else {
            const size_t len = std::strlen(name);
            // The name is wrapped without copying it, as the key is needed only for this lookup.
            column = ColumnByAlias.value(QByteArray::fromRawData(name, qsizetype(len)), -1);
            if (column < 0) {
                const std::string_view qname(name, len);
                if (qname == "xmlns" || qname.substr(0, 6) == "xmlns:") {
                    declaresNamespaces = true;
                    continue;
                }
                const std::string_view prefix = Prefix(qname);
                if (!prefix.empty() && Resolve(node, prefix) == RecordSetSchema::RowsetNamespace)
                    continue; // row metadata of the rowset namespace
                return Fail(u"Row %1: attribute '%2' is not a column of the schema"_s.arg(Store->RowCount() + 1)
                                .arg(Quoted(qname)));
            }
        }
        // pugixml accepts an attribute that is given twice; without this test the second value
        // would quietly replace the first.
        if (Seen[size_t(column)] == RowStamp)
            return Fail(
                u"Row %1: column '%2' given twice"_s.arg(Store->RowCount() + 1).arg(Columns[size_t(column)].Name));
        Seen[size_t(column)] = RowStamp;
        const std::string_view value = a.value();
        if (column >= next) {
            // Columns passed over get their null now, because each column has to hold a slot for
            // the row before it is committed.
            for (; next < column; ++next)
                Store->Column(next).AppendNull();
            if (!StoreValue(column, value, -1))
                return false;
            next = column + 1;
        } else if (!StoreValue(column, value, Store->Column(column).Size() - 1)) {
            return false;
        }
    }
    for (; next < columnCount; ++next)
        Store->Column(next).AppendNull();
    Store->CommitAppendedRow();
    if (declaresNamespaces) {
        // The row's own declarations may have changed what its name means.
        const std::string_view qname = node.name();
        if (Resolve(node, Prefix(qname)) != RecordSetSchema::RowNamespace || LocalName(qname) != RowElement)
            return Fail(u"Unexpected element <%1> in the record set data"_s.arg(Quoted(qname)));
    }
    return true;
}

// Chooses the method by the column's storage. A lateRow of -1 appends the value; any other number
// is the row whose null it replaces. Each method parses before it stores, so a bad value fails the
// read without entering the column.
bool TRecordSetReader::TPrivate::StoreValue(int column, std::string_view value, int lateRow)
{
    using S = TColumnData::TStorage;
    switch (Columns[size_t(column)].Storage) {
    case S::Text:
        return StoreText(column, value, lateRow);
    case S::Integer:
        return StoreInteger(column, value, lateRow);
    case S::Float:
        return StoreFloat(column, value, lateRow);
    case S::Decimal:
        return StoreDecimal(column, value, lateRow);
    case S::Boolean:
        return StoreBoolean(column, value, lateRow);
    case S::DateTime:
        return StoreDateTime(column, value, lateRow);
    case S::Bytes:
        return StoreBytes(column, value, lateRow);
    }
    return true;
}

// The row number and the column name are put into the message before Fail discards the store. The
// result is false, for the caller to return.
bool TRecordSetReader::TPrivate::Invalid(int column, std::string_view value, const char *kind)
{
    return Fail(u"Row %1: value '%2' of column '%3' is not a valid %4"_s.arg(Store->RowCount() + 1)
                    .arg(Quoted(value), Columns[size_t(column)].Name, QLatin1StringView(kind)));
}

// Set may throw for a value it does not take; the exception ends here as a failed read, like the
// other errors of the reader.
bool TRecordSetReader::TPrivate::SetLate(int column, int lateRow, const QVariant &value)
{
    try {
        Store->Column(column).Set(lateRow, value);
    } catch (const Exception &e) {
        return Fail(e.Message());
    }
    return true;
}

std::optional<QString> TRecordSetReader::TPrivate::TextValue(int column, std::string_view value)
{
    QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
    if (Columns[size_t(column)].Type == ftGuid) {
        try {
            text = DataTypes::ConvertValue(text, ftGuid).toString();
        } catch (const EConvertError &) {
            Invalid(column, value, "GUID");
            return std::nullopt;
        }
    }
    return text;
}

quint32 TRecordSetReader::TPrivate::KnownTextId(TColumnReader &reader, std::string_view value, size_t &hash)
{
    // The test for NullText matters at the start, when LastText is empty and would otherwise match
    // an empty value without having an id.
    if (reader.LastId != TColumnData::NullText && std::string_view(reader.LastText) == value)
        return reader.LastId;
    if (!reader.Sharing)
        return TColumnData::NullText;
    // Handed back so that ShareText need not work it out again. It remains unset only when the
    // text was known or the column no longer shares, and in neither case is it used.
    hash = TTextTable::Hash(value);
    const quint32 id = reader.Shared.Find(value, hash);
    if (id == TTextTable::None)
        return TColumnData::NullText;
    reader.LastText.assign(value);
    reader.LastId = id;
    return id;
}

void TRecordSetReader::TPrivate::ShareText(int column, std::string_view value, size_t hash, quint32 id)
{
    TColumnReader &reader = Columns[size_t(column)];
    if (!reader.Sharing)
        return;
    // A column of mostly different texts stops sharing them.
    if (reader.Shared.Count() >= size_t(MaxSharedTexts)
        && reader.Shared.Count() * 2 > size_t(Store->Column(column).Size())) {
        // With 65,536 distinct texts in 100,000 rows sharing ends, since 131,072 is more than
        // 100,000; in 200,000 rows it would go on. Only the lookup table is emptied: the texts and
        // ids already in the column stay as they are. LastId is reset too, so later values are all
        // added as new texts.
        reader.Sharing = false;
        reader.Shared.Clear();
        reader.LastText.clear();
        reader.LastId = TColumnData::NullText;
        return;
    }
    // The key is the value as the document has it, not the converted text. A repeated GUID is thus
    // converted once, and two spellings of the same GUID get separate entries.
    reader.Shared.Insert(value, hash, id);
    reader.LastText.assign(value);
    reader.LastId = id;
}

bool TRecordSetReader::TPrivate::StoreText(int column, std::string_view value, int lateRow)
{
    // A late value goes through Set, without looking up or sharing its text.
    if (lateRow >= 0) {
        const std::optional<QString> text = TextValue(column, value);
        return text && SetLate(column, lateRow, *text);
    }
    TColumnReader &reader = Columns[size_t(column)];
    TColumnData &data = Store->Column(column);
    size_t hash = 0;
    if (const quint32 known = KnownTextId(reader, value, hash); known != TColumnData::NullText) {
        data.AppendTextId(known);
        return true;
    }
    const std::optional<QString> text = TextValue(column, value);
    if (!text)
        return false;
    // The value is appended before ShareText, which compares the number of distinct texts with the
    // column's size and so counts this row too.
    const quint32 id = data.AddText(*text);
    data.AppendTextId(id);
    ShareText(column, value, hash, id);
    return true;
}

bool TRecordSetReader::TPrivate::StoreInteger(int column, std::string_view value, int lateRow)
{
    const std::optional<qint64> parsed = AsciiNumber::ParseInt64(value);
    // A number that parses may still be too large for the column's field type, so both tests are
    // needed.
    if (!parsed || !IntegerInRange(Columns[size_t(column)].Type, *parsed))
        return Invalid(column, value, "integer");
    if (lateRow >= 0)
        return SetLate(column, lateRow, *parsed);
    Store->Column(column).AppendInteger(*parsed);
    return true;
}

bool TRecordSetReader::TPrivate::StoreFloat(int column, std::string_view value, int lateRow)
{
    const std::optional<double> parsed = AsciiNumber::ParseDouble(value);
    if (!parsed)
        return Invalid(column, value, "floating point number");
    if (lateRow >= 0)
        return SetLate(column, lateRow, *parsed);
    Store->Column(column).AppendFloat(*parsed);
    return true;
}

bool TRecordSetReader::TPrivate::StoreDecimal(int column, std::string_view value, int lateRow)
{
    TColumnData &data = Store->Column(column);
    if (lateRow < 0) {
        TDecimal::TMantissa mantissa = 0;
        // The quick way for plainly written numbers: the mantissa is appended as it is, so it must
        // already be in the column's scale. What PlainDecimal does not take is not yet an error
        // and goes to the full parser below.
        if (PlainDecimal(value, data.DecimalScale(), mantissa)) {
            data.AppendMantissa(mantissa);
            return true;
        }
    }
    const std::optional<TDecimal> v = TDecimal::FromText(value);
    if (!v)
        return Invalid(column, value, "decimal number");
    if (lateRow >= 0)
        return SetLate(column, lateRow, QVariant::fromValue(*v));
    // A number that is well formed may still not be accepted by the column; that is reported like
    // a malformed one.
    if (!data.AppendDecimal(*v))
        return Invalid(column, value, "decimal number");
    return true;
}

bool TRecordSetReader::TPrivate::StoreBoolean(int column, std::string_view value, int lateRow)
{
    bool v = false;
    if (!ParseBoolean(value, v))
        return Invalid(column, value, "boolean");
    if (lateRow >= 0)
        return SetLate(column, lateRow, v);
    Store->Column(column).AppendBoolean(v);
    return true;
}

bool TRecordSetReader::TPrivate::StoreDateTime(int column, std::string_view value, int lateRow)
{
    TColumnReader &reader = Columns[size_t(column)];
    qint64 code = 0;
    // Rows of a document repeat its dates: the last text and its code.
    if (!reader.LastDate.empty() && std::string_view(reader.LastDate) == value) {
        code = reader.LastCode;
    } else {
        if (!ParseDateTimeValue(value, reader.Type, code))
            return Invalid(column, value, "date and time");
        // Remembered only after the text has been parsed, so the text and the code belong
        // together.
        reader.LastDate.assign(value);
        reader.LastCode = code;
    }
    if (lateRow >= 0)
        Store->Column(column).SetDateTime(lateRow, code);
    else
        Store->Column(column).AppendDateTime(code);
    return true;
}

bool TRecordSetReader::TPrivate::StoreBytes(int column, std::string_view value, int lateRow)
{
    QByteArray bytes;
    if (!ParseHexBytes(value, bytes))
        return Invalid(column, value, "hexadecimal binary value");
    if (lateRow >= 0)
        return SetLate(column, lateRow, bytes);
    Store->Column(column).AppendBytes(bytes);
    return true;
}

TRecordSetReader::TRecordSetReader() : d(std::make_unique<TPrivate>()) {}

TRecordSetReader::~TRecordSetReader() = default;

// Useful only before the first window with rows is read, as rows are reserved once, at that point.
// With 0 or less nothing is reserved.
void TRecordSetReader::SetExpectedSize(qint64 bytes)
{
    d->ExpectedSize = bytes;
}

// A piece may end anywhere, even inside a tag or a character of several bytes: unfinished markup
// waits in the buffer for the next call. Once the read has failed, further input is refused.
bool TRecordSetReader::Feed(QByteArrayView utf8)
{
    if (d->Phase == TPrivate::TPhase::Failed)
        return false;
    const qsizetype old = d->Buffer.size();
    d->Buffer.append(utf8.data(), utf8.size());
    return d->FeedBuffered(old);
}

bool TRecordSetReader::TPrivate::FeedBuffered(qsizetype oldSize)
{
    if (Phase == TPhase::Failed) {
        Buffer.clear();
        return false;
    }
    // A byte order mark at the very start.
    if (Dropped == 0 && Scan == 0 && !Started) {
        constexpr QByteArrayView Bom("\xEF\xBB\xBF");
        // While the buffer holds no more than the beginning of the mark, such as its first byte,
        // it cannot be told whether one is there, so scanning waits.
        if (Buffer.size() < Bom.size() && Bom.startsWith(Buffer))
            return true;
        if (Buffer.startsWith(Bom)) {
            Buffer.remove(0, Bom.size());
            // The removed mark still counts as input, so that byte positions in messages agree
            // with the source.
            Dropped = Bom.size();
        }
    }
    // Without additional bytes there is nothing to do now; whatever is still unscanned is taken up
    // by the next call or by Finish.
    if (Buffer.size() == oldSize)
        return true;
    return Pump(false);
}

// Scans what is left and hands over the store, or nullptr if the text was incomplete or had
// failed. The store is moved out, so a second call gives nullptr.
std::shared_ptr<TRecordStore> TRecordSetReader::Finish()
{
    if (d->Phase == TPrivate::TPhase::Failed)
        return nullptr;
    if (!d->Pump(true))
        return nullptr;
    d->Buffer = QByteArray();
    d->Columns.clear();
    d->ColumnByAlias.clear();
    return std::exchange(d->Store, nullptr);
}

QString TRecordSetReader::ErrorString() const
{
    return d->Error;
}

// Reads from the device's current position to its end. Errors of the device and errors in the text
// both give nullptr, each with its own message.
std::shared_ptr<TRecordStore> TRecordSetReader::Read(QIODevice &device, QString *error)
{
    TRecordSetReader reader;
    // A sequential device has no size to ask for, so its rows are stored without reserving.
    if (!device.isSequential())
        reader.SetExpectedSize(device.size() - device.pos());
    constexpr qint64 ChunkBytes = 256 * 1024;
    bool ok = true;
    for (;;) {
        // Straight into the reader's buffer, no copy in between.
        QByteArray &buffer = reader.d->Buffer;
        const qsizetype old = buffer.size();
        if (reader.d->Phase == TPrivate::TPhase::Failed)
            break;
        // Grows the buffer by a full chunk, reads into the new part and cuts it back to what
        // arrived. The cut must come before FeedBuffered, or the unfilled bytes would be scanned
        // as text.
        buffer.resize(old + ChunkBytes);
        const qint64 n = device.read(buffer.data() + old, ChunkBytes);
        buffer.resize(old + std::max<qint64>(n, 0));
        if (n < 0) {
            if (error)
                *error = u"Reading the record set failed: %1"_s.arg(device.errorString());
            return nullptr;
        }
        // No bytes does not have to mean the end: a sequential device may just have none yet. The
        // wait has no time limit; when it reports more data, the empty pass through FeedBuffered
        // does nothing and the loop reads again.
        if (n == 0 && (device.atEnd() || !device.waitForReadyRead(-1)))
            break;
        if (!reader.d->FeedBuffered(old)) {
            ok = false;
            break;
        }
    }
    std::shared_ptr<TRecordStore> store = ok ? reader.Finish() : nullptr;
    if (!store && error)
        *error = reader.ErrorString();
    return store;
}

std::shared_ptr<TRecordStore> TRecordSetReader::Read(QByteArrayView utf8, QString *error)
{
    TRecordSetReader reader;
    reader.SetExpectedSize(utf8.size());
    constexpr qsizetype ChunkBytes = 256 * 1024;
    // Fed in chunks so that rows already read can leave the buffer, which would otherwise hold a
    // second copy of the whole text. 600 KiB are fed as 256, 256 and 88.
    for (qsizetype pos = 0; pos < utf8.size(); pos += ChunkBytes) {
        if (!reader.Feed(utf8.sliced(pos, std::min(ChunkBytes, utf8.size() - pos))))
            break;
    }
    // Called after a failed Feed as well: it then returns nullptr, and the message of the failure
    // is passed on.
    std::shared_ptr<TRecordStore> store = reader.Finish();
    if (!store && error)
        *error = reader.ErrorString();
    return store;
}
