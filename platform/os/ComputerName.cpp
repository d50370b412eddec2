/*
 * Gives the local host name as Qt's QSysInfo reports it.
 */
#include "platform/os/ComputerName.h"

#include <QSysInfo>

namespace ComputerName {

QString localName()
{
    return QSysInfo::machineHostName();
}

} // namespace ComputerName
