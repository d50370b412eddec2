#pragma once

#include <QString>

// The name of the computer the program runs on.
namespace ComputerName {

/// The local host name; empty when the platform gives none.
QString localName();

} // namespace ComputerName
