// Number masks and dates as the layouts and edits format them: any mask with
// any value, any date text in both calendars.
#include "FuzzSupport.h"

#include "base/urCommon.h"
#include "platform/data/DisplayFormat.h"

#include <QDateTime>

#include <cstring>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [head, rest] = FuzzSupport::SplitAtNul(FuzzSupport::Bytes(data, size));
    const QString mask = QString::fromUtf8(head);
    double value = 0;
    if (rest.size() >= qsizetype(sizeof value))
        std::memcpy(&value, rest.data(), sizeof value);
    else
        value = QString::fromUtf8(rest).toDouble();
    DisplayFormat::FormatFloat(mask, value);
    DisplayFormat::FormatFloat(mask, -value);
    qint64 msecs = 0;
    std::memcpy(&msecs, &value, sizeof msecs);
    // Years 0 to about 3000, either side of the epoch.
    DisplayFormat::FormatDateTime(mask, QDateTime::fromMSecsSinceEpoch(msecs % (qint64(1) << 45)));

    for (bool roc : {false, true}) {
        urCommon::DateTextToAD(mask, roc);
        urCommon::FormatDateText(mask, roc, u"/"_s);
    }
    for (int length : {0, 4, 6, 8})
        urCommon::IsValidDateText(mask, length);
    urCommon::IsValidTimeText(mask);
    return 0;
}
