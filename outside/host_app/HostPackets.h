#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

/// An SQL packet: "<MOX><ServerPack MaxRows=.. [ReadOnly="T"]><SQL><![CDATA[...]]></SQL></ServerPack></MOX>".
struct TSqlPacket
{
    QString Sql;
    int MaxRows = 0;       ///< 0 or less: all rows
    bool ReadOnly = false; ///< SQL a user typed: run in a read-only transaction
};

/// A code packet: the code table, the code identifier, the values to match,
/// an SQL condition, a sort order and a row limit.
struct TCodePacket
{
    QString Name;
    QString Id;
    int MaxRows = -1; ///< 0 or less: all rows
    QString OrderBy;
    QString Filter;
    QStringList Values; ///< Value1, Value2, ... in number order
};

/// A filter packet: "<MOX><ServerPack MaxRows=..><Filter><![CDATA[...]]></Filter>
/// <OrderBy><![CDATA[...]]></OrderBy></ServerPack></MOX>", the data request of
/// a client data set: a WHERE condition, a sort order and a row limit.
struct TFilterPacket
{
    QString Filter;
    QString OrderBy;
    int MaxRows = 0; ///< 0 or less: all rows
};

/// One element of a parameter block: name and value.
using TFormParam = std::pair<QString, QString>;

/// Readers of the packets the plug-in sends. Every reader gives nothing, with
/// error (when given) saying why, for a text that is not such a packet.
namespace HostPackets {

std::optional<TSqlPacket> ParseSql(const QString &packet, QString *error = nullptr);
std::optional<TCodePacket> ParseCode(const QString &packet, QString *error = nullptr);
/// Filter and OrderBy may be missing (no condition, no order).
std::optional<TFilterPacket> ParseFilter(const QString &packet, QString *error = nullptr);
/// A parameter block: "<Name><![CDATA[value]]></Name>" elements one after the
/// other, without an enclosing element. An empty block has no parameters.
std::optional<QList<TFormParam>> ParseParams(const QString &block, QString *error = nullptr);

/// The value of the named parameter (compared without regard to case), or empty.
QString ParamValue(const QList<TFormParam> &params, QStringView name);

} // namespace HostPackets
