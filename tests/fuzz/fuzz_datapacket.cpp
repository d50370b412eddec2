// Data packets, snapshots and delta packets (what the application server and
// a client send each other): the readers take any bytes, and what they accept
// reads back the same once written.
#include "FuzzSupport.h"

#include "platform/data/DataPacket.h"
#include "platform/data/RecordStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::Bytes(data, size));

    if (const auto store = DataPacket::Read(text)) {
        const QString written = DataPacket::Write(*store);
        const auto again = DataPacket::Read(written);
        if (!again || DataPacket::Write(*again) != written)
            FuzzSupport::Violated("a data packet does not read back as it was written");
    }

    DataPacket::TRowChanges changes;
    if (const auto store = DataPacket::ReadSnapshot(text, changes)) {
        const QString written = DataPacket::WriteSnapshot(*store, changes);
        DataPacket::TRowChanges changesAgain;
        const auto again = DataPacket::ReadSnapshot(written, changesAgain);
        if (!again || DataPacket::WriteSnapshot(*again, changesAgain) != written)
            FuzzSupport::Violated("a snapshot does not read back as it was written");
        DataPacket::WriteDelta(DataPacket::DeltaOf(*store, changes));
    }

    if (const auto delta = DataPacket::ReadDelta(text)) {
        const QString written = DataPacket::WriteDelta(*delta);
        const auto again = DataPacket::ReadDelta(written);
        if (!again || DataPacket::WriteDelta(*again) != written)
            FuzzSupport::Violated("a delta packet does not read back as it was written");
    }
    return 0;
}
