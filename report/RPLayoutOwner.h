#pragma once

#include "moxframework_export.h"

#include <QString>
#include <QtGlobal>

#include <array>

class TurDecoder;

/// What a report layout reads from the window that owns it: the options
/// window of the report, or a batch run standing in for it. The layout finds
/// it as its owner component (a class deriving from both TComponent and this
/// interface).
class MOXFRAMEWORK_EXPORT TRPLayoutOwner
{
public:
    /// Indices of GetOwnerText.
    enum TOwnerText : int {
        otProgramName = 0,
        otUnused = 1,
        otCompanyID = 2,
        otCompanyName = 3,
        otUserID = 4,
        otUserName = 5,
        otInstallDir = 6,
        otOutputDir1 = 7, ///< the report-format folder
        otOutputDir2 = 8, ///< the fax folder
        otTempDir = 9,
    };

    virtual ~TRPLayoutOwner();

    /// A text of the owner by index (TOwnerText); any other index leaves Text
    /// unchanged. Folders end with the separator.
    virtual void GetOwnerText(int Index, QString &Text) const = 0;
    /// The user's rights word (bit 0x20 shows cost, 0x200 sale amounts).
    virtual quint16 OwnerRights() const = 0;
    /// The host connector and context document; nullptr when there is none.
    virtual TurDecoder *Connector() const = 0;
    /// The added-information document of the format in use (it may not exist).
    virtual QString CurrentAddtionFile() const = 0;
    /// The owner's caption, the layout's report title.
    virtual QString OwnerCaption() const = 0;
    /// The file name a save dialog suggests for the report, with the
    /// extension (without its dot); empty in the base: no suggestion.
    virtual QString SuggestedFileName(const QString &Extension) const;
};

/// What a layout owner reads from the context document: the ten facts
/// GetOwnerText answers, and the date display.
struct TRPOwnerContext
{
    QString ProgramName;
    QString CompanyID;
    QString CompanyName;
    QString UserID;
    QString UserName;
    QString InstallDir;                ///< ends with the separator
    QString TempDir;                   ///< ends with the separator
    std::array<QString, 2> OutputDirs; ///< the report-format folder and the fax folder
    bool IsROC = false;                ///< Republic of China years (CommonInfo "CAA002" is "T")
    QString DateSeparator;             ///< CommonInfo "CAA003"

    /// The facts of the connector's context document.
    static TRPOwnerContext Read(TurDecoder &decoder);
    /// A folder of the context (PathInfo) with the separator at its end.
    static QString Folder(TurDecoder &decoder, const QString &key);
    /// GetOwnerText's answer for an index of TRPLayoutOwner::TOwnerText; any
    /// other index leaves Text unchanged.
    void OwnerText(int Index, QString &Text) const;
};
