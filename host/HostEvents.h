#pragma once

#include <QString>

class Exception;
class QObject;

// The contract between the host application and a plug-in: the three event
// properties of the host's main form, called synchronously on the user-interface
// thread, and the kinds of data request.

/// "OnLoadData": answers a request of the given kind in Result (empty: no answer).
using TLoadDataEvent = void(QObject *Sender, int Kind, const QString &Request, QString &Result);
/// "OnLoadForm": opens the named host form with the parameter block and puts
/// its answer in Result. Mode is always 1.
using TLoadFormEvent = void(const QString &FormName, QObject *Sender, QString &Result, const QString &Params, int Mode);
/// "onAppExcep": reports an unhandled exception of the plug-in. The same
/// signature as the application's OnException.
using TAppExcepEvent = void(QObject *Sender, const Exception &E);

namespace HostEvents {

/// Names of the event properties on the host's main form.
inline constexpr char16_t OnLoadDataName[] = u"OnLoadData";
inline constexpr char16_t OnLoadFormName[] = u"OnLoadForm";
inline constexpr char16_t OnAppExcepName[] = u"onAppExcep";

/// Kind of an "OnLoadData" request.
enum TRequestKind : int {
    rkSql = 0,         ///< SQL packet; answer: record-set text, "FALSE" on failure (see ReadOnlyAttribute)
    rkCode = 1,        ///< code packet; answer: record-set text
    rkVersionText = 8, ///< program name; answer: descriptive text
    rkMessage = 9,     ///< nine-digit message identifier; answer: message text or empty
};

/// The attribute of an SQL packet's ServerPack element that marks SQL a user
/// typed (a custom format's statement, the designer's field lists and tests):
/// "T" asks the host to run it in a read-only transaction and to answer
/// "FALSE" when it would change anything. Absent for the plug-in's own
/// statements, such as the program-use log.
inline constexpr char16_t ReadOnlyAttribute[] = u"ReadOnly";

/// The Mode passed with every form request.
inline constexpr int FormMode = 1;

} // namespace HostEvents
