// Record-set text (the host's answers): the reader takes any bytes, and a text
// fed in two pieces reads exactly as the whole text.
#include "FuzzSupport.h"

#include "platform/data/RecordSetReader.h"
#include "platform/data/RecordStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text = FuzzSupport::Bytes(data, size);
    QString error;
    const std::shared_ptr<TRecordStore> whole = TRecordSetReader::Read(text, &error);

    const qsizetype cut = size > 0 ? qsizetype(data[0]) * qsizetype(size) / 256 : 0;
    TRecordSetReader pieces;
    pieces.SetExpectedSize(qint64(size));
    if (pieces.Feed(text.first(cut)))
        pieces.Feed(text.sliced(cut));
    const std::shared_ptr<TRecordStore> fed = pieces.Finish();
    if (bool(whole) != bool(fed))
        FuzzSupport::Violated("a text read in two pieces is accepted differently");
    if (whole && (whole->RowCount() != fed->RowCount() || whole->ColumnCount() != fed->ColumnCount()))
        FuzzSupport::Violated("a text read in two pieces gives other records");
    return 0;
}
