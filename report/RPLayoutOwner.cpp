#include "report/RPLayoutOwner.h"

TRPLayoutOwner::~TRPLayoutOwner() = default;

QString TRPLayoutOwner::SuggestedFileName(const QString &) const
{
    return {};
}
