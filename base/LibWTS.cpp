#include "base/LibWTS.h"

bool TWTSInfo::QueryClient(QString & /*address*/, QString & /*clientName*/, QString & /*userName*/,
                           QString & /*sessionId*/) const
{
    return false;
}
