#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The table a provider serves, from the description a client sets as
/// "ProviderMetaData": the element at "Projects\Project\TableInfo" with
/// "Unique_Table" and "Unique_Keys" (key names separated by ";"), each as an
/// attribute or as a child element.
struct TTableInfo
{
    QString Table;    ///< upper case
    QStringList Keys; ///< upper case, in key order

    /// Nothing, with error set, for a text that is not such a description
    /// or names no plain table.
    static std::optional<TTableInfo> Read(const QString &metaData, QString *error = nullptr);
};
