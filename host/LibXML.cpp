#include "host/LibXML.h"

#include "platform/os/Big5.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>
#include <string>

using namespace Qt::StringLiterals;

EXmlError::EXmlError(const QString &message, qsizetype offset) : Exception(message), m_offset(offset) {}

QString EXmlError::ClassName() const
{
    return u"EXmlError"_s;
}

// The pugixml nodes handed around here are bare handles into this tree and do not keep it alive,
// so the document must outlast them.
TXmlDocument::TXmlDocument() : m_dom(std::make_shared<pugi::xml_document>()) {}

namespace LibXML {

namespace {

// By default pugixml drops comments and the declaration. Comments must stay because the encipher
// mark is one; the declaration stays so that GetXmlText can write it back.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_declaration;

const QString kEncryptMark = u"Encrypt"_s;

TCipherSettings &Settings()
{
    static TCipherSettings settings;
    return settings;
}

QString FromDom(const pugi::char_t *text)
{
    return QString::fromUtf8(text);
}

std::string ToDom(QStringView text)
{
    return text.toUtf8().toStdString();
}

// Trims blanks and control characters at both ends.
QString TrimBlanks(const QString &text)
{
    // Only characters up to U+0020 go, so wider blanks such as U+3000 stay, which
    // QString::trimmed() would remove. For text that is all blank, first reaches last and the
    // result is empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) <= u' ')
        ++first;
    while (last > first && text.at(last - 1) <= u' ')
        --last;
    return text.mid(first, last - first);
}

bool IsNameStart(QChar c)
{
    // Everything beyond ASCII passes, including the two halves of a surrogate pair, which are
    // tested one at a time.
    return c.isLetter() || c == u'_' || c == u':' || c.unicode() > 0x7F;
}

bool IsNameChar(QChar c)
{
    return IsNameStart(c) || c.isDigit() || c == u'-' || c == u'.';
}

// The DOM would serialise an invalid name into text that no longer parses:
// refuse it as a DOM error instead.
void CheckName(QStringView name)
{
    // An empty name fails, as do "2nd" (a digit in front) and "a b" (a blank inside).
    bool valid = !name.isEmpty() && IsNameStart(name.front());
    for (qsizetype i = 1; valid && i < name.size(); ++i)
        valid = IsNameChar(name.at(i));
    if (!valid)
        throw EXmlError(u"Invalid XML name \"%1\""_s.arg(name));
}

// The first element child: the root element of a document node.
pugi::xml_node FirstElement(pugi::xml_node node)
{
    return node.find_child([](pugi::xml_node child) { return child.type() == pugi::node_element; });
}

struct TStringWriter : pugi::xml_writer
{
    std::string text;
    void write(const void *data, size_t size) override { text.append(static_cast<const char *>(data), size); }
};

[[noreturn]] void ThrowParseError(const QByteArray &utf8, ptrdiff_t byteOffset, const QString &reason)
{
    // The parser counts bytes of the UTF-8 buffer; report characters of the text.
    const qsizetype bytes = std::clamp<qsizetype>(qsizetype(byteOffset), 0, utf8.size());
    // Decoding the bytes before the error and taking the length gives the offset in UTF-16 units:
    // after one three-byte character, byte offset 3 is reported as 1.
    const qsizetype offset = QString::fromUtf8(utf8.left(bytes)).size();
    throw EXmlError(u"XML parse error at offset %1: %2"_s.arg(offset).arg(reason), offset);
}

TXmlDocument Parse(const QString &text)
{
    // The text is already decoded, so the encoding is fixed as UTF-8 below and a declaration that
    // still names another one has no effect.
    const QByteArray utf8 = text.toUtf8();
    TXmlDocument document;
    // Parsed as a fragment so that text or a second element beside the root
    // element is seen, and refused below as a strict XML parser would.
    const pugi::xml_parse_result result = document.Dom().load_buffer(
        utf8.constData(), size_t(utf8.size()), kParseOptions | pugi::parse_fragment, pugi::encoding_utf8);
    if (!result)
        ThrowParseError(utf8, result.offset, QString::fromLatin1(result.description()));
    int elements = 0;
    for (const pugi::xml_node child : document.Node().children()) {
        // Whitespace between top-level nodes makes no text node under these options, so line
        // breaks around the root element are accepted.
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            ThrowParseError(utf8, child.offset_debug(), u"Text outside the root element"_s);
        // For an element pugixml gives the offset of its name; one less points at the opening
        // bracket.
        if (child.type() == pugi::node_element && ++elements > 1)
            ThrowParseError(utf8, child.offset_debug() - 1, u"More than one root element"_s);
    }
    // Empty input also ends here, since a fragment without any element parses without error.
    if (elements == 0)
        ThrowParseError(utf8, utf8.size(), u"No root element"_s);
    return document;
}

bool IsBig5Name(const QString &name)
{
    static const QStringList names = {u"big5"_s, u"cp950"_s, u"ms950"_s, u"x-big5"_s, u"windows-950"_s};
    return names.contains(name, Qt::CaseInsensitive);
}

// The text of an XML file after its encoding: a byte order mark, else the
// declared encoding, else UTF-8 with Big5 for files that are not UTF-8.
QString DecodeXmlFile(const QByteArray &bytes, const QString &fileName)
{
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder.decode(bytes);
    }
    static const QRegularExpression declaration(uR"(^\s*<\?xml[^>]*?encoding\s*=\s*["']([^"']+)["'])"_s);
    const QString head = QString::fromLatin1(bytes.left(256));
    const QRegularExpressionMatch match = declaration.match(head);
    const QString declared = match.hasMatch() ? match.captured(1) : QString();
    if (IsBig5Name(declared))
        return Big5::decode(bytes);
    if (declared.isEmpty() || declared.compare(u"utf-8", Qt::CaseInsensitive) == 0
        || declared.compare(u"utf8", Qt::CaseInsensitive) == 0) {
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
        return Big5::decode(bytes);
    }
    QStringDecoder decoder(declared.toLatin1().constData());
    if (!decoder.isValid())
        throw EXmlError(u"Unsupported encoding \"%1\" in \"%2\""_s.arg(declared, fileName));
    return decoder.decode(bytes);
}

// The register advances with the cipher byte in both directions.
QByteArray Transform(QByteArray bytes, quint16 key, bool encipher)
{
    const TCipherSettings &s = Settings();
    // The high byte of the 16-bit register masks each byte. With key 0x1234, 0x41 becomes 0x41 ^
    // 0x12 = 0x53. Deciphering turns 0x53 back into 0x41 and also feeds 0x53 into the register, so
    // both directions stay in step.
    quint32 k = key;
    for (char &ch : bytes) {
        const quint8 in = quint8(ch);
        const quint8 out = quint8(in ^ quint8(k >> 8));
        const quint8 cipher = encipher ? out : in;
        ch = char(out);
        k = ((k + cipher) * s.Multiplier + s.Addend) & 0xFFFFu;
    }
    return bytes;
}

int Base64Digit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 26;
    if (u >= u'0' && u <= u'9')
        return u - u'0' + 52;
    if (u == u'+')
        return 62;
    if (u == u'/')
        return 63;
    return -1;
}

} // namespace

TCipherSettings CipherSettings()
{
    return Settings();
}

void SetCipherSettings(const TCipherSettings &settings)
{
    // Values already enciphered are not converted, so documents written under the old settings
    // need those settings to be read.
    Settings() = settings;
}

TXmlDocument LoadXmlText(const QString &text)
{
    return Parse(text);
}

TXmlDocument LoadXmlFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EXmlError(u"Cannot read \"%1\": %2"_s.arg(fileName, file.errorString()));
    // Offsets in parse errors count characters of the decoded text, not bytes of the file.
    return Parse(DecodeXmlFile(file.readAll(), fileName));
}

pugi::xml_node FindNode(pugi::xml_node start, QAnyStringView path, bool create)
{
    if (start.type() != pugi::node_element && start.type() != pugi::node_document)
        return {};
    // The steps are views into this string, so it must live as long as the loop. Empty steps are
    // skipped: "\a\\b" walks like "a\b", and an empty path gives the start node itself.
    const QString steps = path.toString();
    pugi::xml_node node = start;
    for (const QStringView step : QStringView(steps).tokenize(u'\\', Qt::SkipEmptyParts)) {
        const std::string name = ToDom(step);
        pugi::xml_node child = node.child(name.c_str());
        if (!child) {
            if (!create)
                return {};
            // A document holds one root element.
            if (node.type() == pugi::node_document && FirstElement(node))
                return {};
            // Steps before an invalid name may already have been created and stay in the tree when
            // this throws.
            CheckName(step);
            child = node.append_child(name.c_str());
            if (!child)
                throw EXmlError(u"Cannot create element \"%1\""_s.arg(step));
        }
        node = child;
    }
    return node;
}

QString GetNodeText(pugi::xml_node start, QAnyStringView path)
{
    // Missing steps are created, so reading an absent path adds empty elements to the document and
    // can throw on an invalid name.
    const pugi::xml_node element = FindNode(start, path, true);
    if (!element || !element.first_child())
        return {};
    QString result;
    bool found = false;
    bool enciphered = false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        // The first CDATA section that is not blank wins, and ordinary text nodes are ignored. The
        // loop still runs to the end, because the encipher mark may stand before or after the
        // section.
        if (child.type() == pugi::node_cdata && !found) {
            QString text = FromDom(child.value());
            // Text holding "]]>" is written as two adjacent sections split
            // after "]]": read such a pair as the one text it was.
            while (text.endsWith(u"]]") && child.next_sibling().type() == pugi::node_cdata
                   && *child.next_sibling().value() == '>') {
                child = child.next_sibling();
                text += FromDom(child.value());
            }
            text = TrimBlanks(text);
            if (!text.isEmpty()) {
                result = text;
                found = true;
            }
        } else if (child.type() == pugi::node_comment && FromDom(child.value()) == kEncryptMark) {
            enciphered = true;
        }
    }
    if (enciphered)
        result = DecipherValue(result, Settings().Key);
    return result;
}

QString GetNodeValue(pugi::xml_node element, QAnyStringView name)
{
    if (!element)
        return {};
    const std::string attributeName = ToDom(name.toString());
    // An attribute that is present but empty counts as absent, and the child element of that name
    // is read instead.
    const QString plain = UnescapeAngles(FromDom(element.attribute(attributeName.c_str()).value()));
    if (!plain.isEmpty())
        return plain;
    return GetNodeText(element, name);
}

void SetNodeValue(pugi::xml_node element, QAnyStringView name, const QString &value, bool encipher)
{
    if (element.type() != pugi::node_element)
        return;
    const QString valueName = name.toString();
    const std::string attributeName = ToDom(valueName);
    if (!encipher) {
        pugi::xml_attribute attribute = element.attribute(attributeName.c_str());
        if (!attribute) {
            CheckName(valueName);
            attribute = element.append_attribute(attributeName.c_str());
        }
        attribute.set_value(ToDom(EscapeAngles(value)).c_str());
        return;
    }
    // GetNodeValue prefers a non-empty attribute, so one left here would hide the enciphered
    // child.
    element.remove_attribute(attributeName.c_str());
    pugi::xml_node child = FindNode(element, name, true);
    if (!child)
        return;
    // Old content must go first: GetNodeText would take an earlier CDATA section before the new
    // one.
    while (const pugi::xml_node last = child.last_child())
        child.remove_child(last);
    child.append_child(pugi::node_comment).set_value(ToDom(kEncryptMark).c_str());
    // Base64 contains no "]", so the value cannot close the CDATA section early.
    child.append_child(pugi::node_cdata).set_value(ToDom(EncipherValue(value, Settings().Key)).c_str());
}

QString GetFirstChildText(pugi::xml_node node, QAnyStringView path)
{
    // From a document the path starts below the root element: in <r><a>x</a></r>, "a" gives "x",
    // whereas FindNode on the document would need "r\a".
    const pugi::xml_node start = node.type() == pugi::node_document ? FirstElement(node) : node;
    const pugi::xml_node element = FindNode(start, path, false);
    if (!element)
        return {};
    // value() is the text of text, CDATA and comment nodes, and empty for elements.
    return FromDom(element.first_child().value());
}

QString GetXmlText(pugi::xml_node node)
{
    if (!node)
        return {};
    TStringWriter writer;
    // Raw format adds no indentation or line breaks.
    node.print(writer, PUGIXML_TEXT(""), pugi::format_raw, pugi::encoding_utf8);
    return QString::fromStdString(writer.text);
}

QString EscapeXml(QString text)
{
    // The ampersand must come first, or the "&" of the later entities would be escaped again and
    // "<" would end up as "&amp;lt;".
    text.replace(u'&', u"&amp;"_s);
    text.replace(u'<', u"&lt;"_s);
    text.replace(u'>', u"&gt;"_s);
    text.replace(u'"', u"&quot;"_s);
    return text;
}

QString EscapeAngles(QString text)
{
    // The marks have no ampersand, so the serialiser leaves them as they are: "a<b" is stored as
    // "a#x3c;b".
    text.replace(u'<', u"#x3c;"_s);
    text.replace(u'>', u"#x3e;"_s);
    return text;
}

QString UnescapeAngles(QString text)
{
    text.replace(u"#x3c;"_s, u"<"_s);
    text.replace(u"#x3e;"_s, u">"_s);
    return text;
}

QString EncipherValue(QStringView plain, quint16 key)
{
    // The cipher steps once per Big5 byte, not per character. The key comes from the caller, but
    // the multiplier and addend come from the shared settings.
    return Base64Encode(Transform(Big5::encode(plain), key, true));
}

QString DecipherValue(QStringView text, quint16 key)
{
    return Big5::decode(Transform(Base64Decode(text), key, false));
}

QString Base64Encode(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toBase64());
}

QByteArray Base64Decode(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 3 / 4);
    quint32 bits = 0;
    int count = 0;
    for (const QChar c : text) {
        if (c == u'=')
            break;
        const int digit = Base64Digit(c);
        // Characters outside the alphabet, such as line breaks, are skipped rather than refused.
        if (digit < 0)
            continue;
        bits = (bits << 6) | quint32(digit);
        count += 6;
        // A byte is ready once eight bits are waiting. In "QUI=", Q and U (16, 20) give 1044, and
        // 1044 >> 4 is 65, "A"; I (8) then gives "B", and the two bits left at "=" are dropped.
        if (count >= 8) {
            count -= 8;
            bytes.append(char((bits >> count) & 0xFF));
        }
    }
    return bytes;
}

} // namespace LibXML
