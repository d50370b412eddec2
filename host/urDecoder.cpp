#include "host/urDecoder.h"

#include "host/HostEvents.h"
#include "host/LibRTTI.h"

#include "platform/core/Application.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"

#include <QWidget>

namespace {

const QString kRoot = QStringLiteral("MOX");

// Text for a CDATA section: "]]>" is split over two adjacent sections so that
// a reader gets the text back unchanged.
QString CData(const QString &text)
{
    QString escaped = text;
    escaped.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + escaped + QStringLiteral("]]>");
}

// A file in a folder as the context document gives folders (system paths,
// with or without the trailing "\"). Empty when there is no folder.
QString FolderFile(const QString &folder, const QString &fileName)
{
    if (folder.trimmed().isEmpty())
        return {};
    return Files::withTrailingSeparator(Files::toPlatformPath(folder)) + fileName;
}

// The first of the custom and the system folder that holds the file; empty when neither does.
QString FindInFolders(const QString &customFolder, const QString &systemFolder, const QString &fileName)
{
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

TurIniMatcher::~TurIniMatcher() = default;

void TurIniMatcher::LoadFromFile(const QString &fileName)
{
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
    FHostForm = target;
    FOnLoadData = LibRTTI::GetEventProp(target, HostEvents::OnLoadDataName);
    FOnLoadForm = LibRTTI::GetEventProp(target, HostEvents::OnLoadFormName);
    FOnAppExcep = LibRTTI::GetEventProp(target, HostEvents::OnAppExcepName);
}

TurDecoder::~TurDecoder() = default;

QString TurDecoder::SectionName(int section)
{
    switch (section) {
    case ConnectInfo:
        return QStringLiteral("ConnectInfo");
    case UsrInfo:
        return QStringLiteral("UsrInfo");
    case CompanyInfo:
        return QStringLiteral("CompanyInfo");
    case PathInfo:
        return QStringLiteral("PathInfo");
    case AppInfo:
        return QStringLiteral("AppInfo");
    case Recive:
        return QStringLiteral("Recive");
    case CommonInfo:
        return QStringLiteral("CommonInfo");
    case Response:
        return QStringLiteral("Response");
    default:
        return {};
    }
}

void TurDecoder::SendRequest(int kind, const QString &request, QString &result)
{
    result.clear();
    QObject *sender = Owner() ? Owner()->Self() : nullptr;
    FOnLoadData.Call<TLoadDataEvent>(sender, kind, request, result);
}

void TurDecoder::RequestSql(const QString &sql, int maxRows, QString &result, bool readOnly)
{
    QString packet = QStringLiteral("<MOX><ServerPack MaxRows=\"") + QString::number(maxRows) + u'"';
    if (readOnly)
        packet += u' ' + QString::fromUtf16(HostEvents::ReadOnlyAttribute) + QStringLiteral("=\"T\"");
    packet += QStringLiteral("><SQL>") + CData(sql) + QStringLiteral("</SQL></ServerPack></MOX>");
    SendRequest(HostEvents::rkSql, packet, result);
}

QString TurDecoder::BuildFilterPacket(const QString &filter, const QString &orderBy, int maxRows) const
{
    return QStringLiteral("<MOX><ServerPack MaxRows=\"") + QString::number(maxRows)
        + QStringLiteral("\"><Filter>") + CData(filter) + QStringLiteral("</Filter><OrderBy>")
        + CData(orderBy) + QStringLiteral("</OrderBy></ServerPack></MOX>");
}

void TurDecoder::RequestCode(const QString &tableName, const QString &id, QString &result,
                             int maxRows, const QString &orderBy, const QStringList &values,
                             const QString &filter)
{
    // The attribute values are escaped too: a quote in a sort order must not
    // end the attribute and change the request.
    QString packet = QStringLiteral("<MOX><Code Name=\"") + LibXML::EscapeXml(tableName)
        + QStringLiteral("\" ID=\"") + LibXML::EscapeXml(id) + QStringLiteral("\" MaxRows=\"")
        + QString::number(maxRows) + QStringLiteral("\" OrderBy=\"") + LibXML::EscapeXml(orderBy)
        + QStringLiteral("\"/>");
    if (!filter.isEmpty())
        packet += QStringLiteral("<Filter>") + CData(filter) + QStringLiteral("</Filter>");
    packet += QStringLiteral("<Values>");
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString number = QString::number(i + 1);
        packet += QStringLiteral("<Value") + number + u'>' + LibXML::EscapeXml(values.at(i))
            + QStringLiteral("</Value") + number + u'>';
    }
    packet += QStringLiteral("</Values></MOX>");
    SendRequest(HostEvents::rkCode, packet, result);
}

void TurDecoder::RequestVersionText(const QString &programName, QString &result)
{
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
    FParams += u'<' + name + u'>' + CData(value) + QStringLiteral("</") + name + u'>';
}

void TurDecoder::OpenForm(const QString &formName, QString &result)
{
    result.clear();
    QObject *sender = Owner() ? Owner()->Self() : nullptr;
    FOnLoadForm.Call<TLoadFormEvent>(formName, sender, result, FParams, HostEvents::FormMode);
}

TXmlDocument TurDecoder::DefaultDocument()
{
    TXmlDocument document;
    pugi::xml_node root = document.Dom().append_child("MOX");
    for (const char *section : {"ConnectInfo", "UsrInfo", "CompanyInfo", "PathInfo"})
        root.append_child(section);
    return document;
}

pugi::xml_node TurDecoder::SectionNode(int section) const
{
    const QString name = SectionName(section);
    if (name.isEmpty())
        return {};
    return LibXML::FindNode(FDocument, QString(kRoot + u'\\' + name), false);
}

void TurDecoder::LoadContext(const QString &text)
{
    FDocument = text.isEmpty() ? DefaultDocument() : LibXML::LoadXmlText(text);
}

QString TurDecoder::GetValue(int section, const QString &key)
{
    return LibXML::GetNodeValue(SectionNode(section), key);
}

void TurDecoder::SetValue(int section, const QString &key, bool clear, const QString &value)
{
    if (clear)
        ClearSection(section);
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
    const TXmlDocument part = LibXML::LoadXmlText(u'<' + name + u'>' + inner + QStringLiteral("</")
                                                  + name + u'>');
    pugi::xml_node root = LibXML::FindNode(FDocument, kRoot, true);
    if (!root)
        return;
    if (const pugi::xml_node old = SectionNode(section))
        root.remove_child(old);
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
    const QString file = FindInFolders(FolderValue(QStringLiteral("Custom")),
                                       FolderValue(QStringLiteral("System")),
                                       QStringLiteral("Match.ini"));
    if (!file.isEmpty())
        FMatcher->LoadFromFile(file);
}

QString TurDecoder::MatchValue(const QString &section, const QString &ident)
{
    return FMatcher->ReadString(section, ident);
}

void TurDecoder::OpenProductIni()
{
    FProductIni.reset();
    const QString productType = GetValue(CompanyInfo, QStringLiteral("ProductType"));
    // The product type comes from the host: it names a file, never a path.
    if (productType.contains(u'/') || productType.contains(u'\\'))
        return;
    const QString file = FindInFolders(FolderValue(QStringLiteral("Custom")),
                                       FolderValue(QStringLiteral("System")),
                                       productType + QStringLiteral(".ini"));
    if (file.isEmpty())
        return;
    auto ini = std::make_unique<IniFile>();
    if (ini->load(file))
        FProductIni = std::move(ini);
}
