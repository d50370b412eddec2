// The context document the host hands over (read by the plug-in's decoder,
// values enciphered or not) and the request packets the host reads from the
// plug-in: both take any text, Big5 as a real host passes it.
#include "FuzzSupport.h"

#include "host/urDecoder.h"
#include "outside/host_app/HostPackets.h"
#include "platform/core/Exception.h"
#include "platform/os/Big5.h"

#include <QStringList>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TurDecoder *decoder = [] {
        FuzzSupport::EnsureApplication();
        return new TurDecoder(nullptr);
    }();
    const QString text = Big5::decode(FuzzSupport::Bytes(data, size));
    try {
        decoder->LoadContext(text);
        static const QStringList keys = {u"ID"_s, u"Custom"_s, u"AppPower"_s, u"CAA002"_s};
        for (int section : {0, 1, 2, 3, 5, 7}) {
            for (const QString &key : keys)
                decoder->GetValue(section, key);
        }
        decoder->GetReciveValue(u"_ParamCount"_s);
        decoder->GetContextXml();
    } catch (const Exception &) {
        // A document that does not parse is refused; the previous one stays.
    }
    HostPackets::ParseSql(text);
    HostPackets::ParseCode(text);
    HostPackets::ParseParams(text);
    return 0;
}
