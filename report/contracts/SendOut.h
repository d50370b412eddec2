#pragma once

#include "moxframework_export.h"

#include "platform/core/Method.h"

#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class TQRExportFilter;
class TQuickRep;

// The send-out library "Sendora": the module "BIN\Sendora.dll" of an
// installation, here BIN/libSendora.so, loaded by name for one send. It sends
// the pages of a prepared report by e-mail or fax.
//
// Its one entry, with C linkage:
//
//     TSendOutComp *GetSendOutComp();
//
// returns a new object of the library. The caller asks it for the send-out
// interface (SendOut::InterfaceId), calls ISendOut::SendOut once, and deletes
// the object while the library is still loaded.
namespace SendOut {

/// The name of the entry.
inline constexpr char EntryName[] = "GetSendOutComp";

/// The identifier of the send-out interface.
inline constexpr char InterfaceId[] = "{187D7700-73FD-4478-B7B4-6F008959BD1C}";

/// The signature of a report format's two send-out hooks. The library calls
/// the first before it sends, with the recipients one per line (the hook may
/// change them), and the second after it sent, with the text to log (the
/// hook may change it).
using TSendOutHookEvent = void(QObject *Sender, QString &Text);

/// The routine the caller hands over: given the report format, the format's
/// two send-out hooks as events bound to it (empty when it has none).
using TGetSendOutHooks = void (*)(QObject *ReportFormat, TMethod &Hook1, TMethod &Hook2);

} // namespace SendOut

/// The send-out interface.
class MOXFRAMEWORK_EXPORT ISendOut
{
public:
    /// Sends the pages of Report (prepared, its printer object finished).
    ///
    ///  - Report: the report whose pages are sent.
    ///  - Title: the report title.
    ///  - SendOutList: the recipients, one a line: e-mail addresses
    ///    ("name <address>" or "address") or fax numbers.
    ///  - IsFax: true for fax, false for e-mail.
    ///  - TempDir: the temporary folder, ending with a separator.
    ///  - HtmlFilter: for e-mail an HTML export filter created on the file
    ///    TempDir + Title + ".HTM", which passes to the library; for fax none.
    ///  - ReportFormat: the report format the report belongs to.
    ///  - GetSendOutHooks: gives the format's send-out hooks.
    ///  - ProgramName: the program that sends.
    ///  - SendOption: the report format's send option.
    ///  - LogText: receives the text to log; empty when nothing was sent.
    virtual void SendOut(TQuickRep *Report, const QString &Title, const QStringList &SendOutList, bool IsFax,
                         const QString &TempDir, std::unique_ptr<TQRExportFilter> HtmlFilter, QObject *ReportFormat,
                         SendOut::TGetSendOutHooks GetSendOutHooks, const QString &ProgramName, bool SendOption,
                         QString &LogText) = 0;

protected:
    ~ISendOut() = default;
};

/// What the entry returns: an object of the library that implements
/// interfaces by identifier. Deleting it frees it.
class MOXFRAMEWORK_EXPORT TSendOutComp
{
public:
    virtual ~TSendOutComp() = default;
    /// The send-out interface when InterfaceId is SendOut::InterfaceId and the
    /// object implements it; nullptr otherwise. It lives as long as the object.
    virtual ISendOut *QueryInterface(const char *InterfaceId) = 0;
};

namespace SendOut {

/// The entry's type.
using TEntry = TSendOutComp *(*)();

} // namespace SendOut
