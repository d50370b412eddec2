/*
 * Connects a window to its host and keeps the context document. The constructor takes the event
 * handlers from one target object; data requests are built as strings and pass through
 * SendRequest, while OpenForm sends the block gathered by AddParam. Access by section index goes
 * through SectionNode, which turns the index into a path under the root. The rules and the product
 * ini are looked up in folders read from PathInfo, so a context that holds those folders has to be
 * in place before LoadMatchRules and OpenProductIni are called.
 */
#include "host/urDecoder.h"

#include "host/HostEvents.h"
#include "host/LibRTTI.h"

#include "platform/core/Application.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const QString kRoot = u"MOX"_s;

// Text for a CDATA section: "]]>" is split over two adjacent sections so that
// a reader gets the text back unchanged.
QString CData(const QString &text)
{
    QString escaped = text;
    // For the text "a]]>b" the first section carries "a]]" and the second ">b", so neither holds
    // the terminator inside its own text.
    escaped.replace(u"]]>"_s, u"]]]]><![CDATA[>"_s);
    return u"<![CDATA["_s + escaped + u"]]>"_s;
}

// A file in a folder as the context document gives folders (system paths,
// with or without the trailing "\"). Empty when there is no folder.
QString FolderFile(const QString &folder, const QString &fileName)
{
    // Blankness is judged on the trimmed text, but the folder is then used as given, spaces
    // included.
    if (folder.trimmed().isEmpty())
        return {};
    return Files::withTrailingSeparator(Files::toPlatformPath(folder)) + fileName;
}

// The first of the custom and the system folder that holds the file; empty when neither does.
QString FindInFolders(const QString &customFolder, const QString &systemFolder, const QString &fileName)
{
    // The order decides: a file in the custom folder hides one of the same name in the system
    // folder.
    for (const QString &folder : {customFolder, systemFolder}) {
        const QString path = FolderFile(folder, fileName);
        if (!path.isEmpty() && Files::fileExists(path))
            return path;
    }
    return {};
}

} // namespace

// --- matchers -------------------------------------------------------------------

TurCostomMatcher::TurCostomMatcher(QObject *parent) : TPersistent(parent) {}

TurCostomMatcher::~TurCostomMatcher() = default;

TurIniMatcher::TurIniMatcher(QObject *parent) : TurCostomMatcher(parent) {}

// Defined here because the header only forward-declares IniFile, and unique_ptr needs the complete
// type to delete it.
TurIniMatcher::~TurIniMatcher() = default;

void TurIniMatcher::LoadFromFile(const QString &fileName)
{
    // A fresh object drops the rules of an earlier load, so files are never merged.
    FIniFile = std::make_unique<IniFile>();
    // Every line of a section is a rule, also one that repeats an ident.
    FIniFile->setKeepRepeatedKeys(true);
    FIniFile->load(fileName);
}

void TurIniMatcher::ReadSection(const QString &section, QStringList &list)
{
    if (!FIniFile)
        return;
    list.clear();
    const QStringList lines = FIniFile->readSectionValues(section);
    for (const QString &line : lines) {
        // Idents hold no "=": the line's first one ends the ident.
        const qsizetype eq = line.indexOf(u'=');
        // "A01=Name" has eq 3 and gives "Name", a tab, then "A01". Without a "=" eq is -1, and the
        // whole line stands on both sides of the tab.
        list.append(line.sliced(eq + 1) + u'\t' + line.left(eq));
    }
}

QString TurIniMatcher::ReadString(const QString &section, const QString &ident)
{
    return FIniFile ? FIniFile->readString(section, ident) : QString();
}

// --- TurDecoder -----------------------------------------------------------------

TurDecoder::TurDecoder(TComponent *owner)
    : TComponentObject(owner), FDocument(DefaultDocument()), FMatcher(std::make_unique<TurIniMatcher>())
{
    QObject *ownerObject = owner ? owner->Self() : nullptr;
    QObject *mainForm = Application()->MainForm();
    // The host's main form, unless the owner is that form itself.
    QObject *target = mainForm ? (mainForm != ownerObject ? mainForm : nullptr) : ownerObject;
    // A QPointer, so HostForm() turns null once the target is destroyed. The three handlers below
    // are read just this once; one assigned to the host's properties later is not picked up.
    FHostForm = target;
    FOnLoadData = LibRTTI::GetEventProp(target, HostEvents::OnLoadDataName);
    FOnLoadForm = LibRTTI::GetEventProp(target, HostEvents::OnLoadFormName);
    FOnAppExcep = LibRTTI::GetEventProp(target, HostEvents::OnAppExcepName);
}

TurDecoder::~TurDecoder() = default;

QString TurDecoder::SectionName(int section)
{
    // Index 4 has no case and falls to the default like any unknown index. SectionNode and
    // ReplaceSection take the empty name as "no such section" and stop.
    switch (section) {
    case ConnectInfo:
        return u"ConnectInfo"_s;
    case UsrInfo:
        return u"UsrInfo"_s;
    case CompanyInfo:
        return u"CompanyInfo"_s;
    case PathInfo:
        return u"PathInfo"_s;
    case AppInfo:
        return u"AppInfo"_s;
    case Recive:
        return u"Recive"_s;
    case CommonInfo:
        return u"CommonInfo"_s;
    case Response:
        return u"Response"_s;
    default:
        return {};
    }
}

void TurDecoder::SendRequest(int kind, const QString &request, QString &result)
{
    // request and result must be different strings, since clearing a shared one would empty the
    // request before it is sent.
    result.clear();
    QObject *sender = Owner() ? Owner()->Self() : nullptr;
    FOnLoadData.Call<TLoadDataEvent>(sender, kind, request, result);
}

void TurDecoder::RequestSql(const QString &sql, int maxRows, QString &result, bool readOnly)
{
    // With maxRows 50 and readOnly set, ServerPack carries MaxRows "50" and the read-only
    // attribute "T". The statement travels as CDATA, so a "<" in it needs no escaping.
    QString packet = u"<MOX><ServerPack MaxRows=\""_s + QString::number(maxRows) + u'"';
    if (readOnly)
        packet += u' ' + QString::fromUtf16(HostEvents::ReadOnlyAttribute) + u"=\"T\""_s;
    packet += u"><SQL>"_s + CData(sql) + u"</SQL></ServerPack></MOX>"_s;
    SendRequest(HostEvents::rkSql, packet, result);
}

QString TurDecoder::BuildFilterPacket(const QString &filter, const QString &orderBy, int maxRows) const
{
    return u"<MOX><ServerPack MaxRows=\""_s + QString::number(maxRows) + u"\"><Filter>"_s + CData(filter)
           + u"</Filter><OrderBy>"_s + CData(orderBy) + u"</OrderBy></ServerPack></MOX>"_s;
}

void TurDecoder::RequestCode(const QString &tableName, const QString &id, QString &result, int maxRows,
                             const QString &orderBy, const QStringList &values, const QString &filter)
{
    // The attribute values are escaped too: a quote in a sort order must not
    // end the attribute and change the request.
    QString packet = u"<MOX><Code Name=\""_s + LibXML::EscapeXml(tableName) + u"\" ID=\""_s + LibXML::EscapeXml(id)
                     + u"\" MaxRows=\""_s + QString::number(maxRows) + u"\" OrderBy=\""_s + LibXML::EscapeXml(orderBy)
                     + u"\"/>"_s;
    if (!filter.isEmpty())
        packet += u"<Filter>"_s + CData(filter) + u"</Filter>"_s;
    packet += u"<Values>"_s;
    // The position is part of the element name: "A" and "B" become Value1 and Value2. An empty
    // string still takes its number, so later values do not shift.
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString number = QString::number(i + 1);
        packet += u"<Value"_s + number + u'>' + LibXML::EscapeXml(values.at(i)) + u"</Value"_s + number + u'>';
    }
    packet += u"</Values></MOX>"_s;
    SendRequest(HostEvents::rkCode, packet, result);
}

void TurDecoder::RequestVersionText(const QString &programName, QString &result)
{
    // The bare program name is the whole request, with no packet around it and no escaping;
    // RequestMessage sends its identifier the same way.
    SendRequest(HostEvents::rkVersionText, programName, result);
}

void TurDecoder::RequestMessage(const QString &messageId, QString &result)
{
    SendRequest(HostEvents::rkMessage, messageId, result);
}

void TurDecoder::AddParam(const QString &name, const QString &value, bool startNew)
{
    if (startNew)
        FParams.clear();
    // The name goes into both tags as it stands, so it must be a valid XML element name; only the
    // value is wrapped for free text.
    FParams += u'<' + name + u'>' + CData(value) + u"</"_s + name + u'>';
}

void TurDecoder::OpenForm(const QString &formName, QString &result)
{
    result.clear();
    QObject *sender = Owner() ? Owner()->Self() : nullptr;
    // Nothing here empties FParams, so opening a second form without restarting the block sends
    // the same parameters again.
    FOnLoadForm.Call<TLoadFormEvent>(formName, sender, result, FParams, HostEvents::FormMode);
}

TXmlDocument TurDecoder::DefaultDocument()
{
    TXmlDocument document;
    pugi::xml_node root = document.Dom().append_child("MOX");
    // Only sections 0 to 3 exist at the start. A plain SetValue on AppInfo, for example, writes
    // nothing until a loaded text or ReplaceSection has brought that section in.
    for (const char *section : {"ConnectInfo", "UsrInfo", "CompanyInfo", "PathInfo"})
        root.append_child(section);
    return document;
}

pugi::xml_node TurDecoder::SectionNode(int section) const
{
    const QString name = SectionName(section);
    if (name.isEmpty())
        return {};
    // Index 2 gives the path "MOX\CompanyInfo", resolved from the document node, so its first step
    // is the root. Nothing is created, and a missing section yields an empty node.
    return LibXML::FindNode(FDocument, QString(kRoot + u'\\' + name), false);
}

void TurDecoder::LoadContext(const QString &text)
{
    // Assigning swaps the shared handle, so copies taken from Document() earlier keep referring to
    // the old document.
    FDocument = text.isEmpty() ? DefaultDocument() : LibXML::LoadXmlText(text);
}

QString TurDecoder::GetValue(int section, const QString &key)
{
    return LibXML::GetNodeValue(SectionNode(section), key);
}

void TurDecoder::SetValue(int section, const QString &key, bool clear, const QString &value)
{
    // Clearing must come first: it puts a new element in place of the section, and the SectionNode
    // call below has to find that one.
    if (clear)
        ClearSection(section);
    // An empty value without clear is still written, as an empty attribute; with clear it is
    // skipped and the section stays bare.
    if (!clear || !value.isEmpty())
        LibXML::SetNodeValue(SectionNode(section), key, value, false);
}

void TurDecoder::ClearSection(int section)
{
    ReplaceSection(section, QString());
}

void TurDecoder::ReplaceSection(int section, const QString &inner)
{
    const QString name = SectionName(section);
    if (name.isEmpty())
        return;
    // Parse before touching the document, so that bad text loses nothing.
    const TXmlDocument part = LibXML::LoadXmlText(u'<' + name + u'>' + inner + u"</"_s + name + u'>');
    // A missing root is created, but the node is still empty when the document has a root of
    // another name, as a second root is never added.
    pugi::xml_node root = LibXML::FindNode(FDocument, kRoot, true);
    if (!root)
        return;
    // Removed before the new one is appended, so the replacement does not leave two elements of
    // one name. Nodes still pointing into the old section are invalid afterwards.
    if (const pugi::xml_node old = SectionNode(section))
        root.remove_child(old);
    // A deep copy is needed because part owns its nodes and is destroyed on return.
    root.append_copy(part.DocumentElement());
}

QString TurDecoder::GetContextXml() const
{
    return LibXML::GetXmlText(FDocument);
}

QString TurDecoder::GetReciveValue(const QString &name)
{
    return LibXML::GetNodeText(FDocument, QString(kRoot + u'\\' + SectionName(Recive) + u'\\' + name));
}

QString TurDecoder::FolderValue(const QString &key)
{
    return GetValue(PathInfo, key);
}

void TurDecoder::LoadMatchRules()
{
    // The folders are read at the time of the call; after loading another context the rules change
    // only when this runs again.
    const QString file = FindInFolders(FolderValue(u"Custom"_s), FolderValue(u"System"_s), u"Match.ini"_s);
    if (!file.isEmpty())
        FMatcher->LoadFromFile(file);
}

QString TurDecoder::MatchValue(const QString &section, const QString &ident)
{
    return FMatcher->ReadString(section, ident);
}

void TurDecoder::OpenProductIni()
{
    // Dropped first, so every early return leaves no ini file instead of the one of the previous
    // product.
    FProductIni.reset();
    const QString productType = GetValue(CompanyInfo, u"ProductType"_s);
    // The product type comes from the host: it names a file, never a path.
    if (productType.contains(u'/') || productType.contains(u'\\'))
        return;
    const QString file = FindInFolders(FolderValue(u"Custom"_s), FolderValue(u"System"_s), productType + u".ini"_s);
    if (file.isEmpty())
        return;
    // Loaded into a local object and moved only on success, so ProductIni() never gives a file
    // that failed to load.
    auto ini = std::make_unique<IniFile>();
    if (ini->load(file))
        FProductIni = std::move(ini);
}
