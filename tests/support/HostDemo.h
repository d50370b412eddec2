#pragma once

// The demo installation a test's host sessions run on.

#include "demo/DemoInstallation.h"
#include "tests/support/TestSupport.h"

#include <QStringList>
#include <QTemporaryDir>

namespace TestSupport {

/// Keeps the test's settings store in the folder (UsePrivateRegistry) and
/// creates the demo installation in its "install" folder: `lines` sales
/// lines for each of the companies (empty: every demo company), the program
/// modules copied from the build's bin/. The installation's folder, or an
/// empty text with error set.
inline QString CreateHostDemo(const QTemporaryDir &dir, qint64 lines, QString *error, const QStringList &companies = {})
{
    using namespace Qt::StringLiterals;
    UsePrivateRegistry(dir);
    TDemoOptions options;
    options.Out = dir.filePath(u"install"_s);
    options.Lines = lines;
    options.Companies = companies;
    options.ModulesFrom = BuildDir() + u"/bin"_s;
    return DemoInstallation::Create(options, error) ? options.Out : QString();
}

} // namespace TestSupport
