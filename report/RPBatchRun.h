#pragma once

#include "moxframework_export.h"

#include "report/RPLayoutOwner.h"

#include "platform/core/Component.h"

#include <QString>
#include <QVariant>

#include <array>
#include <memory>

class TRPBaseFmt;
class TurDecoder;

/// The owner of a layout run without its options window (batch runs and
/// tests): it holds a host connector, takes the context document the host
/// gives the program, and reads from it what the options window would.
///
/// The connector binds the host's events when the owner is created, so the
/// host's main form must exist by then.
class MOXFRAMEWORK_EXPORT TRPBatchOwner : public TComponentObject, public TRPLayoutOwner
{
    Q_OBJECT

public:
    explicit TRPBatchOwner(TComponent *owner = nullptr);
    ~TRPBatchOwner() override;

    /// Loads the context document (raises EXmlError when it does not parse)
    /// and reads the program, company, user, folders, rights, caption and
    /// date display settings from it.
    void LoadContext(const QString &ContextXml);

    /// The date display of the context: Republic of China years (CommonInfo
    /// "CAA002" is "T") and the separator ("CAA003").
    bool IsROC() const { return FContext.IsROC; }
    QString DateSeparator() const { return FContext.DateSeparator; }
    /// The added-information document handed to layouts; none by default.
    void SetAddtionFile(const QString &FileName) { FAddtionFile = FileName; }

    void GetOwnerText(int Index, QString &Text) const override;
    quint16 OwnerRights() const override { return FRights; }
    TurDecoder *Connector() const override { return FDecoder; }
    QString CurrentAddtionFile() const override { return FAddtionFile; }
    QString OwnerCaption() const override { return FCaption; }

private:
    TurDecoder *FDecoder; ///< owned component
    TRPOwnerContext FContext;
    QString FCaption;
    QString FAddtionFile;
    quint16 FRights = 0;
};

/// What the options window hands a layout besides its parameters.
struct TRPBatchSettings
{
    QString SigninText; ///< sign-off titles separated by ";;"
    QString NoteText;   ///< note lines
    bool PrintTotalCount = false;
    bool PrintBlack = false;
    int LeftMargin = -1; ///< millimetres; below 0: the layout's own
    int TopMargin = -1;
    bool ZoomToA4 = false;
    QString FormatFile; ///< a format file to apply; empty: the standard layout
    QString PrinterName;
};

/// Running a layout the way its options window does, without the window.
namespace RPBatchRun {

/// Builds a layout of the registered class owned by owner, applies the
/// format file, hands it the owner's date settings and the settings, loads
/// its settings and runs its query with params. Returns the layout with its
/// data open, or nullptr with error set: the class is not a registered
/// layout, the query failed, or it returned no rows (the host's text of
/// message "120001001"). Errors of the layout's construction pass on.
MOXFRAMEWORK_EXPORT std::unique_ptr<TRPBaseFmt> BuildLayout(TRPBatchOwner &owner, const QString &layoutClass,
                                                            QVariant params, const TRPBatchSettings &settings,
                                                            QString *error = nullptr);

/// Prepares the pages for output: the counting pass first when the layout
/// prints page totals, then the pages themselves (state stPrinting). False
/// when a pass was cancelled.
MOXFRAMEWORK_EXPORT bool PreparePages(TRPBaseFmt &layout);

/// BuildLayout, PreparePages and the pages written to a PDF file (replaced
/// only when writing succeeds). False with error set when any step fails.
/// pageCount (when given) receives the number of pages written.
MOXFRAMEWORK_EXPORT bool RunToPdf(TRPBatchOwner &owner, const QString &layoutClass, const QVariant &params,
                                  const TRPBatchSettings &settings, const QString &pdfFile, QString *error = nullptr,
                                  int *pageCount = nullptr);

} // namespace RPBatchRun
