#pragma once

#include "outside/host_app/HostDirectory.h"
#include "outside/host_app/HostPackets.h"
#include "outside/host_app/Installation.h"

#include <QList>
#include <QString>

/// What the host tells a program it opens.
struct TContextInfo
{
    QString ConnectString; ///< the company database, without password
    TUserInfo User;
    TCompanyInfo Company;
    TInstallation Installation;
    TProgramInfo Program;
    TProgramRights Rights;
    QList<TFormParam> Recive; ///< the parameter block the program is opened with
};

/// The context document handed to a program through its Metaphor property:
/// root MOX with the sections ConnectInfo, UsrInfo, CompanyInfo, PathInfo,
/// AppInfo, Recive (only with a parameter block) and CommonInfo. Values are
/// attributes ("<" and ">" written "#x3c;" and "#x3e;"); the parameter block
/// keeps its elements, values in CDATA.
namespace ContextDocument {

QString Build(const TContextInfo &info);

/// An attribute value as the system writes it: "<" and ">" as "#x3c;" and "#x3e;".
QString AttributeValue(const QString &value);

} // namespace ContextDocument
