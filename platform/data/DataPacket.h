#pragma once

#include <QString>
#include <QStringView>

#include <memory>

class TRecordStore;

/// The XML data packet of client data sets: one line, the columns in
/// METADATA/FIELDS, the records as ROW elements under ROWDATA, a NULL value
/// an absent attribute. Dates are "yyyymmdd", date-times
/// "yyyymmddThh:nn:sszzz", booleans "TRUE"/"FALSE", binary values Base64,
/// memo texts as they stand.
namespace DataPacket {

/// The packet of the records of a store that are not deleted, in store order.
QString Write(const TRecordStore &store);

/// Reads a packet into a new store. On a malformed packet (not well-formed,
/// not a data packet, a field type it does not know, a row attribute that no
/// field declares, a value that does not read as its field's type) nullptr,
/// and error says why and where. Packets that carry pending changes (RowState
/// other than 0 or 1) are refused too.
std::shared_ptr<TRecordStore> Read(QStringView xml, QString *error = nullptr);

} // namespace DataPacket
