/*
 * Reads one table for a client in packets and writes the client's changes back. DataRequest()
 * opens a forward-only cursor and returns the first packet; GetRecords() continues it. Between
 * calls a zero timer reads the next packet into m_ahead, so rows come from two places, and
 * TakeRows() keeps their order by emptying m_ahead before it goes to the cursor. ApplyUpdates()
 * first moves the rest of an open result into memory, then runs the changes in one transaction,
 * each behind its own savepoint.
 */
#include "outside/app_server/TableProvider.h"

#include "outside/app_server/FilterCondition.h"
#include "outside/app_server/TableFields.h"
#include "outside/host_app/HostDatabase.h"
#include "outside/host_app/HostPackets.h"
#include "platform/data/AppServer.h"
#include "platform/data/DataPacket.h"
#include "platform/data/DataTypes.h"
#include "platform/data/RecordStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

using namespace Qt::StringLiterals;
using DataPacket::TChangeKind;
using DataPacket::TDelta;
using DataPacket::TDeltaRow;

namespace {

// Binds by position, so binds has to follow the order of the question marks in sql. After a false
// return the reason is in q.lastError().
bool Exec(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : binds)
        q.addBindValue(v);
    return q.exec();
}

// Long values are not compared: a memo or picture is no part of a row's
// identity, and some databases cannot compare them.
bool IsCompared(TFieldType type)
{
    return type != ftMemo && type != ftWideMemo && type != ftBlob;
}

// "COL = ?" for each compared column of the original row, "COL IS NULL"
// for its NULLs: the row must still be as the client read it.
QString OriginalCondition(const TFieldDefs &fields, const TDeltaRow &row, QVariantList &binds)
{
    QStringList terms;
    for (int i = 0; i < fields.Count() && i < row.Original.size(); ++i) {
        if (!IsCompared(fields[i].DataType))
            continue;
        const QVariant &value = row.Original.at(i);
        // NULL needs a term of its own, since "COL = NULL" is never true in SQL. An original row
        // with ID 7 and a NULL in NAME gives "ID = ? AND NAME IS NULL" with 7 bound.
        if (DataTypes::IsNullValue(value)) {
            terms.append(fields[i].Name + u" IS NULL"_s);
        } else {
            terms.append(fields[i].Name + u" = ?"_s);
            binds.append(TableFields::BindValue(value));
        }
    }
    return terms.join(u" AND "_s);
}

// Rolls the apply's transaction back unless it was committed.
class TApplyTransaction
{
public:
    explicit TApplyTransaction(QSqlDatabase db) : m_db(std::move(db)) {}
    ~TApplyTransaction()
    {
        if (m_open)
            m_db.rollback();
    }
    bool Begin() { return m_open = m_db.transaction(); }
    bool Commit()
    {
        // A failed commit leaves m_open true, so the destructor still rolls back.
        m_open = !m_db.commit();
        return !m_open;
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace

TTableProvider::TTableProvider(THostDatabase &db, TTableInfo table, TFieldDefs fields)
    : m_db(db), m_table(std::move(table)), m_fields(std::move(fields))
{
    for (const TFieldDef &def : std::as_const(m_fields))
        m_columns.append(def.Name);
}

TTableProvider::~TTableProvider() = default;

// Ends the current result. Raising m_result makes a read-ahead timer still queued for the old
// result do nothing when it fires.
void TTableProvider::Reset()
{
    m_cursor.reset();
    m_requested = false;
    m_ahead.reset();
    ++m_result;
}

QString TTableProvider::DataRequest(const QString &request, int packetRecords)
{
    // Done first, so a refused request leaves no open result and GetRecords() then throws instead
    // of continuing the old one.
    Reset();
    QString error;
    const std::optional<TFilterPacket> packet = HostPackets::ParseFilter(request, &error);
    if (!packet)
        throw EAppServerError(u"The data request is refused: "_s + error);
    const std::optional<TSqlCondition> condition = FilterCondition::Parse(packet->Filter, m_columns, &error);
    if (!condition)
        throw EAppServerError(error);
    const std::optional<QString> order = FilterCondition::ParseOrderBy(packet->OrderBy, m_columns, &error);
    if (!order)
        throw EAppServerError(error);
    // The filter's values are bound first and the row limit last, in the order their marks stand
    // in the text.
    QString sql = u"SELECT "_s + m_columns.join(u", "_s) + u" FROM "_s + m_table.Table;
    QVariantList binds = condition->Binds;
    if (!condition->Sql.isEmpty())
        sql += u" WHERE "_s + condition->Sql;
    if (!order->isEmpty())
        sql += u" ORDER BY "_s + *order;
    if (packet->MaxRows > 0) {
        sql += u" LIMIT ?"_s;
        binds.append(packet->MaxRows);
    }
    auto cursor = std::make_unique<QSqlQuery>(m_db.Sql());
    cursor->setForwardOnly(true);
    if (!Exec(*cursor, sql, binds))
        throw EAppServerError(u"Reading %1 failed: %2"_s.arg(m_table.Table, SqlErrorText(cursor->lastError())));
    m_cursor = std::move(cursor);
    m_requested = true;
    int records = 0;
    return Fetch(packetRecords > 0 ? packetRecords : -1, records);
}

QString TTableProvider::GetRecords(int count, int &recordsOut)
{
    recordsOut = 0;
    if (!m_requested)
        throw EAppServerError(u"There are no records to fetch: the provider has had no data request."_s);
    return Fetch(count, recordsOut);
}

// Appends up to count rows, or all that are left for a negative count. A null m_cursor means the
// result is exhausted: the cursor is dropped as soon as next() finds no row. Its error is copied
// before that, because it goes with the query.
void TTableProvider::ReadRows(TRecordStore &store, int count)
{
    const int columns = m_fields.Count();
    const int end = store.RowCount() + count;
    if (count > 0)
        store.Reserve(end);
    while (m_cursor && (count < 0 || store.RowCount() < end)) {
        if (!m_cursor->next()) {
            const QSqlError error = m_cursor->lastError();
            m_cursor.reset();
            if (error.isValid())
                throw EAppServerError(u"Reading %1 failed: %2"_s.arg(m_table.Table, SqlErrorText(error)));
            break;
        }
        const int row = store.AppendRow();
        for (int c = 0; c < columns; ++c) {
            const QVariant value = m_cursor->value(c);
            if (value.isNull())
                continue;
            try {
                store.SetValue(c, row, value);
            } catch (const Exception &e) {
                throw EAppServerError(u"The value of %1 in %2 does not fit its column: %3"_s.arg(
                    m_fields[c].Name, m_table.Table, e.Message()));
            }
        }
    }
}

QString TTableProvider::Fetch(int count, int &recordsOut)
{
    // The ready packet fits only a request of the same size. Another size, an error kept from
    // reading ahead, or rows stored without a packet go through TakeRows().
    if (m_ahead && m_ahead->Error.isEmpty() && !m_ahead->Packet.isEmpty() && count == m_aheadCount) {
        const QString packet = std::move(m_ahead->Packet);
        // The row count is taken before the reset, which frees the rows, and the reset comes
        // before ScheduleReadAhead(), which does nothing while m_ahead is set.
        recordsOut = m_ahead->Rows->RowCount();
        m_ahead.reset();
        ScheduleReadAhead(count);
        return packet;
    }
    const std::unique_ptr<TRecordStore> rows = TakeRows(count);
    recordsOut = rows->RowCount();
    ScheduleReadAhead(count);
    QString packet = DataPacket::Write(*rows);
    CheckMessageSize(packet, recordsOut);
    return packet;
}

void TTableProvider::CheckMessageSize(const QString &packet, int records)
{
    // A D-Bus message carries at most 128 MiB.
    constexpr qsizetype MaxBytes = 120 * 1024 * 1024;
    // A UTF-16 unit takes at most 3 bytes in UTF-8, so a packet of up to 41,943,040 units (120 MiB
    // / 3) passes without being converted; a longer one is measured exactly.
    if (packet.size() * 3 <= MaxBytes)
        return;
    const qsizetype bytes = packet.toUtf8().size();
    if (bytes > MaxBytes)
        throw EAppServerError(u"The answer of %1 records of %2 (%3 MB) is more than one message carries; fetch it"
                              " in packets of fewer records."_s.arg(records)
                                  .arg(m_table.Table)
                                  .arg(bytes / (1024 * 1024)));
}

// With 10 rows ahead, a count of 4 returns 4 and keeps 6 ahead; a count of 15 returns the 10 and
// reads up to 5 more from the cursor; a negative count returns the 10 and all that follow.
std::unique_ptr<TRecordStore> TTableProvider::TakeRows(int count)
{
    auto store = std::make_unique<TRecordStore>(m_fields);
    if (m_ahead) {
        TReadAhead ahead = std::move(*m_ahead);
        m_ahead.reset();
        if (!ahead.Error.isEmpty())
            throw EAppServerError(ahead.Error);
        // The rows read ahead come first; any beyond count stay ahead.
        const TRecordStore &rows = *ahead.Rows;
        if (count < 0 || rows.RowCount() == count) {
            store = std::move(ahead.Rows);
        } else {
            auto rest = std::make_unique<TRecordStore>(m_fields);
            for (int r = 0; r < rows.RowCount(); ++r) {
                TRecordStore &to = r < count ? *store : *rest;
                const int row = to.AppendRow();
                for (int c = 0; c < rows.ColumnCount(); ++c)
                    to.SetValue(c, row, rows.Value(c, r));
            }
            if (rest->RowCount() > 0) {
                // The remainder is packed under its own row count, so a next request for exactly
                // that many rows is served at once.
                m_aheadCount = rest->RowCount();
                m_ahead = TReadAhead{std::move(rest), QString(), QString()};
                m_ahead->Packet = DataPacket::Write(*m_ahead->Rows);
                return store;
            }
        }
    }
    ReadRows(*store, count < 0 ? -1 : count - store->RowCount());
    return store;
}

void TTableProvider::ScheduleReadAhead(int count)
{
    if (count <= 0 || !m_cursor || m_ahead)
        return;
    // The timer fires once control is back in the event loop, so the current answer does not wait
    // for the next packet. By then another request may have replaced the result, which the
    // captured number reveals; the context object cancels the call when it is destroyed.
    const quint64 result = m_result;
    QTimer::singleShot(0, &m_timerContext, [this, count, result] {
        if (result == m_result)
            ReadAhead(count);
    });
}

void TTableProvider::ReadAhead(int count)
{
    if (!m_cursor || m_ahead)
        return;
    TReadAhead ahead{std::make_unique<TRecordStore>(m_fields), QString(), QString()};
    // An exception must not leave a timer callback, where no client call is waiting for it. The
    // message is kept, and TakeRows() raises it on the next fetch.
    try {
        ReadRows(*ahead.Rows, count);
        ahead.Packet = DataPacket::Write(*ahead.Rows);
    } catch (const Exception &e) {
        ahead.Error = e.Message();
    }
    m_aheadCount = count;
    m_ahead = std::move(ahead);
}

QString TTableProvider::ApplyUpdates(const QString &deltaPacket, int maxErrors, int &errorCount)
{
    errorCount = 0;
    if (deltaPacket.trimmed().isEmpty())
        return {}; // no changes
    QString error;
    std::optional<TDelta> delta = DataPacket::ReadDelta(deltaPacket, &error);
    if (!delta)
        throw EAppServerError(u"The updates are refused: "_s + error);
    // These names go into the SQL text and not into the binds, so each has to match a column of
    // the table before a statement is built.
    for (const TFieldDef &def : std::as_const(delta->Fields)) {
        if (!m_columns.contains(def.Name, Qt::CaseInsensitive))
            throw EAppServerError(
                u"The updates are refused: the table %1 has no column %2."_s.arg(m_table.Table, def.Name));
    }
    // The statements use this upper-case copy; failed rows go back under the names the client
    // sent.
    TFieldDefs fields = delta->Fields;
    for (int i = 0; i < fields.Count(); ++i)
        fields[i].Name = fields[i].Name.toUpper();

    // The rest of an open result is read first: it shows the rows as they
    // were before the apply, as the rows the client has.
    if (m_cursor) {
        std::unique_ptr<TRecordStore> rest = TakeRows(-1);
        m_cursor.reset();
        ++m_result;
        // Stored without a packet, so the next fetch goes through TakeRows(), which cuts the rows
        // to the size asked for.
        m_aheadCount = -1;
        m_ahead = TReadAhead{std::move(rest), QString(), QString()};
    }
    TApplyTransaction transaction(m_db.Sql());
    if (!transaction.Begin())
        throw EAppServerError(u"The updates cannot start a transaction: "_s + SqlErrorText(m_db.Sql().lastError()));
    QSqlQuery q(m_db.Sql());
    TDelta failed;
    failed.Fields = delta->Fields;
    for (TDeltaRow &row : delta->Rows) {
        QString sql;
        QVariantList binds;
        if (row.Kind == TChangeKind::Insert) {
            QStringList names;
            QStringList marks;
            for (int i = 0; i < fields.Count() && i < row.Values.size(); ++i) {
                // A NULL is left out of the insert, so the column's default applies.
                if (DataTypes::IsNullValue(row.Values.at(i)))
                    continue;
                names.append(fields[i].Name);
                marks.append(u"?"_s);
                binds.append(TableFields::BindValue(row.Values.at(i)));
            }
            sql = names.isEmpty() ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(m_table.Table)
                                  : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(m_table.Table, names.join(u", "_s),
                                                                             marks.join(u", "_s));
        } else if (row.Kind == TChangeKind::Delete) {
            const QString where = OriginalCondition(fields, row, binds);
            sql = u"DELETE FROM %1 WHERE %2"_s.arg(m_table.Table, where);
        } else {
            QStringList sets;
            for (int i = 0; i < fields.Count() && i < row.Values.size(); ++i) {
                // Only changed columns are set, yet the condition covers the compared columns of
                // the whole original row: another user's change to a column this update does not
                // touch still makes it miss.
                if (!row.IsChanged(i))
                    continue;
                sets.append(fields[i].Name + u" = ?"_s);
                binds.append(TableFields::BindValue(row.Values.at(i)));
            }
            if (sets.isEmpty())
                continue; // nothing changed
            sql = u"UPDATE %1 SET %2 WHERE "_s.arg(m_table.Table, sets.join(u", "_s));
            sql += OriginalCondition(fields, row, binds);
        }
        // A failing change is undone alone; the others stay in the transaction.
        q.exec(u"SAVEPOINT mox_change"_s);
        // The reason is taken before the rollback, because the next exec() on q replaces its error
        // and row count. An update or delete has to affect exactly one row: 0 means the original
        // row is no longer there, 2 means the condition fits two rows, and both are undone.
        QString why;
        if (!Exec(q, sql, binds))
            why = SqlErrorText(q.lastError());
        else if (row.Kind != TChangeKind::Insert && q.numRowsAffected() != 1)
            why = u"The record was changed or deleted by another user."_s;
        if (!why.isEmpty())
            q.exec(u"ROLLBACK TO SAVEPOINT mox_change"_s);
        // Rolling back to a savepoint does not remove it, so it is released after a failure as
        // well as after a success.
        q.exec(u"RELEASE SAVEPOINT mox_change"_s);
        if (!why.isEmpty()) {
            row.Error = why;
            failed.Rows.append(row);
        }
    }
    errorCount = int(failed.Rows.size());
    // A negative maxErrors accepts any number of failures. With a maxErrors of 2, two failed rows
    // still let the others be saved; a third skips the commit, and the transaction's destructor
    // undoes all changes.
    if (maxErrors < 0 || errorCount <= maxErrors) {
        if (!transaction.Commit())
            throw EAppServerError(u"The updates could not be saved: "_s + SqlErrorText(m_db.Sql().lastError()));
    }
    return failed.Rows.isEmpty() ? QString() : DataPacket::WriteDelta(failed);
}
