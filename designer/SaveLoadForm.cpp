/*
 * Stores a user's changes to a report layout in two files and brings them back. The first is a
 * component text of the layout, reduced to the properties in a per-class table; the second is an
 * XML file with the controls the user added and the extra SQL. Both are written as Big5, with a
 * redirected place as fallback, and read from the redirected copy if there is one. Loading the
 * first file drops blocks of components the layout lacks, so added controls must be back in the
 * layout before it if their blocks are to survive.
 */
#include "designer/SaveLoadForm.h"

#include "base/urCommon.h"
#include "host/LibXML.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentText.h"
#include "platform/os/Big5.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"
#include "platform/os/TextFile.h"

#include <QFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// The properties a format file may carry, per class: one key per property path.
const QString &SavedPropertyText()
{
    // Built once, on the first call, as ini text: a section per class and a key per property path,
    // with empty values. Only the presence of a key counts, because IsSavedProperty asks for
    // nothing else.
    static const QString text = [] {
        const QStringList geometry = {u"Left"_s, u"Top"_s, u"Width"_s, u"Height"_s};
        const QStringList frame = {u"Frame.Color"_s,     u"Frame.DrawTop"_s, u"Frame.DrawBottom"_s, u"Frame.DrawLeft"_s,
                                   u"Frame.DrawRight"_s, u"Frame.Style"_s,   u"Frame.Width"_s};
        const QStringList font = {u"Font.Charset"_s, u"Font.Color"_s, u"Font.Height"_s, u"Font.Name"_s,
                                  u"Font.Style"_s};
        const QStringList band = geometry + QStringList{u"Size.Values"_s} + frame
                                 + QStringList{u"AlignToBottom"_s, u"Color"_s} + font
                                 + QStringList{u"ParentFont"_s, u"Transparent"_s};
        const QStringList label =
            geometry + QStringList{u"Enabled"_s, u"Size.Values"_s} + frame
            + QStringList{u"Alignment"_s, u"AlignToBand"_s, u"AutoSize"_s, u"AutoStretch"_s, u"Caption"_s, u"Color"_s}
            + font + QStringList{u"FontSize"_s, u"ParentFont"_s, u"Transparent"_s, u"WordWrap"_s};
        // The part shared by the data text and memo classes; a property added here becomes
        // storable for TQRDBText, TQRDBIDText and TQRMemo together.
        const QStringList textHead = geometry + QStringList{u"Enabled"_s} + frame
                                     + QStringList{u"Size.Values"_s, u"Alignment"_s,   u"AlignToBand"_s,
                                                   u"AutoSize"_s,    u"AutoStretch"_s, u"Color"_s}
                                     + font;
        const QStringList dbText = textHead + QStringList{u"FontSize"_s,    u"Mask"_s,     u"ParentFont"_s,
                                                          u"Transparent"_s, u"WordWrap"_s, u"DataField"_s};
        const QStringList dbIdText =
            textHead + QStringList{u"FontSize"_s, u"Mask"_s,          u"ParentFont"_s, u"Transparent"_s,
                                   u"WordWrap"_s, u"Items.Strings"_s, u"DataField"_s};
        const QStringList memo =
            textHead + QStringList{u"FontSize"_s, u"ParentFont"_s, u"Transparent"_s, u"WordWrap"_s, u"Lines.Strings"_s};
        // Each row is a class name, wrapped in a one-element list to fit the array type, and its
        // keys. FilterFormText drops the properties of a class that has no row here.
        const QStringList sections[][2] = {
            {{u"TQuickRep"_s},
             geometry + frame + font
                 + QStringList{u"Page.Orientation"_s, u"Page.PaperSize"_s, u"Page.PaperFormName"_s, u"Page.Values"_s,
                               u"Zoom"_s, u"Picture.Data"_s, u"PrintPicture"_s, u"PageStyle"_s}},
            {{u"TQRBand"_s}, band},
            {{u"TQRStringsBand"_s}, band + QStringList{u"Enabled"_s}},
            {{u"TQRSubDetail"_s}, band + QStringList{u"Enabled"_s}},
            {{u"TQRChildBand"_s}, band},
            {{u"TQRGroup"_s}, band},
            {{u"TQRLabel"_s}, label},
            {{u"TQRExpr"_s}, label},
            {{u"TQRSysData"_s}, label},
            {{u"TQRDBText"_s}, dbText},
            {{u"TQRDBIDText"_s}, dbIdText},
            {{u"TQRMemo"_s}, memo},
            {{u"TQRBarCode"_s},
             geometry + QStringList{u"Enabled"_s} + frame
                 + QStringList{u"Size.Values"_s, u"FontSize"_s, u"Caption"_s, u"Alignment"_s}},
            {{u"TQRShape"_s}, geometry + QStringList{u"Enabled"_s, u"Size.Values"_s}},
            {{u"TQRImage"_s}, geometry + QStringList{u"Enabled"_s, u"Size.Values"_s}},
        };
        QString ini;
        for (const auto &[name, keys] : sections) {
            ini += u'[' + name.first() + u"]\r\n"_s;
            for (const QString &key : keys)
                ini += key + u"=\r\n"_s;
        }
        return ini;
    }();
    return text;
}

const IniFile &SavedProperties()
{
    static const IniFile table = [] {
        IniFile ini;
        ini.loadFromText(SavedPropertyText());
        return ini;
    }();
    return table;
}

// The element names are part of the file format, odd spelling included: saving and loading look
// them up by these exact paths, so a changed name would make existing files appear empty.
const QString kAddtionTemplate = u"<?xml version=\"1.0\" encoding=\"Big5\" ?><AddtionInfo>   "
                                 "<AdddtionComp></AdddtionComp>   <AddtionSQL></AddtionSQL></AddtionInfo>"_s;

QString LocalPath(const QString &fileName)
{
    return Files::toPlatformPath(fileName);
}

// The file to read: its VirtualStore copy when there is one.
QString ReadPath(const QString &fileName)
{
    return LocalPath(urCommon::VirtualStorePath(LocalPath(fileName), true));
}

// Writes the lines (Big5, CR LF) atomically to the file, else to its
// VirtualStore place.
bool WriteLinesOrRedirect(const QString &fileName, const QStringList &lines, TFormatFileError *error)
{
    const QString path = LocalPath(fileName);
    QString why;
    if (TextFile::writeLines(path, lines, &why))
        return true;
    const QString redirected = LocalPath(urCommon::VirtualStorePath(path, false));
    QString redirectedWhy;
    // The second attempt is made only when the redirection leads to a different path; otherwise it
    // would repeat the write that just failed.
    if (redirected != path && TextFile::writeLines(redirected, lines, &redirectedWhy))
        return true;
    if (error)
        *error = TFormatFileError{fileName, 0, redirectedWhy.isEmpty() ? why : why + u"; "_s + redirectedWhy};
    return false;
}

// The first word of a line (up to its first blank), without the indent.
QString FirstWord(const QString &line)
{
    const QString text = line.trimmed();
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? text : text.left(blank);
}

bool IsHeaderWord(QStringView word)
{
    return word.compare(u"inherited", Qt::CaseInsensitive) == 0 || word.compare(u"object", Qt::CaseInsensitive) == 0;
}

// The index of the last line of the property entry that starts at `first`.
qsizetype PropertyEntryEnd(const QStringList &lines, qsizetype first)
{
    // The text after the equals sign decides how far the entry reaches. An opening bracket alone
    // runs to the line that ends with its partner, an empty value runs over string lines joined by
    // a trailing plus, and anything else is a single line.
    const QString &line = lines.at(first);
    const qsizetype equals = line.indexOf(u'=');
    const QString value = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
    QChar closing;
    if (value == u"{")
        closing = u'}';
    else if (value == u"(")
        closing = u')';
    else if (value == u"<") // a collection: its items' "end" lines must not end the block
        closing = u'>';
    else if (!value.isEmpty() || equals < 0)
        return first;
    for (qsizetype i = first + 1; i < lines.size(); ++i) {
        const QString next = lines.at(i).trimmed();
        // Without a bracket the entry ends at the first line that has no trailing " +". For
        // "Caption =" at index 10, "'abc' +" at 11 and "'def'" at 12, the result is 12.
        if (closing.isNull() ? !next.endsWith(u" +"_s) : next.endsWith(closing))
            return i;
    }
    // An entry that is not closed takes up the rest of the text.
    return lines.size() - 1;
}

// The line of the first byte sequence that is not Big5, or 0 when there is
// none. A text that is valid UTF-8 with characters beyond ASCII counts as not
// Big5: Big5 text almost never is.
int FirstNonBig5Line(const QByteArray &bytes)
{
    bool ascii = true;
    for (char c : bytes) {
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Plain ASCII reads the same in both encodings, so there is nothing to tell apart.
    if (ascii)
        return 0;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoded text itself is not needed; decoding has to run before hasError() can give its
    // verdict.
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError()) {
        const qsizetype firstWide =
            std::find_if(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; }) - bytes.begin();
        // Reports the line of the first byte beyond ASCII: with two line feeds before it, the
        // result is 2 + 1 = 3.
        return int(bytes.left(firstWide).count('\n')) + 1;
    }
    // Splitting the raw bytes cannot cut a character in two, because the second byte of a Big5
    // character is never a line feed.
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (Big5::decode(lines.at(i)).contains(QChar::ReplacementCharacter))
            return int(i) + 1;
    }
    return 0;
}

// A component text checked for the encoding and parsed; nothing (error set) otherwise.
std::optional<TComponentTextObject> ParseFormatText(const QByteArray &bytes, const QString &fileName,
                                                    TFormatFileError *error)
{
    // The encoding is checked before parsing, so that a file saved in another encoding is reported
    // as such and not as a syntax error or as garbled captions.
    if (const int line = FirstNonBig5Line(bytes); line > 0) {
        if (error)
            *error = TFormatFileError{fileName, line, u"不是 Big5 編碼的文字"_s};
        return std::nullopt;
    }
    TComponentTextError parseError;
    std::optional<TComponentTextObject> tree = ComponentText::Parse(bytes, &parseError);
    if (!tree && error)
        *error = TFormatFileError{fileName, parseError.Line, parseError.Message};
    return tree;
}

void SetError(TFormatFileError *error, const QString &fileName, const TComponentTextLog &log)
{
    if (!error)
        return;
    // Needs a log with at least one entry; both uses come after Apply has returned false. Only the
    // first error is passed on.
    const TComponentTextError &first = log.Errors.constFirst();
    *error = TFormatFileError{fileName, first.Line, first.Message};
}

// Non-Big5 characters as character references, so that the Big5 file keeps them.
QString Big5SafeXml(const QString &xml)
{
    QString out;
    out.reserve(xml.size());
    for (qsizetype i = 0; i < xml.size(); ++i) {
        const QChar c = xml.at(i);
        if (c.unicode() < 0x80) {
            out.append(c);
            continue;
        }
        // A surrogate pair is handled as one character, since half of it has no code point of its
        // own. U+1F600, for example, becomes "&#128512;", and the index then skips the second
        // half.
        const qsizetype length = c.isHighSurrogate() && i + 1 < xml.size() ? 2 : 1;
        const QStringView character = QStringView(xml).mid(i, length);
        if (Big5::canEncode(character))
            out.append(character);
        else
            out += u"&#"_s + QString::number(character.toUcs4().value(0)) + u';';
        i += length - 1;
    }
    return out;
}

} // namespace

QString TFormatFileError::ToString() const
{
    if (Line > 0)
        return u"%1, 第 %2 行: %3"_s.arg(FileName).arg(Line).arg(Message);
    return u"%1: %2"_s.arg(FileName, Message);
}

namespace SaveLoadForm {

QStringList CreatableClasses()
{
    // LoadAddtionInfo creates controls of these classes only; an entry of another class in the XML
    // file is passed over.
    return {u"TQRLabel"_s, u"TQRDBText"_s, u"TQRShape"_s, u"TQRMemo"_s};
}

bool IsSavedProperty(QStringView ClassName, QStringView Path)
{
    return SavedProperties().valueExists(ClassName.toString(), Path.toString());
}

void SplitAtFirst(QString &Text, QStringView Separator, QString &Head)
{
    // Text is both input and output. Splitting "inherited QRLabel1: TQRLabel" at a blank leaves
    // "inherited" in Head and "QRLabel1: TQRLabel" in Text. When the separator is empty or absent,
    // Head gets everything and Text becomes empty.
    const qsizetype at = Separator.isEmpty() ? -1 : Text.indexOf(Separator);
    if (at < 0) {
        Head = Text;
        Text.clear();
        return;
    }
    Head = Text.left(at);
    Text.remove(0, at + Separator.size());
}

QStringList FilterFormText(const QStringList &Source, const QString &Section)
{
    QStringList destination;
    if (Source.isEmpty())
        return destination;
    // The outermost header is rewritten on its own, because the class that applies to its
    // properties comes from the Section argument and not from the header.
    QString first = Source.constFirst().trimmed();
    QString head;
    SplitAtFirst(first, u" ", head);
    destination.append(u"inherited "_s + first);
    QString section = Section;
    for (qsizetype i = 1; i < Source.size(); ++i) {
        const QString &line = Source.at(i);
        qsizetype indent = 0;
        // Counts blanks and control characters alike; a rewritten line gets one space for each, so
        // a tab turns into a single space.
        while (indent < line.size() && line.at(indent).unicode() < 33)
            ++indent;
        QString remainder = line.mid(indent);
        QString word;
        SplitAtFirst(remainder, u" ", word);
        const QString blanks(indent, u' ');
        if (IsHeaderWord(word)) {
            // Both header words become "inherited". RepairFormFile and RemoveFormBlock recognise
            // that word alone, so a header left as "object" would escape them.
            destination.append(blanks + u"inherited "_s + remainder);
            QString className = remainder;
            QString name;
            SplitAtFirst(className, u":", name);
            // For "QRLabel1: TQRLabel" the section becomes "TQRLabel". It is not set back at the
            // block's end, which works because a component's properties stand before its child
            // blocks.
            section = className.trimmed();
            continue;
        }
        if (word.compare(u"end", Qt::CaseInsensitive) == 0) {
            destination.append(blanks + word);
            continue;
        }
        // The whole entry is measured before the decision, so that a value over several lines is
        // copied or dropped as one piece.
        const qsizetype last = PropertyEntryEnd(Source, i);
        const QString path = line.left(line.indexOf(u'=')).trimmed();
        if (IsSavedProperty(section, path)) {
            for (qsizetype j = i; j <= last; ++j)
                destination.append(Source.at(j));
        }
        // Jumps to the entry's last line and the loop steps past it. Otherwise the lines inside a
        // value would be read as headers, ends or properties of their own.
        i = last;
    }
    return destination;
}

void RemoveFormBlock(QStringList &Lines, qsizetype Index)
{
    // Depth counts the open blocks. Index must stand on an "inherited" header: header, property,
    // inner header, end, end gives 1, 1, 2, 1, 0, and the fifth removal stops the loop. On another
    // kind of line the depth stays at or below zero.
    int depth = 0;
    while (Index < Lines.size() - 1) {
        const QString word = FirstWord(Lines.at(Index));
        // The following lines move up, so Index stays where it is. The loop condition keeps the
        // last line of the text from being removed.
        Lines.removeAt(Index);
        if (word.compare(u"inherited", Qt::CaseInsensitive) == 0)
            ++depth;
        else if (word.compare(u"end", Qt::CaseInsensitive) == 0)
            --depth;
        if (depth == 0)
            break;
    }
}

bool RepairFormFile(const TComponent *Layout, const QString &FileName)
{
    // Returns false only when the outermost name is not the layout's, that is, when the file
    // belongs to another layout. A missing file counts as nothing to repair.
    const QString path = LocalPath(FileName);
    if (!Files::fileExists(path))
        return true;
    std::optional<QStringList> read = TextFile::readLines(path);
    if (!read)
        return true; // reading it fails later, with its reason
    QStringList lines = *std::move(read);
    bool outermost = true;
    bool removed = false;
    // The loop has no step of its own: after a block is removed, the next unread line already
    // stands at i, and a step would skip it.
    for (qsizetype i = 0; i < lines.size() - 1;) {
        const QString text = lines.at(i).trimmed();
        if (text.isEmpty() || FirstWord(text).compare(u"inherited", Qt::CaseInsensitive) != 0) {
            ++i;
            continue;
        }
        QString rest = text.mid(text.indexOf(u' ') + 1);
        QString name;
        SplitAtFirst(rest, u":", name);
        name = name.trimmed();
        if (outermost) {
            // This check comes at the first header, before any block is removed, so a file of
            // another layout is left unchanged.
            if (name.compare(Layout->Name(), Qt::CaseInsensitive) != 0)
                return false;
            outermost = false;
            ++i;
            continue;
        }
        if (!Layout->FindComponent(name)) {
            RemoveFormBlock(lines, i);
            removed = true;
            continue;
        }
        ++i;
    }
    // The file is rewritten only if a block was dropped; an intact file keeps its bytes.
    if (removed)
        TextFile::writeLines(path, lines);
    return true;
}

bool SaveFormText(const TComponent *Layout, const QString &FileName, TComponent *Owner, const QStringList &AddedNames,
                  TFormatFileError *Error)
{
    // A new instance of the same class serves as the ancestor the layout is written against, which
    // stands for its state before the user's changes.
    std::unique_ptr<TComponent> fresh(ClassRegistry::CreateComponent(Layout->ClassName(), Owner));
    for (const QString &name : AddedNames) {
        // The names in AddedNames are taken out of the new instance, so these components have no
        // counterpart there to be compared with.
        if (TComponent *stored = fresh ? fresh->FindComponent(name) : nullptr)
            delete stored;
    }
    TComponentTextWriteOptions options;
    options.Ancestor = fresh.get();
    const QByteArray text = ComponentText::Write(Layout, options);
    fresh.reset();
    // The table has no "TForm" section, so the properties of the outermost component are dropped
    // and the kept ones start with the first child block.
    const QStringList lines = FilterFormText(TextFile::splitLines(Big5::decode(text)), u"TForm"_s);
    return WriteLinesOrRedirect(FileName, lines, Error);
}

bool LoadFormText(TComponent *Layout, const QString &FileName, TFormatFileError *Error)
{
    const QString path = ReadPath(FileName);
    // A missing file returns false without touching Error, which lets a caller tell it from a file
    // that failed to load.
    if (!Files::fileExists(path))
        return false;
    const auto readBytes = [&](QByteArray &bytes) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (Error)
                *Error = TFormatFileError{FileName, 0, file.errorString()};
            return false;
        }
        bytes = file.readAll();
        return true;
    };
    QByteArray bytes;
    // The text must parse before the repair step, because that step may rewrite the file and
    // relies on its block structure.
    if (!readBytes(bytes) || !ParseFormatText(bytes, FileName, Error))
        return false;
    if (!RepairFormFile(Layout, path)) {
        if (Error)
            *Error =
                TFormatFileError{FileName, 1, u"這是另一個報表格式的檔案: %1"_s.arg(FirstWord(Big5::decode(bytes)))};
        return false;
    }
    // Read and parsed a second time because RepairFormFile may have changed the file on disk; the
    // bytes in memory would still hold the removed blocks.
    if (!readBytes(bytes))
        return false;
    const std::optional<TComponentTextObject> tree = ParseFormatText(bytes, FileName, Error);
    if (!tree)
        return false;
    {
        // All or nothing: the text is first applied to a scratch instance.
        std::unique_ptr<TComponent> scratch;
        try {
            scratch.reset(ClassRegistry::CreateComponent(Layout->ClassName(), Layout->Owner()));
        } catch (const std::exception &e) {
            if (Error)
                *Error = TFormatFileError{FileName, 0, QString::fromUtf8(e.what())};
            return false;
        }
        // When the registry returns no instance, the trial run is left out. The scratch instance
        // is destroyed at the end of this block, before the layout itself is changed.
        if (scratch) {
            TComponentTextLog log;
            if (!ComponentText::Apply(scratch.get(), *tree, &log)) {
                SetError(Error, FileName, log);
                return false;
            }
        }
    }
    TComponentTextLog log;
    if (!ComponentText::Apply(Layout, *tree, &log)) {
        SetError(Error, FileName, log);
        return false;
    }
    return true;
}

QByteArray ComponentToText(const TComponent *Control)
{
    // Written without an ancestor, unlike in SaveFormText, because an added control is later
    // rebuilt from this text alone.
    return ComponentText::Write(Control);
}

std::unique_ptr<TComponent> TextToComponent(QByteArrayView Text, const QStringList &Classes, TComponent *ReferenceRoot,
                                            QString *Error)
{
    const auto fail = [Error](const QString &why) -> std::unique_ptr<TComponent> {
        if (Error)
            *Error = why;
        return nullptr;
    };
    TComponentTextError parseError;
    const std::optional<TComponentTextObject> tree = ComponentText::Parse(Text, &parseError);
    if (!tree)
        return fail(parseError.ToString());
    // The class is checked before anything is created, so a text naming a class outside the list
    // has no constructor run for it.
    if (!Classes.contains(tree->ClassName, Qt::CaseInsensitive))
        return fail(u"%1 cannot be created here"_s.arg(tree->ClassName));
    std::unique_ptr<TComponent> component;
    try {
        // Created without an owner: the returned pointer is the sole owner until the caller hands
        // the component on, and a failure below destroys it.
        component.reset(ClassRegistry::CreateComponent(tree->ClassName, nullptr));
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    if (!component)
        return fail(u"Class %1 not found"_s.arg(tree->ClassName));
    TComponentTextLog log;
    if (!ComponentText::Apply(component.get(), *tree, &log, ReferenceRoot))
        return fail(log.FirstError());
    return component;
}

bool SaveAddtionInfo(const TAddedControlList &Controls, const QString &FileName, const QString &SQL,
                     TFormatFileError *Error)
{
    if (FileName.isEmpty())
        return true;
    const TXmlDocument document = LibXML::LoadXmlText(kAddtionTemplate);
    pugi::xml_node components = LibXML::FindNode(document, u"AddtionInfo\\AdddtionComp", false);
    for (const auto &[name, control] : Controls) {
        const TComponent *component = control ? AsComponent(control.data()) : nullptr;
        if (!component)
            continue;
        // The element is named after the component, but loading takes the name from the component
        // text inside it.
        pugi::xml_node element = components.append_child(component->Name().toUtf8().constData());
        const QString text = Big5::decode(ComponentToText(component));
        element.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
        const TComponent *parent = AsComponent(control->parentWidget());
        // The parent's name is kept as an attribute so that loading can put the control back into
        // its band; an unnamed parent could not be found again.
        if (parent && !parent->Name().isEmpty())
            element.append_attribute("Parent").set_value(parent->Name().toUtf8().constData());
    }
    if (!SQL.isEmpty()) {
        pugi::xml_node sqlNode = LibXML::FindNode(document, u"AddtionInfo\\AddtionSQL", false).append_child("SQL");
        sqlNode.append_child(pugi::node_pcdata).set_value(SQL.toUtf8().constData());
    }
    QString xml = LibXML::GetXmlText(document);
    // The file is written as Big5, so the declaration has to say so. <?xml version="1.0"?> becomes
    // <?xml version="1.0" encoding="Big5" ?>.
    if (!xml.contains(u"encoding="_s)) {
        const qsizetype end = xml.indexOf(u"?>"_s);
        if (end >= 0)
            xml.insert(end, u" encoding=\"Big5\" "_s);
    }
    // Character references are put in after the tree has been turned into text; set as node
    // values, their ampersands would be escaped.
    return WriteLinesOrRedirect(FileName, TextFile::splitLines(Big5SafeXml(xml)), Error);
}

bool LoadAddtionInfo(TComponent *Layout, TAddedControlList &Controls, const QString &FileName, QString &SQL,
                     TFormatFileError *Error)
{
    // Cleared before the early returns, so no SQL of an earlier format remains when there is no
    // file. A missing file is a success: it means nothing was added.
    SQL.clear();
    if (FileName.isEmpty())
        return true;
    const QString path = ReadPath(FileName);
    if (!Files::fileExists(path))
        return true;
    TXmlDocument document;
    try {
        document = LibXML::LoadXmlFile(path);
    } catch (const EXmlError &e) {
        if (Error)
            *Error = TFormatFileError{FileName, 0, e.Message()};
        return false;
    }
    const QStringList classes = CreatableClasses();
    const pugi::xml_node components = LibXML::FindNode(document, u"AddtionInfo\\AdddtionComp", false);
    for (pugi::xml_node node = components.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        const QString text = QString::fromUtf8(node.first_child().value());
        // The text is encoded back to Big5, the form SaveAddtionInfo got it in from
        // ComponentToText. An entry that cannot be built is passed over and the others still load.
        std::unique_ptr<TComponent> component =
            text.isEmpty() ? nullptr : TextToComponent(Big5::encode(text), classes, Layout);
        auto *widget = component ? qobject_cast<QWidget *>(component->Self()) : nullptr;
        // A name the layout already has: the layout's own control wins.
        if (!widget || Layout->FindComponent(component->Name()))
            continue;
        Layout->InsertComponent(component.get());
        const QString parentName = QString::fromUtf8(node.attribute("Parent").value());
        const TComponent *parent = parentName.isEmpty() ? nullptr : Layout->FindComponent(parentName);
        if (auto *band = parent ? qobject_cast<QWidget *>(parent->Self()) : nullptr) {
            widget->setParent(band);
            // Qt hides a widget when its parent changes, so it has to be shown again.
            widget->show();
        }
        Controls.append({component->Name(), widget});
        component.release(); // owned by the layout
    }
    const pugi::xml_node sqlParent = LibXML::FindNode(document, u"AddtionInfo\\AddtionSQL", false);
    const pugi::xml_node sqlNode = sqlParent.first_child();
    // The name is a C string; comparing it through string_view compares the characters and not the
    // addresses. Only the first child is looked at, the place where SaveAddtionInfo puts the SQL.
    if (sqlNode && std::string_view(sqlNode.name()) == "SQL")
        SQL = QString::fromUtf8(sqlNode.first_child().value());
    return true;
}

} // namespace SaveLoadForm
