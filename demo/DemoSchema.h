#pragma once

#include "outside/host_app/SqlTranslator.h"

#include <QStringList>

/// The tables of a company database: the sales and returns the reports read,
/// the master data (customers, staff, goods, warehouses, sign-off and note
/// texts), the system tables the programs write (running programs, program-use
/// log, column layouts, program settings) and the host's own tables
/// (programs, users, rights, messages, company settings, captions of tables
/// and columns).
namespace DemoSchema {

/// CREATE TABLE and CREATE INDEX statements for the backend.
QStringList Statements(TSqlBackend backend);
/// The table names, in creation order.
QStringList Tables();

} // namespace DemoSchema
