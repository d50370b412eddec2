#include "platform/data/DataPacket.h"

#include "platform/core/Exception.h"
#include "platform/data/DataPacket_p.h"

#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace DataPacket {

namespace {

// RowState of the original values that precede a change's row.
constexpr int OriginalState = 1;

void WriteValues(QXmlStreamWriter &xml, const TFieldDefs &defs, const QVariantList &values, const QList<bool> *changed)
{
    for (int column = 0; column < defs.Count() && column < values.size(); ++column) {
        if (changed && !(column < changed->size() && changed->at(column)))
            continue;
        const QVariant &value = values.at(column);
        if (value.isValid() && !value.isNull())
            xml.writeAttribute(defs[column].Name, Detail::ValueText(value, defs[column].DataType));
    }
}

void WriteChange(QXmlStreamWriter &xml, const TFieldDefs &defs, const TDeltaRow &row)
{
    QStringList nulls;
    if (row.Kind == TChangeKind::Modify) {
        for (int column = 0; column < defs.Count() && column < row.Values.size(); ++column) {
            const QVariant &value = row.Values.at(column);
            if (row.IsChanged(column) && (!value.isValid() || value.isNull()))
                nulls.append(defs[column].Name);
        }
    }
    if (row.Id == 0 && nulls.isEmpty() && row.Error.isEmpty())
        return;
    xml.writeEmptyElement(u"CHANGE"_s);
    if (row.Id != 0)
        xml.writeAttribute(u"Id"_s, QString::number(row.Id));
    if (!nulls.isEmpty())
        xml.writeAttribute(u"Null"_s, nulls.join(u' '));
    if (!row.Error.isEmpty())
        xml.writeAttribute(u"Error"_s, row.Error);
}

class TDeltaReader : public Detail::TPacketReader
{
public:
    using TPacketReader::TPacketReader;
    TDelta TakeDelta() { return std::move(m_delta); }

protected:
    void FieldsRead(const TFieldDefs &defs) override { m_delta.Fields = defs; }

    bool ReadRow(int row) override
    {
        const int columns = Defs().Count();
        TDeltaRow change;
        change.Changed.fill(false, columns);
        QVariantList values(columns);
        int state = -1;
        for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
            const QString name = attribute.name().toString();
            if (name == u"RowState") {
                bool ok = false;
                state = attribute.value().toInt(&ok);
                if (!ok)
                    return Fail(u"row %1 has the RowState '%2'"_s.arg(row + 1).arg(attribute.value()));
                continue;
            }
            const int column = ColumnOf(name);
            if (column < 0)
                return Fail(u"row %1 has the value of an undeclared field '%2'"_s.arg(row + 1).arg(name));
            const auto value = ReadValue(column, attribute.value(), row);
            if (!value)
                return false;
            try {
                values[column] = DataTypes::ConvertValue(*value, Defs()[column].DataType);
            } catch (const Exception &e) {
                return Fail(u"'%1' does not fit field '%2' (row %3): %4"_s.arg(attribute.value(), name)
                                .arg(row + 1)
                                .arg(e.Message()));
            }
            change.Changed[column] = true;
        }
        if (m_original && state != int(TChangeKind::Modify))
            return Fail(u"row %1 follows original values but is not a change (RowState 8)"_s.arg(row + 1));
        switch (state) {
        case OriginalState:
            m_original = std::move(values);
            m_xml.skipCurrentElement();
            return true;
        case int(TChangeKind::Insert):
        case int(TChangeKind::Delete):
            change.Kind = TChangeKind(state);
            (state == int(TChangeKind::Insert) ? change.Values : change.Original) = std::move(values);
            change.Changed.clear();
            break;
        case int(TChangeKind::Modify):
            if (!m_original)
                return Fail(u"row %1 is a change without its original values"_s.arg(row + 1));
            change.Kind = TChangeKind::Modify;
            change.Original = std::move(*m_original);
            change.Values = std::move(values);
            m_original.reset();
            break;
        default:
            return Fail(u"row %1 has the RowState '%2', not one of a change"_s.arg(row + 1).arg(state));
        }
        if (!ReadChange(change, row))
            return false;
        m_delta.Rows.append(std::move(change));
        return true;
    }

    bool RowsDone() override
    {
        return !m_original || Fail(u"the last row holds original values without their change"_s);
    }

private:
    // The optional CHANGE element, then the end of the row.
    bool ReadChange(TDeltaRow &change, int row)
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"CHANGE")
                return Fail(u"unexpected element <%1> in row %2"_s.arg(m_xml.name()).arg(row + 1));
            const QXmlStreamAttributes attributes = m_xml.attributes();
            if (attributes.hasAttribute(u"Id"_s)) {
                bool ok = false;
                change.Id = attributes.value(u"Id"_s).toLongLong(&ok);
                if (!ok)
                    return Fail(u"row %1 has the change number '%2'"_s.arg(row + 1).arg(attributes.value(u"Id"_s)));
            }
            change.Error = attributes.value(u"Error"_s).toString();
            const auto nulls = attributes.value(u"Null"_s).split(u' ', Qt::SkipEmptyParts);
            for (const QStringView name : nulls) {
                const int column = ColumnOf(name);
                if (column < 0)
                    return Fail(u"row %1 sets the undeclared field '%2' to NULL"_s.arg(row + 1).arg(name));
                if (change.Kind != TChangeKind::Modify || change.Values.at(column).isValid())
                    return Fail(u"row %1 cannot set field '%2' to NULL"_s.arg(row + 1).arg(name));
                change.Changed[column] = true;
            }
            m_xml.skipCurrentElement();
        }
        return !m_xml.hasError() || Fail(m_xml.errorString());
    }

    TDelta m_delta;
    std::optional<QVariantList> m_original;
};

} // namespace

QString WriteDelta(const TDelta &delta)
{
    QString body;
    QXmlStreamWriter xml(&body);
    const TFieldDefs &defs = delta.Fields;
    Detail::WriteHead(xml, defs, true);
    for (const TDeltaRow &row : delta.Rows) {
        if (row.Kind == TChangeKind::Modify) {
            xml.writeEmptyElement(u"ROW"_s);
            xml.writeAttribute(u"RowState"_s, QString::number(OriginalState));
            WriteValues(xml, defs, row.Original, nullptr);
        }
        // A row with a CHANGE element cannot be written empty.
        xml.writeStartElement(u"ROW"_s);
        xml.writeAttribute(u"RowState"_s, QString::number(int(row.Kind)));
        switch (row.Kind) {
        case TChangeKind::Insert:
            WriteValues(xml, defs, row.Values, nullptr);
            break;
        case TChangeKind::Delete:
            WriteValues(xml, defs, row.Original, nullptr);
            break;
        case TChangeKind::Modify:
            WriteValues(xml, defs, row.Values, &row.Changed);
            break;
        }
        WriteChange(xml, defs, row);
        xml.writeEndElement();
    }
    return Detail::Finish(xml, body);
}

std::optional<TDelta> ReadDelta(QStringView xml, QString *error)
{
    TDeltaReader reader(xml);
    if (!reader.Read(error))
        return std::nullopt;
    return reader.TakeDelta();
}

} // namespace DataPacket
