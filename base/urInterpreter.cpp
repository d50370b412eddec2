/*
 * Turns the XML table description, held as lines, into a table name, key names and an SQL
 * condition on the details. SetText, Assign and Clear end in Changed(), which has the owning
 * interpreter rebuild all three values from the joined text. While the component is loading,
 * ReadMetaphor() only clears them; Loaded() calls it again afterwards.
 */
#include "base/urInterpreter.h"

#include "host/LibXML.h"
#include "platform/data/DataSet.h"

using namespace Qt::StringLiterals;

void TMetaphorStrings::SetText(const QString &text)
{
    // An empty text must give no lines, whereas split() would return one empty line.
    m_lines = text.isEmpty() ? QStringList() : text.split(u'\n');
    for (QString &line : m_lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    Changed();
}

void TMetaphorStrings::Assign(const QStringList &lines)
{
    m_lines = lines;
    Changed();
}

void TMetaphorStrings::Clear()
{
    m_lines.clear();
    Changed();
}

void TMetaphorStrings::Changed()
{
    if (m_owner)
        m_owner->ReadMetaphor();
}

TurInterpreter::TurInterpreter(TComponent *owner) : TComponentObject(owner), FMetaphor(this) {}

TurInterpreter::~TurInterpreter() = default;

void TurInterpreter::SetMainData(TDataSet *dataSet)
{
    FMainData = dataSet;
}

void TurInterpreter::Loaded()
{
    TComponentObject::Loaded();
    ReadMetaphor();
}

namespace {

// Key names trimmed and joined with "+" as one SQL expression.
QString KeyExpression(const QString &keys)
{
    return keys.trimmed().replace(u';', u'+');
}

} // namespace

void TurInterpreter::ReadMetaphor()
{
    // Cleared before the early returns and the parsing, so that no values of an earlier
    // description survive an empty or unreadable text.
    FUniqueTable.clear();
    FUniqueKeys.clear();
    FDetailCondition.clear();
    if (IsLoading())
        return;
    const QString text = FMetaphor.Text();
    if (text.trimmed().isEmpty())
        return;

    const TXmlDocument doc = LibXML::LoadXmlText(text);
    const pugi::xml_node info = LibXML::FindNode(doc, u"Projects\\Project\\TableInfo", false);
    FUniqueTable = LibXML::GetNodeValue(info, u"Unique_Table").trimmed();
    FUniqueKeys = LibXML::GetNodeValue(info, u"Unique_Keys").trimmed();

    const pugi::xml_node details = LibXML::FindNode(info, u"Details\\TableInfo", false);
    if (!details)
        return;
    const QString masterKeys = KeyExpression(FUniqueKeys);
    // Cut to the length of the master expression in characters, not names: against "A01+A02" (7),
    // "B01;B02;B03" becomes "B01+B02".
    const QString detailKeys = KeyExpression(LibXML::GetNodeValue(details, u"Unique_Keys")).left(masterKeys.size());
    FDetailCondition = masterKeys + u" in ( select "_s + detailKeys + u" from ( "_s
                       + LibXML::GetNodeValue(details, u"SQL") + u") as "_s
                       + LibXML::GetNodeValue(details, u"Unique_Table").trimmed() + u" where %s )"_s;
}
