#pragma once

#include "moxplatform_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TComponent;

/// A message of the component text parser or reader, with its position in the
/// text (1-based; columns count bytes; 0 when the message has no position).
struct MOXPLATFORM_EXPORT TComponentTextError
{
    QString Message;
    int Line = 0;
    int Column = 0;

    /// "Line 3, column 7: message", or the message alone without a position.
    QString ToString() const;
};

/// What reading a component text reports. An error fails the read; warnings
/// are things skipped on purpose.
///
/// Policy: a text that does not parse is not applied at all. While applying,
/// an unknown class, a value that cannot be converted to its property, a
/// setter or constructor that raises, an invalid component name and an
/// unknown handler name are errors: applying stops there, what was applied
/// before stays, and every component read so far still gets its Loaded call, so
/// the form stays usable. An unknown property, a component reference that names
/// no component, and a component whose class differs from the one the text
/// names (its properties are still applied by name) are warnings, because
/// stored files may come from another version of a layout.
struct MOXPLATFORM_EXPORT TComponentTextLog
{
    QList<TComponentTextError> Errors;
    QList<TComponentTextError> Warnings;

    bool HasErrors() const { return !Errors.isEmpty(); }
    /// The first error as text, or empty.
    QString FirstError() const;
};

/// The bytes inside quotes: Big5 (code page 950, the system's files) or UTF-8
/// (resources kept as source text). "#nnnnn" codes are UTF-16 code units in
/// both.
enum class TComponentTextEncoding { Big5, Utf8 };

struct TComponentTextProperty;

/// One item of a collection value: "item" ... "end".
struct TComponentTextItem
{
    std::vector<TComponentTextProperty> Properties;
    int Line = 0;
    int Column = 0;
};

/// A property value of the neutral tree.
struct TComponentTextValue
{
    enum class TKind {
        Integer,    ///< 12, -3, $1F
        Real,       ///< 1.5, 2.5E-3
        Ident,      ///< True, False, nil, enumeration names, handler and component names
        String,     ///< 'quoted' pieces, #nnn codes, + continuations
        Set,        ///< [a, b]
        List,       ///< ( value value ... )
        Collection, ///< < item ... end ... >
        Binary,     ///< { hex digits }
    };

    TKind Kind = TKind::Integer;
    qint64 Integer = 0;
    double Real = 0;
    QString Text;                           ///< identifier or string
    QStringList Names;                      ///< set members
    std::vector<TComponentTextValue> Items; ///< list items
    std::vector<TComponentTextItem> CollectionItems;
    QByteArray Binary;
    int Line = 0;
    int Column = 0;

    static TComponentTextValue FromInteger(qint64 value);
    static TComponentTextValue FromReal(double value);
    static TComponentTextValue FromIdent(const QString &ident);
    static TComponentTextValue FromString(const QString &text);
    static TComponentTextValue FromSet(const QStringList &names);
    static TComponentTextValue FromBinary(const QByteArray &bytes);
};

/// "Path = value": a property name or a dotted path into sub-objects
/// ("Font.Style", "Frame.DrawTop", "Lines.Strings").
struct TComponentTextProperty
{
    QString Path;
    TComponentTextValue Value;
    int Line = 0;
    int Column = 0;
};

/// One block "object|inherited|inline Name: TClass [n]" ... "end".
struct TComponentTextObject
{
    enum class TKind { Object, Inherited, Inline };

    TKind Kind = TKind::Object;
    QString Name; ///< empty for an unnamed component ("object TClass")
    QString ClassName;
    int Index = -1; ///< the optional "[n]"; -1 when absent
    std::vector<TComponentTextProperty> Properties;
    std::vector<TComponentTextObject> Children;
    int Line = 0;
    int Column = 0;
};

struct TComponentTextReadOptions
{
    TComponentTextEncoding Encoding = TComponentTextEncoding::Big5;
    /// Searched after the root for handler names and component references the
    /// root cannot resolve: the layout a control read on its own will join.
    TComponent *ReferenceRoot = nullptr;
};

struct TComponentTextWriteOptions
{
    TComponentTextEncoding Encoding = TComponentTextEncoding::Big5;
    /// When set, the root and every owned component that this root also has
    /// (same name and class) are written relative to it, with "inherited"
    /// headers; the others are written with "object" headers relative to a
    /// fresh instance of their class. When null, every component is written
    /// relative to a fresh instance of its class.
    const TComponent *Ancestor = nullptr;
};

/// The text form of components: parsing it into a neutral tree, applying a
/// tree to a root component, and writing components back.
///
/// Reading: the root's own properties come from the outermost block; each
/// nested block addresses the component of that name owned by the root (read
/// into as it stands: properties are set, nothing is recreated) or creates one
/// through ClassRegistry::CreateComponent with the root as owner. Blocks nested
/// in an "inline" block belong to that component instead (a frame and its
/// own components). A widget whose block is nested in a widget's block and
/// that is not already inside that widget gets it as its Qt parent and is
/// shown with it unless it was hidden on purpose; the text may hide it
/// afterwards through its properties. The root takes the header's name when it
/// has none. The "[n]" index is kept in the tree and not used.
///
/// Properties are set by name through TypInfo, in text order: integers (and
/// identifiers registered for integer properties, "clBtnFace",
/// "CHINESEBIG5_CHARSET"), reals, booleans "True"/"False", enumerations and
/// sets by value names, strings, string lists (a QStringList property "Lines"
/// is also reached as "Lines.Strings"), lists of numbers (QList<double>,
/// QList<int>, QVariantList), binary data (QByteArray), event properties by
/// handler name (MethodTable, on the root then the reference root; "nil"
/// clears), component references by name (resolved after the whole text is
/// applied; "nil" clears) and collections.
///
/// A collection is an object property whose object provides
/// `Q_INVOKABLE int Count() const`, `Q_INVOKABLE QObject *Item(int) const`,
/// `Q_INVOKABLE QObject *Add()` and `Q_INVOKABLE void Clear()`; reading clears
/// it and adds one item per "item" block. The writer compares items with a
/// fresh item built through the item class's `Q_INVOKABLE` default constructor
/// when it has one.
///
/// Loading: every component read gets BeginLoading when its block is entered
/// (the root first) and EndLoading, which calls Loaded, after the whole text
/// has been applied and references resolved: in the order the blocks were
/// entered, the root last.
///
/// Writing: the root's properties, then its owned components, each nested in
/// the block of its visual parent when that parent is the root or another
/// component it owns, the others (non-visual components) in the root's block;
/// siblings in owner order. Only stored properties (STORED and
/// TComponent::IsPropertyStored) that differ from the reference instance are
/// written; sub-objects as dotted paths; events as handler names (only methods
/// bound to the root); component references by name. Components owned by an
/// owned component are not written: their owner reads them from its own
/// resource. A class that is not registered for creation by name has no fresh
/// instance and is written with all its stored properties.
///
/// Output: two blanks of indent per level, CR LF line ends, strings as Big5
/// bytes where code page 950 has the character (otherwise "#nnnnn"; control
/// characters always "#nn"; a quote doubled), strings longer than 64
/// characters on the following lines in 64-character pieces joined by " +",
/// binary data 32 bytes a line.
namespace ComponentText {

/// Parses a component text (one outermost block). On failure returns nothing
/// and fills `error` with the message and position. Never throws.
MOXPLATFORM_EXPORT std::optional<TComponentTextObject>
Parse(QByteArrayView text, TComponentTextError *error = nullptr,
      TComponentTextEncoding encoding = TComponentTextEncoding::Big5);
/// The text of a tree, as Write produces it.
MOXPLATFORM_EXPORT QByteArray Format(const TComponentTextObject &tree,
                                     TComponentTextEncoding encoding = TComponentTextEncoding::Big5);

/// Applies a parsed tree to the root (see the reading rules above). Returns
/// false when an error occurred; `log` receives errors and warnings. Never
/// throws.
MOXPLATFORM_EXPORT bool Apply(TComponent *root, const TComponentTextObject &tree, TComponentTextLog *log = nullptr,
                              TComponent *referenceRoot = nullptr);
/// Parses and applies a text. A text that does not parse changes nothing.
MOXPLATFORM_EXPORT bool Read(TComponent *root, QByteArrayView text, TComponentTextLog *log = nullptr,
                             const TComponentTextReadOptions &options = {});
/// Reads a file, or a compiled-in resource (":/..."), into the root.
MOXPLATFORM_EXPORT bool ReadFile(TComponent *root, const QString &fileName, TComponentTextLog *log = nullptr,
                                 const TComponentTextReadOptions &options = {});
/// A fresh layout: "construct the class, read its resource". For
/// constructors: reads the resource into the root and throws EComponentError
/// naming the resource and the first error when that fails. Resources are
/// source text, so their quotes hold UTF-8 unless told otherwise.
MOXPLATFORM_EXPORT void InitFromResource(TComponent *root, const QString &resourcePath,
                                         TComponentTextEncoding encoding = TComponentTextEncoding::Utf8);

/// Creates the component the text's outermost block names, through
/// ClassRegistry and without owner, and reads the text into it. Returns
/// nullptr (and destroys what was created) on any error.
MOXPLATFORM_EXPORT std::unique_ptr<TComponent> CreateFromText(QByteArrayView text, TComponentTextLog *log = nullptr,
                                                              const TComponentTextReadOptions &options = {});

/// The tree the writer produces for the root (see the writing rules above).
TComponentTextObject ToTree(const TComponent *root, const TComponentTextWriteOptions &options = {});
/// The text form of the root and its owned components.
MOXPLATFORM_EXPORT QByteArray Write(const TComponent *root, const TComponentTextWriteOptions &options = {});
/// Writes the text form to a file, replacing it atomically. On failure returns
/// false with a message in `errorMessage`; the previous file stays.
MOXPLATFORM_EXPORT bool WriteFile(const TComponent *root, const QString &fileName, QString *errorMessage = nullptr,
                                  const TComponentTextWriteOptions &options = {});

/// Names for the values of integer properties, by property name (the last
/// step of the path, case-insensitive): "Color" names colours (Colors) and
/// "Charset" character sets ("CHINESEBIG5_CHARSET") from the start.
using TIntToIdent = std::function<QString(qint64 value)>; ///< empty: no name
using TIdentToInt = std::function<bool(QStringView ident, qint64 &value)>;
/// Registers (or replaces) the names of an integer property.
void RegisterIntegerIdents(const QString &propertyName, TIntToIdent toIdent, TIdentToInt fromIdent);

} // namespace ComponentText
