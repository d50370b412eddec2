#pragma once

#include <QList>
#include <QString>

#include <utility>

/// The host's message table: every message identifier the programs use, with
/// its Traditional Chinese text ("%s" where the program passes an argument).
namespace DemoMessages {

QList<std::pair<QString, QString>> Messages();

} // namespace DemoMessages
