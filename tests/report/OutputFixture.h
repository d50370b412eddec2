#pragma once

#include "base/Radical.h"
#include "report/RPBaseFmtF.h"
#include "report/RPLayoutOwner.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TLayoutHost;
class TQRBand;
class TQRDBText;

// What the preview and output-channel tests share: an installation folder,
// an owner that is a base window as the options window is, and a layout of
// one page per row that sends. The windows live in a shared library, as the
// windows of a plug-in module do.

/// A temporary installation: BIN, LOG, TEMP and FAX folders; modules are
/// copied into BIN under the names the system loads them by.
class TOutputInstallation
{
public:
    TOutputInstallation();

    bool IsValid() const { return m_dir.isValid(); }
    /// The installation folder, ending with "/".
    QString Root() const;
    /// A path below the installation.
    QString Path(const QString &relative) const;
    /// Copies a built module into BIN as "lib" + name + ".so".
    bool InstallModule(const QString &builtFile, const QString &name) const;

private:
    QTemporaryDir m_dir;
};

/// The options window stand-in: a base window owning the layouts, with the
/// context of an installation.
class TOutputOwner : public TfrmRadical, public TRPLayoutOwner
{
    Q_OBJECT

public:
    explicit TOutputOwner(const QString &installDir);
    ~TOutputOwner() override;

    void GetOwnerText(int Index, QString &Text) const override;
    quint16 OwnerRights() const override { return Rights(); }
    TurDecoder *Connector() const override { return Decoder(); }
    QString CurrentAddtionFile() const override { return {}; }
    QString OwnerCaption() const override { return Caption(); }

private:
    QString Folder(const QString &key) const;
};

/// A layout of one page per row: a title and a detail band that starts a new
/// page for every row and prints the row's LINE. It allows e-mail and fax,
/// and its send-out list is the Recipients, filled in again on every pass.
class TfmtOutputTest : public TRPBaseFmt
{
    Q_OBJECT

public:
    explicit TfmtOutputTest(TComponent *owner);
    ~TfmtOutputTest() override;

    QStringList Recipients;
    TQRBand *bndDetail;
    TQRDBText *dbLine;
    /// Texts the send-out hooks were called with.
    QStringList HookCalls;

    void QuickRep1BeforePrint(TQuickRep *Sender, bool &PrintReport) override;
    void SendOutHook1(QObject *Sender, QString &Text);
    void SendOutHook2(QObject *Sender, QString &Text);
};

namespace OutputFixture {

/// Registers the layout class and the engine's classes.
void RegisterClasses();

/// The context document of an installation.
QString Context(const QString &installDir);

/// The host's answer with rows "line 1" ... "line n".
QString Rows(int count);

/// A test layout of the owner with its query run on a host that answers
/// Rows(pages); nullptr when the query fails.
std::unique_ptr<TfmtOutputTest> NewLayout(TOutputOwner &owner, TLayoutHost &host, int pages);

} // namespace OutputFixture
