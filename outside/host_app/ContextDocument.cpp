/*
 * Builds the XML text that gives an opened program its connection, user, company, folders, rights
 * and settings. Build writes the sections in a fixed order, mostly through Section, which turns
 * pairs into attributes and passes their values through AttributeValue. Names that come from data
 * instead of from the code must pass IsXmlName first; a pair whose name fails is left out without
 * an error.
 */
#include "outside/host_app/ContextDocument.h"

#include <QXmlStreamWriter>

#include <utility>

using namespace Qt::StringLiterals;

namespace ContextDocument {

QString AttributeValue(const QString &value)
{
    // "a<b" becomes "a#x3c;b". The replacement contains no ampersand, so the XML writer has
    // nothing left to escape in it.
    return QString(value).replace(u"<"_s, u"#x3c;"_s).replace(u">"_s, u"#x3e;"_s);
}

namespace {

// True when the name can be an element or attribute name of the document.
bool IsXmlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QChar first = name.front();
    if (!(first.isLetter() || first == u'_'))
        return false;
    // "A-1" passes, while "A 1" and "A:1" fail here and "1A" already failed on its first
    // character.
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'))
            return false;
    }
    // "xml..." names are reserved
    return !name.startsWith(u"xml"_s, Qt::CaseInsensitive);
}

// Keys are written unchecked, so callers must pass valid names. An empty list still gives an empty
// element.
void Section(QXmlStreamWriter &xml, const QString &name, const QList<std::pair<QString, QString>> &values)
{
    xml.writeStartElement(name);
    for (const auto &[key, value] : values)
        xml.writeAttribute(key, AttributeValue(value));
    xml.writeEndElement();
}

} // namespace

QString Build(const TContextInfo &info)
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.writeStartElement(u"MOX"_s);
    Section(xml, u"ConnectInfo"_s, {{u"ConnectString"_s, info.ConnectString}});
    Section(xml, u"UsrInfo"_s, {{u"ID"_s, info.User.Id}, {u"Name"_s, info.User.Name}});
    Section(xml, u"CompanyInfo"_s,
            {{u"ID"_s, info.Company.Id}, {u"Name"_s, info.Company.Name}, {u"ProductType"_s, info.Company.ProductType}});
    const TInstallation &i = info.Installation;
    const QString root = i.Root() + u'/';
    Section(xml, u"PathInfo"_s,
            {{u"Install"_s, root},
             {u"System"_s, root},
             {u"Custom"_s, i.Folder(TInstallation::Modify)},
             {u"RprFormat"_s, i.Folder(TInstallation::RptFormat)},
             {u"LastCnd"_s, i.Folder(TInstallation::LastCnd)},
             {u"Temp"_s, i.Folder(TInstallation::Temp)},
             {u"Fax"_s, i.Folder(TInstallation::Fax)},
             {u"Log"_s, i.Folder(TInstallation::Log)}});
    Section(xml, u"AppInfo"_s,
            {{u"Caption"_s, info.Program.Caption},
             {u"Name"_s, info.Program.Name},
             {u"AppPower"_s, info.Rights.AppPower},
             {u"HelpContext"_s, info.Program.HelpContext},
             {u"Design"_s, info.Rights.Design ? u"T"_s : u"F"_s},
             {u"DesignCuser"_s, info.Rights.DesignCuser ? u"T"_s : u"F"_s}});
    // Without parameters the element is missing altogether; with parameters whose names all fail,
    // it is present but empty.
    if (!info.Recive.isEmpty()) {
        xml.writeStartElement(u"Recive"_s);
        for (const auto &[name, value] : info.Recive) {
            if (!IsXmlName(name))
                continue;
            xml.writeStartElement(name);
            // CDATA keeps "<", ">" and line breaks as they are, so these values do not go through
            // AttributeValue.
            xml.writeCDATA(value);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // Filtered beforehand because Section does not check keys.
    QList<std::pair<QString, QString>> settings;
    for (const auto &[key, value] : info.Company.Settings) {
        if (IsXmlName(key))
            settings.append({key, value});
    }
    Section(xml, u"CommonInfo"_s, settings);
    xml.writeEndElement();
    return text;
}

} // namespace ContextDocument
