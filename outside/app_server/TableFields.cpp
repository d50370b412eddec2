/*
 * Turns a table's column declarations into field definitions, and field values into ones a query
 * can bind. Read() asks the database for the columns in the way its backend needs, passes each
 * through FieldOf() for the type, and then marks the keys named by the description; the database's
 * own primary key is not consulted. Field names are made upper case, like the names in the
 * description.
 */
#include "outside/app_server/TableFields.h"

#include "outside/app_server/ProviderMetaData.h"
#include "outside/host_app/HostDatabase.h"
#include "platform/data/Decimal.h"

#include <QRegularExpression>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace TableFields {

// The order of the type tests matters: "BIGINT" has to be caught before anything that contains
// "INT", and "TIMESTAMP" before anything that starts with "TIME".
TFieldDef FieldOf(const QString &name, const QString &declaredType, int length, int precision, int scale)
{
    // Splits the name from the numbers: "NUMERIC(18,4)" gives "NUMERIC", 18 and 4; "VARCHAR(10)"
    // gives "VARCHAR", 10 and a scale of 0 from the absent group. Text after the bracket is
    // ignored, and numbers found here replace the ones passed in.
    static const QRegularExpression sized(u"^\\s*([A-Za-z ]+?)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"_s);
    QString type = declaredType.trimmed().toUpper();
    if (const QRegularExpressionMatch m = sized.match(type); m.hasMatch()) {
        type = m.captured(1).toUpper();
        length = precision = m.captured(2).toInt();
        scale = m.captured(3).toInt();
    }
    TFieldDef def;
    def.Name = name.toUpper();
    if (type.contains(u"CHAR"_s)) {
        def.DataType = length > 0 ? ftString : ftMemo;
        def.Size = length;
    } else if (type.contains(u"TEXT"_s) || type.contains(u"CLOB"_s)) {
        def.DataType = ftMemo;
    } else if (type == u"SMALLINT"_s || type == u"INT2"_s) {
        def.DataType = ftSmallint;
    } else if (type == u"BIGINT"_s || type == u"INT8"_s) {
        def.DataType = ftLargeint;
    } else if (type.contains(u"INT"_s)) {
        def.DataType = ftInteger;
    } else if (type.contains(u"NUMERIC"_s) || type.contains(u"DECIMAL"_s)) {
        if (precision <= 0) {
            def.DataType = ftFloat;
        } else {
            // NUMERIC(18,4) is still ftBCD; NUMERIC(18,6) and NUMERIC(20,2) each pass one of the
            // limits and become ftFMTBcd.
            def.DataType = precision <= 18 && scale <= 4 ? ftBCD : ftFMTBcd;
            def.Precision = precision;
            def.Scale = scale;
        }
    } else if (type.contains(u"REAL"_s) || type.contains(u"FLOA"_s) || type.contains(u"DOUB"_s)) {
        def.DataType = ftFloat;
    } else if (type.startsWith(u"BOOL"_s)) {
        def.DataType = ftBoolean;
    } else if (type.startsWith(u"TIMESTAMP"_s) || type == u"DATETIME"_s) {
        def.DataType = ftDateTime;
    } else if (type == u"DATE"_s) {
        def.DataType = ftDate;
    } else if (type.startsWith(u"TIME"_s)) {
        def.DataType = ftTime;
    } else if (type.contains(u"BLOB"_s) || type == u"BYTEA"_s) {
        def.DataType = ftBlob;
    } else {
        def.DataType = ftMemo; // no declared type: any value, shown as text
    }
    return def;
}

std::optional<TFieldDefs> Read(THostDatabase &db, const TTableInfo &info, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<TFieldDefs> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!db.HasTable(info.Table))
        return fail(u"The company database has no table %1."_s.arg(info.Table));
    TFieldDefs defs;
    QSqlQuery q(db.Sql());
    q.setForwardOnly(true);
    if (db.Backend() == TSqlBackend::SQLite) {
        // The name is a checked identifier of an existing table.
        if (!q.exec(u"PRAGMA table_info(\"%1\")"_s.arg(info.Table)))
            return fail(u"The columns of %1 cannot be read."_s.arg(info.Table));
        while (q.next()) {
            // table_info yields the name, the declared type and the not-null flag in columns 1, 2
            // and 3.
            TFieldDef def = FieldOf(q.value(1).toString(), q.value(2).toString());
            def.Required = q.value(3).toInt() != 0;
            defs.Add(def);
        }
    } else {
        q.prepare(u"SELECT column_name, data_type, character_maximum_length, numeric_precision, numeric_scale,"
                  " is_nullable FROM information_schema.columns WHERE table_schema = current_schema()"
                  " AND table_name = ? ORDER BY ordinal_position"_s);
        // The catalog holds unquoted names in lower case, while the description has them in upper
        // case.
        q.addBindValue(info.Table.toLower());
        if (!q.exec())
            return fail(u"The columns of %1 cannot be read."_s.arg(info.Table));
        while (q.next()) {
            const QString type = q.value(1).toString();
            // The schema also gives a precision for integers and floats, counted in bits (32 for
            // integer); only that of numeric is in decimal digits. A numeric declared without
            // limits has NULL there, which reads as 0 and leads to ftFloat.
            const bool numeric = type.compare(u"numeric"_s, Qt::CaseInsensitive) == 0;
            TFieldDef def = FieldOf(q.value(0).toString(), type, q.value(2).toInt(), numeric ? q.value(3).toInt() : 0,
                                    numeric ? q.value(4).toInt() : 0);
            def.Required = q.value(5).toString() == u"NO"_s;
            defs.Add(def);
        }
    }
    if (defs.IsEmpty())
        return fail(u"The table %1 has no columns."_s.arg(info.Table));
    for (const QString &key : info.Keys) {
        const int i = defs.IndexOf(key);
        if (i < 0)
            return fail(u"The table %1 has no key column %2."_s.arg(info.Table, key));
        defs[i].KeyColumn = true;
    }
    for (int i = 0; i < defs.Count(); ++i) {
        defs[i].BaseTable = info.Table;
        defs[i].BaseColumn = defs[i].Name;
    }
    return defs;
}

// A null string stands for NULL, as an invalid QVariant has no type of its own. Decimals go as
// text because a double could round them.
QVariant BindValue(const QVariant &value)
{
    if (!value.isValid())
        return QVariant(QMetaType::fromType<QString>());
    if (value.metaType() == QMetaType::fromType<TDecimal>())
        return value.value<TDecimal>().ToString();
    return value;
}

} // namespace TableFields
