#include "outside/host_app/RecordSetText.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Escapes an attribute value written between single quotes. Characters XML
// cannot hold at all (controls other than tab and line breaks) are dropped.
QString EscapeAttribute(QStringView text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += u"&amp;"_s; break;
        case u'<': out += u"&lt;"_s; break;
        case u'>': out += u"&gt;"_s; break;
        case u'\'': out += u"&apos;"_s; break;
        case u'"': out += u"&quot;"_s; break;
        case u'\t': out += u"&#9;"_s; break;
        case u'\n': out += u"&#10;"_s; break;
        case u'\r': out += u"&#13;"_s; break;
        default:
            if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                out += c;
        }
    }
    return out;
}

struct TTypeInfo
{
    QString Type;
    QString DbType;
    int MaxLength = -1;
    bool Fixed = false;
};

TTypeInfo TypeOf(const TRecordSetColumn &column)
{
    switch (column.Type) {
    case QMetaType::Bool: return {u"boolean"_s, {}, 2, true};
    case QMetaType::Short:
    case QMetaType::UShort: return {u"i2"_s, {}, 2, true};
    case QMetaType::Int:
    case QMetaType::UInt: return {u"int"_s, {}, 4, true};
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return {u"i8"_s, {}, 8, true};
    case QMetaType::Float:
    case QMetaType::Double:
        if (column.Precision > 0 && column.Scale >= 0)
            return {u"number"_s, u"numeric"_s, 19, true};
        return {u"float"_s, {}, 8, true};
    case QMetaType::QDate:
    case QMetaType::QDateTime: return {u"dateTime"_s, u"timestamp"_s, 16, true};
    case QMetaType::QTime: return {u"dateTime"_s, u"variantdate"_s, 16, true};
    case QMetaType::QByteArray: return {u"bin.hex"_s, {}, column.Length > 0 ? column.Length : 2147483647, false};
    default: return {u"string"_s, {}, column.Length > 0 ? column.Length : 4000, false};
    }
}

} // namespace

bool TRecordSetText::IsXmlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QChar first = name.front();
    if (!(first.isLetter() || first == u'_'))
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'))
            return false;
    }
    // "xml..." names are reserved
    return !name.startsWith(u"xml"_s, Qt::CaseInsensitive);
}

TRecordSetText::TRecordSetText(const QList<TRecordSetColumn> &columns) : m_columns(columns)
{
    QSet<QString> used;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const QString &name = m_columns[i].Name;
        QString attribute = name;
        if (!IsXmlName(name) || used.contains(name.toLower()))
            attribute = u"c"_s + QString::number(i);
        used.insert(attribute.toLower());
        m_attributeNames.append(attribute);
    }
}

QString TRecordSetText::ValueText(const QVariant &value, QMetaType::Type type)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::Float:
    case QMetaType::Double: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? QString::number(d, 'g', QLocale::FloatingPointShortest) : value.toString();
    }
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd'T'00:00:00"_s);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(u"yyyy-MM-dd'T'HH:mm:ss"_s);
    case QMetaType::QTime:
        return u"1899-12-30T"_s + value.toTime().toString(u"HH:mm:ss"_s);
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    default:
        return value.toString();
    }
}

void TRecordSetText::AddRow(const QVariantList &values)
{
    m_rowsText += u"\t<z:row"_s;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const QVariant value = i < values.size() ? values[i] : QVariant();
        if (value.isNull() || !value.isValid())
            continue;
        m_rowsText += u' ' + m_attributeNames[i] + u"='"_s
            + EscapeAttribute(ValueText(value, m_columns[i].Type)) + u'\'';
    }
    m_rowsText += u"/>\n"_s;
    ++m_rows;
}

QString TRecordSetText::Text() const
{
    QString text = u"<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
                   "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
                   "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n"
                   "\txmlns:z='#RowsetSchema'>\n"
                   "<s:Schema id='RowsetSchema'>\n"
                   "\t<s:ElementType name='row' content='eltOnly'>\n"_s;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const TRecordSetColumn &column = m_columns[i];
        const TTypeInfo type = TypeOf(column);
        text += u"\t\t<s:AttributeType name='"_s + EscapeAttribute(m_attributeNames[i]) + u'\'';
        if (m_attributeNames[i] != column.Name)
            text += u" rs:name='"_s + EscapeAttribute(column.Name) + u'\'';
        text += u" rs:number='"_s + QString::number(i + 1)
            + u"' rs:nullable='true' rs:writeunknown='true'>\n\t\t\t<s:datatype dt:type='"_s + type.Type
            + u'\'';
        if (!type.DbType.isEmpty())
            text += u" rs:dbtype='"_s + type.DbType + u'\'';
        text += u" dt:maxLength='"_s + QString::number(type.MaxLength) + u'\'';
        if (type.DbType == u"numeric"_s)
            text += u" rs:precision='"_s + QString::number(column.Precision) + u"' rs:scale='"_s
                + QString::number(column.Scale) + u'\'';
        if (type.Fixed)
            text += u" rs:fixedlength='true'"_s;
        text += u"/>\n\t\t</s:AttributeType>\n"_s;
    }
    text += u"\t\t<s:extends type='rs:rowbase'/>\n\t</s:ElementType>\n</s:Schema>\n<rs:data>\n"_s;
    text += m_rowsText;
    text += u"</rs:data>\n</xml>\n"_s;
    return text;
}
