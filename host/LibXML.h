#pragma once

#include "moxframework_export.h"

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <memory>

/// Raised when XML text or a file does not parse, or a file cannot be read.
/// Offset is the character position of the error in the text (-1 when the
/// error has no position, e.g. a file that cannot be read).
class MOXFRAMEWORK_EXPORT EXmlError : public Exception
{
public:
    explicit EXmlError(const QString &message, qsizetype offset = -1);
    QString ClassName() const override;
    qsizetype Offset() const { return m_offset; }

private:
    qsizetype m_offset;
};

/// A DOM document held by a shared handle: copies refer to the same document,
/// which lives while any copy does. Node references (pugi::xml_node) point
/// into the document and stay valid as long as a handle is kept.
class MOXFRAMEWORK_EXPORT TXmlDocument
{
public:
    /// A new, empty document.
    TXmlDocument();

    pugi::xml_document &Dom() const { return *m_dom; }
    /// The document node: paths selected from it name the root element first.
    pugi::xml_node Node() const { return *m_dom; }
    operator pugi::xml_node() const { return *m_dom; }
    /// The root element, or an empty node.
    pugi::xml_node DocumentElement() const { return m_dom->document_element(); }

    friend bool operator==(const TXmlDocument &a, const TXmlDocument &b) { return a.m_dom == b.m_dom; }

private:
    std::shared_ptr<pugi::xml_document> m_dom;
};

/// Keys of the enciphered-value convention. The register of the cipher starts
/// at Key; after each byte c it becomes ((k + c) * Multiplier + Addend) mod 65536.
/// The defaults are Key 19791 (0x4D4F), Multiplier 17029 and Addend 33289.
/// Host and plug-in share one setting (both link this library); values written
/// with one setting are readable only with the same setting.
struct TCipherSettings
{
    quint16 Key = 19791;
    quint16 Multiplier = 17029;
    quint16 Addend = 33289;

    friend bool operator==(const TCipherSettings &, const TCipherSettings &) = default;
};

/// XML helpers: loading, backslash paths, values held as attributes or CDATA
/// content, the program's escaping conventions and enciphered values.
///
/// A value named N of an element E is held either as the attribute N of E
/// (with "<" and ">" written as "#x3c;" and "#x3e;") or as a child element N
/// whose content is a CDATA section; a comment "Encrypt" among that child's
/// children marks the CDATA text as enciphered. Every operation tolerates an
/// empty node: reads give empty text, writes do nothing. DOM errors raise
/// EXmlError; nothing here catches.
namespace LibXML {

/// The cipher setting in use (process-wide).
MOXFRAMEWORK_EXPORT TCipherSettings CipherSettings();
MOXFRAMEWORK_EXPORT void SetCipherSettings(const TCipherSettings &settings);

/// Parses XML text; comments, CDATA sections and the XML declaration are
/// kept. Raises EXmlError (with the offset) when it does not parse.
MOXFRAMEWORK_EXPORT TXmlDocument LoadXmlText(const QString &text);
/// Parses an XML file. The encoding declared in the file is honoured (UTF-8,
/// or Big5 / cp950 as the system writes); a file without a declaration is
/// UTF-8, read as Big5 when it is not valid UTF-8. Raises EXmlError when the
/// file cannot be read or does not parse.
MOXFRAMEWORK_EXPORT TXmlDocument LoadXmlFile(const QString &fileName);

/// The element at a path of element names separated by "\", one child element
/// per step from start (a leading "\" is ignored). From the document node the
/// first step names the root element. With create set, missing elements are
/// created along the path (a second root element is never created). An empty
/// path gives start itself. Empty node when not found.
MOXFRAMEWORK_EXPORT pugi::xml_node FindNode(pugi::xml_node start, QAnyStringView path, bool create);

/// The CDATA value of the element at the path: the first CDATA child whose
/// trimmed text is not empty, trimmed; deciphered with the setting's key when
/// a comment "Encrypt" is among the children. Creates the path when missing.
MOXFRAMEWORK_EXPORT QString GetNodeText(pugi::xml_node start, QAnyStringView path);
/// The value named name of the element: the attribute (angles unescaped), or
/// the CDATA form when the attribute is missing or empty.
MOXFRAMEWORK_EXPORT QString GetNodeValue(pugi::xml_node element, QAnyStringView name);
/// Writes the value named name: as the attribute (angles escaped), or, with
/// encipher set, as an enciphered CDATA child (the attribute is removed).
MOXFRAMEWORK_EXPORT void SetNodeValue(pugi::xml_node element, QAnyStringView name, const QString &value, bool encipher);
/// The value of the first child node of the element at the path (text or
/// CDATA content; empty for an element). From a document the path is resolved
/// from its root element. Nothing is created.
MOXFRAMEWORK_EXPORT QString GetFirstChildText(pugi::xml_node node, QAnyStringView path);
/// The node serialised as XML text without indentation (a document with its
/// XML declaration, when it has one); empty for an empty node.
MOXFRAMEWORK_EXPORT QString GetXmlText(pugi::xml_node node);

/// "&", "<", ">" and '"' replaced by their XML entities, each occurrence once.
MOXFRAMEWORK_EXPORT QString EscapeXml(QString text);
/// "<" to "#x3c;", then ">" to "#x3e;".
MOXFRAMEWORK_EXPORT QString EscapeAngles(QString text);
/// "#x3c;" to "<", then "#x3e;" to ">".
MOXFRAMEWORK_EXPORT QString UnescapeAngles(QString text);

/// The code page 950 bytes of the text enciphered with the key (and the
/// setting's multiplier and addend), as Base64.
MOXFRAMEWORK_EXPORT QString EncipherValue(QStringView plain, quint16 key);
/// The reverse of EncipherValue; empty text gives empty text.
MOXFRAMEWORK_EXPORT QString DecipherValue(QStringView text, quint16 key);

/// Base64 (RFC 4648, "=" padding) as one unbroken line.
MOXFRAMEWORK_EXPORT QString Base64Encode(QByteArrayView bytes);
/// Decodes Base64, skipping every character outside the alphabet; the pad
/// character ends the data.
MOXFRAMEWORK_EXPORT QByteArray Base64Decode(QStringView text);

} // namespace LibXML
