#pragma once

#include "moxframework_export.h"

#include "designer/SaveLoadForm.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Method.h"
#include "platform/ui/Forms.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class TFont;
class TQRCustomBand;
class TQRCustomLabel;
class TQRLabel;
class TQuickRep;
class TRPLayoutOwner;
class TurADODataSet;
class TurDecoder;

/// For one registered number label: the print handler the label had before
/// it was registered, so that it can be chained and restored.
class TRPCtrlObj
{
public:
    TMethod FOnPrint;
};

/// An area of a preview page that reacts to clicks: the printed label, the
/// page (from 1), the position on the page in pixels, a size (0: the label's
/// own) and the value handed to DrillDown.
struct TRPClickArea
{
    QPointer<TQRCustomLabel> Label;
    int PageNumber = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    QString Value;
};

/// Where a drill-down from a label leads: a host form and the key it is opened with.
struct TRPDrillTarget
{
    QString FormName;
    QString KeyName;
};

/// The base of every report layout: a form that is never shown itself and
/// holds the report QuickRep1 (its bands and printable controls) and the data
/// set urADODataSet1 it prints.
///
/// A layout lives for one action of its owner (TRPLayoutOwner: the options
/// window, or a batch run): it is created through the class registry
/// (RPBaseFmtF::CreateLayout, which runs AfterConstruction), given its date
/// settings, sign-off and note texts and print options, LoadSettings reads the
/// company's decimals and registers the number labels, RunQuery builds the
/// statement from the query parts and placeholders, sends it through the
/// owner's connector and opens the answer; then the pages are prepared
/// (PreparePages, preceded by CountPages when page totals are printed) and
/// shown, printed or written.
///
/// A derived layout reads its own component text resource in its
/// constructor, after the base classes read theirs, and overrides the virtual
/// operations, calling the inherited one first.
class MOXFRAMEWORK_EXPORT TRPBaseFmt : public TForm
{
    Q_OBJECT

public:
    /// The pass the printable controls' handlers run in (FState).
    enum TRPState : quint8 {
        stIdle = 0,
        stDesigning = 1,
        stPreviewing = 2,
        stPrinting = 3,
        stCounting = 4, ///< the page-counting pass; its pages are thrown away
    };

    /// Reads the standard design (RPBaseFmtF.txt). Throws EComponentError when
    /// the design cannot be read.
    explicit TRPBaseFmt(TComponent *owner, QWidget *parent = nullptr);
    ~TRPBaseFmt() override;

    /// The creation step, run once the most derived constructor has finished
    /// (CreateLayout does it): the report title becomes the owner's caption,
    /// then InitLayout; last, the expressions of the layout are checked.
    /// Throws EQRError naming every group or expression text that does not
    /// parse, so that a broken layout fails when it is loaded, not when it prints.
    void AfterConstruction();

    // ---- the owner

    /// The owner as layout owner, or nullptr (no owner, or one that is none).
    TRPLayoutOwner *LayoutOwner() const;
    /// A text of the owner by index (TRPLayoutOwner::TOwnerText); Text is left
    /// unchanged without an owner or for another index.
    void GetOwnerText(int Index, QString &Text) const;
    /// The owner's rights word; 0 without an owner.
    quint16 OwnerRights() const;
    /// The owner's host connector, or nullptr.
    TurDecoder *Connector() const;
    /// A value of the owner's context document; empty without a connector.
    QString ContextValue(int Section, const QString &Key) const;

    // ---- components

    TQuickRep *QuickRep1() const { return FQuickRep1; }
    TurADODataSet *urADODataSet1() const { return FurADODataSet1; }

    // ---- settings handed over by the owner

    quint8 State() const { return FState; }
    void SetState(quint8 State) { FState = State; }
    bool IsROC() const { return FIsROC; }
    QString DateSeparator() const { return FDateSeparator; }
    /// The date display: Republic of China years when IsROC, and the separator.
    void SetDateSettings(bool IsROC, const QString &DateSeparator);
    /// Sign-off titles separated by ";;".
    void SetSigninText(const QString &Text) { FSigninText = Text; }
    QString SigninText() const { return FSigninText; }
    /// Note lines separated by line breaks.
    void SetNoteText(const QString &Text) { FNoteText = Text; }
    QString GetNoteText() const { return FNoteText; }
    /// Page numbers print with the number of pages of their page group (a
    /// counting pass runs before the real output).
    bool PrintTotalCount() const { return FPrintTotalCount; }
    void SetPrintTotalCount(bool Value) { FPrintTotalCount = Value; }
    /// Every number label prints black.
    bool PrintBlack() const { return FPrintBlack; }
    void SetPrintBlack(bool Value) { FPrintBlack = Value; }
    bool DataViewMode() const { return FDataViewMode; }
    void SetDataViewMode(bool Value) { FDataViewMode = Value; }
    /// Bit 0 e-mail, bit 1 fax; 0 unless a derived layout sets it.
    int SendOutFlags() const { return FSendOutFlags; }
    /// The replacement query of the current format; empty when it has none.
    QString AddedSQL() const { return FAddedSQL; }
    void SetAddedSQL(const QString &SQL) { FAddedSQL = SQL; }
    /// The statement assembled last.
    QString SQL() const { return FSQL; }
    QString SelectPart() const { return FSelectPart; }
    QString FromPart() const { return FFromPart; }
    QString JoinPart() const { return FJoinPart; }
    QString WherePart() const { return FWherePart; }
    QString GroupPart() const { return FGroupPart; }
    QString OrderPart() const { return FOrderPart; }
    /// The decimal places of number kind 1 to 7; 0 for any other kind.
    int Decimals(int Kind) const;
    /// A date text ("yyyymmdd") as the layout shows dates:
    /// urCommon::FormatDateText with IsROC and DateSeparator. The reference
    /// holds until the next call.
    const QString &DateText(const QString &Date) const;

    // ---- numbers, labels and texts

    /// The display mask of a number kind: no prefix, the kind's decimals, and
    /// thousands grouping for every kind but 6.
    QString NumberMask(int Kind) const;
    /// Value formatted with NumberMask(Kind).
    QString FormatNumber(int Kind, double Value) const;
    /// Label prints Value formatted with NumberMask(Kind), and its page item
    /// carries the value and the mask (exports keep it a number).
    void SetNumberCaption(TQRLabel *Label, int Kind, double Value) const;
    /// Registers a label, data text or expression owned by the layout as a
    /// number label: it prints black, zero blue and negative red
    /// (FormatNumberLabel, after the print handler it had), or, when
    /// HideByRights is set and the user lacks the right RightName ("cost" or
    /// "sale"), asterisks over its width (MaskLabelValue). Data texts and
    /// expressions get NumberMask(Kind) as their mask. Registering a name again
    /// re-registers the label over its first handler; a name that names no
    /// such control is ignored.
    void RegisterNumberLabel(const QString &Name, bool HideByRights, const QString &RightName, int Kind);
    /// The sign-off line for a label of that font and width: the ";;"-separated
    /// titles (empty ones skipped), each followed by ":" and an equal number of
    /// blanks, spread over the width. Empty without titles.
    QString FormatSigninLine(const TFont &Font, int Width) const;
    /// The placeholders of a query text replaced: "--%FromCond%--" by
    /// FFromCond, "--%WhereCond%--" by " where " and FWhereCond, "--%AndCond%--"
    /// by " and " and FWhereCond (both removed when FWhereCond is empty).
    QString ApplyPlaceholders(const QString &SQL) const;

    // ---- running

    /// PrepareQuery; then BeforeAssemble, AssembleQuery and ExecuteQuery
    /// under the wait cursor. False when PrepareQuery refuses or the query
    /// fails. Throws EQRError when PrepareQuery left an expression that does
    /// not parse.
    bool RunQuery(QVariant &Params);
    /// A new data set owned by the layout (the caller frees it), filled with
    /// the host's answer to the statement; closed when the answer is not a
    /// record set. Errors of the request pass on.
    std::unique_ptr<TurADODataSet> OpenQuery(const QString &SQL, int RowLimit);
    /// Chooses the printer by name; the default printer when no printer has it.
    void SetPrinterName(const QString &Name);
    /// The page-counting pass: the page groups are cleared, then one
    /// preparation in state stCounting fills their page counts; the state is
    /// restored also when the pass fails, and the pass's pages are dropped so
    /// that no output takes them for the report. Returns false when it was
    /// cancelled.
    bool CountPages();
    /// Whether printed page totals need the counting pass before the pages
    /// are made: only a layout whose own event code reads the counts while
    /// its pages prepare says so. Otherwise the totals print as late-bound
    /// texts (LatePageGroupCount) that the engine resolves when the pass
    /// ends, and every output prepares the report once.
    virtual bool NeedsCountingPass() const { return false; }
    /// The counting pass when page totals print and the layout needs one
    /// (NeedsCountingPass); true without doing anything otherwise.
    bool CountPagesIfNeeded();
    /// Prepares the report's pages (the engine's preview step) under a progress
    /// window (TRPOutput::PreparePages). True when the pass finished without
    /// being cancelled.
    bool PreparePages();
    /// Previews the report (state stPreviewing): with DataViewMode its result
    /// set in the data view (RPDataViewF::ShowDataView), otherwise the pages
    /// are prepared and shown modally in the preview window
    /// (RPPreviewF::PreviewReport).
    void ShowReport();
    /// Prints the report (state stPrinting) on the chosen printer. False when
    /// nothing was printed; Error (when given) then says why, if known.
    bool PrintOut(QString *Error = nullptr);
    /// Output channels to a file of an export kind (0 text, 1 rich text, 2
    /// Excel, 3 HTML), to one picture file per page (0 BMP, 1 JPEG, 2 GIF) and
    /// by e-mail (1) or fax (2): TRPOutput.
    bool ExportToFile(const QString &FileName, int Kind, QString *Error = nullptr);
    bool ConvertToPictures(const QString &BaseName, int Format);
    bool SendOut(int Kind);

    // ---- page groups

    /// The page count of the group in decimal; empty when the group has none.
    QString PageGroupCount(const QString &Group) const;
    /// Counts a page for the group. Names are kept to their first 30 bytes
    /// (Big5), so a longer name never finds its entry again and adds a new one.
    void CountPageGroup(const QString &Group);
    void ClearPageGroups();
    /// A text that stands for the group's final page count in a printed
    /// text: while pages prepare, CountPageGroup keeps its value up to date
    /// and the engine writes the last one in when the pass ends.
    QString LatePageGroupCount(const QString &Group) const;

    // ---- drill-down

    QList<TRPClickArea> &ClickAreas() { return FClickAreas; }
    /// Drill-down targets by label name (case-insensitive).
    void SetDrillTarget(const QString &LabelName, const TRPDrillTarget &Target);
    /// Opens a host form with the program-opening parameter block, through
    /// the owner when it is a base window; Result is emptied first.
    void OpenProgram(const QString &FormName, const QStringList &KeyNames, const QStringList &KeyValues,
                     const QStringList &ParamValues, QString &Result);
    /// The preview window now showing the layout; a drill-down closes it.
    void SetCurrentPreview(QWidget *Preview) { FCurrentPreview = Preview; }
    bool CloseOnDrill() const { return FCloseOnDrill; }
    void SetCloseOnDrill(bool Value) { FCloseOnDrill = Value; }
    /// Set after a drill-down: the owner builds and previews the report again.
    bool Rerun() const { return FRerun; }
    void SetRerun(bool Value) { FRerun = Value; }

    // ---- overridable operations

    /// Decimals from the context (CommonInfo "CAA010" to "CAA016", 0 when not
    /// an integer), then SetupNumberLabels.
    virtual void LoadSettings();
    /// Applies a format file to the layout, all or nothing, while the layout
    /// is in design state (SaveLoadForm::LoadFormText). False when nothing
    /// was applied: a missing file, or one that cannot be applied, whose
    /// reason FormatError() then names.
    virtual bool ReadFormatFile(const QString &FileName);
    /// Writes the layout's format file: its differences from a fresh instance
    /// of its class built with the layout's owner (SaveLoadForm::SaveFormText).
    virtual bool WriteFormatFile(const QString &FileName, TFormatFileError *Error = nullptr);
    /// Writes the added-information document of FAddedControls and FAddedSQL.
    virtual bool WriteAddtionInfo(const QString &FileName, TFormatFileError *Error = nullptr);
    /// Designing: the state becomes stDesigning and the query parts are
    /// prepared from the parameters (PrepareQuery), so that the designer can
    /// list the query's fields.
    bool PrepareDesign(QVariant &Params);
    /// The layout's own statement with "/*where*/" in place of its where part,
    /// the text a format's own SQL starts from.
    QString DesignLayoutSQL() const;
    /// The statement whose columns the designer lists: the format's own SQL,
    /// else the layout's parts with " where 1 = 0 " for a where part.
    QString DesignFieldListSQL() const;
    /// With a format's own SQL: the columns that its opened answer lacks of
    /// those the layout's own statement returns (asked for without rows) and
    /// of its data texts' fields. Empty without an own SQL.
    QStringList MissingColumns();
    QString FromCond() const { return FFromCond; }
    QString WhereCond() const { return FWhereCond; }
    /// Why the current format's added information (read at creation) or
    /// format file (ReadFormatFile) was not applied; empty when it was, or
    /// when there was none.
    QString FormatError() const { return FFormatErrors.join(u'\n'); }
    /// Frees the added controls and forgets the format's own SQL: the layout
    /// is back to its standard design as far as the added information goes.
    void DiscardAddedFormat();
    /// The controls the current format adds; the layout owns them.
    const TAddedControlList &AddedControls() const { return FAddedControls; }
    void SetAddedControls(const TAddedControlList &Controls) { FAddedControls = Controls; }
    /// Opens the drill-down target of the label with the value, then closes
    /// the current preview and asks for a rerun when CloseOnDrill.
    virtual void DrillDown(TQRCustomLabel *Label, const QString &Value);
    /// The data view's double-click on a field; nothing in the base.
    virtual void DataViewDoubleClick(const QString &FieldName);

    // ---- published handlers (RPBaseFmtF::RegisterClasses registers them by name)

    /// Every pass: the send-out list is emptied.
    virtual void QuickRep1BeforePrint(TQuickRep *Sender, bool &PrintReport);
    /// The engine's preview step starts.
    void QuickRep1Preview(QObject *Sender);
    /// The print handler of registered number labels.
    void FormatNumberLabel(QObject *Sender, QString &Value);
    /// The print handler of number labels hidden by rights.
    void MaskLabelValue(QObject *Sender, QString &Value);

protected:
    /// Nothing in the base; called at the end of AfterConstruction.
    virtual void InitLayout();
    /// Sets the query parts from the parameters; true in the base.
    virtual bool PrepareQuery(QVariant &Params);
    virtual void BeforeAssemble();
    /// FSQL from FAddedSQL (its "/*where*/" replaced by FWherePart) or from the
    /// six parts joined, then ApplyPlaceholders.
    virtual void AssembleQuery();
    /// Sends FSQL, loads the answer into urADODataSet1 and opens it, then
    /// AfterOpen. False (AfterOpen not called) when the request, the load or
    /// the opening fails with the platform's exception or the answer is no
    /// record set; other errors pass on.
    virtual bool ExecuteQuery();
    /// Registers the number labels; nothing in the base.
    virtual void SetupNumberLabels();
    /// Called after the query opened; nothing in the base.
    virtual void AfterOpen();

    /// The component of that name owned by the layout, as T; throws
    /// EComponentError when the design lacks it.
    template <class T>
    T *DesignComponent(const QString &Name) const
    {
        T *found = qobject_cast<T *>(ComponentObject(Name));
        if (!found)
            MissingComponent(Name);
        return found;
    }
    /// Gives the layout a name, "Name_1", "Name_2", ... when a sibling has it.
    void SetLayoutName(const QString &Name);
    /// The width of a one-line text in pixels, measured as the engine measures
    /// it while a report prepares.
    double TextWidth(const TFont &Font, const QString &Text) const;

    quint8 FState = stIdle;
    bool FIsROC = false;
    QString FDateSeparator;
    QString FSigninText;
    QString FNoteText;
    bool FPrintTotalCount = false;
    bool FPrintBlack = false;
    bool FDataViewMode = false;
    int FSendOutFlags = 0;
    QStringList FSendOutList;
    bool FSendOption = true;

    QString FSelectPart;
    QString FFromPart;
    QString FJoinPart;
    QString FWherePart;
    QString FGroupPart;
    QString FOrderPart;
    QString FFromCond;
    QString FWhereCond;
    QString FAddedSQL;
    QString FSQL;

    std::array<int, 8> FDecimals{}; ///< kinds 1..7; [0] unused

    /// Controls added by the current format, by name; the layout owns them.
    TAddedControlList FAddedControls;
    bool FCloseOnDrill = true;
    bool FRerun = false;

private:
    struct TCaseLess
    {
        bool operator()(const QString &a, const QString &b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
    };

    QObject *ComponentObject(const QString &Name) const;
    [[noreturn]] void MissingComponent(const QString &Name) const;
    // The registration of Sender; nullptr when it is not a registered label.
    TRPCtrlObj *NumberLabel(const QObject *Sender) const;
    // A text formatted before and the bits of its value; a null text marks a
    // free slot.
    struct TNumberText
    {
        quint64 Bits = 0;
        QString Text;
    };
    static constexpr int NumberTextBits = 13;
    static constexpr size_t NumberTextSlots = size_t(1) << NumberTextBits;
    // A number kind's mask and the texts made with it, by the bits of their
    // values (a slot keeps the latest): reports print the same quantities and
    // prices over and over.
    struct TNumberKind
    {
        int Decimals = -1; ///< those the mask was made for
        QString Mask;
        std::vector<TNumberText> Texts; ///< NumberTextSlots once used
        // A new mask: no texts.
        void Reset(int decimals, bool thousands);
    };
    // The kind's mask and texts ([0] stands for every kind outside 1..7),
    // made afresh when its decimals changed.
    TNumberKind &NumberKind(int Kind) const;
    static const QString &NumberText(TNumberKind &Kind, double Value);

    TQuickRep *FQuickRep1 = nullptr;
    TurADODataSet *FurADODataSet1 = nullptr;
    std::map<QString, std::unique_ptr<TRPCtrlObj>, TCaseLess> FNumberLabels;
    /// FNumberLabels by control: only live controls, all of them labels.
    QHash<const QObject *, TRPCtrlObj *> FNumberLabelControls;
    // Removes a control from FNumberLabelControls when it is freed. Declared
    // after it, it goes first: controls freed with the layout find no
    // connection to a hash that is gone.
    QObject FNumberLabelWatch;
    mutable std::array<TNumberKind, 8> FNumberKinds;
    // The date DateText showed last and what it was shown with: the records
    // of a day follow each other.
    struct TShownDate
    {
        bool Valid = false;
        QString Date;
        bool IsROC = false;
        QString Separator;
        QString Text;
    };
    mutable TShownDate FShownDate;
    QList<std::pair<QByteArray, int>> FPageGroups;
    std::map<QString, TRPDrillTarget, TCaseLess> FDrillTargets;
    QList<TRPClickArea> FClickAreas;
    QPointer<QWidget> FCurrentPreview;
    QStringList FFormatErrors;
    bool FConstructed = false;
};

/// Sets a layout's state for the span of a pass and restores the previous
/// one on every way out.
class TRPStateScope
{
public:
    TRPStateScope(TRPBaseFmt &layout, quint8 state) : m_layout(layout), m_previous(layout.State())
    {
        layout.SetState(state);
    }
    ~TRPStateScope() { m_layout.SetState(m_previous); }
    TRPStateScope(const TRPStateScope &) = delete;
    TRPStateScope &operator=(const TRPStateScope &) = delete;

private:
    TRPBaseFmt &m_layout;
    quint8 m_previous;
};

/// Registration and creation of report layouts.
namespace RPBaseFmtF {

/// Registers what layouts are read from: the report engine's classes, the
/// answer data set and the handlers of TRPBaseFmt by name. Calling again does
/// no harm.
MOXFRAMEWORK_EXPORT void RegisterClasses();

/// Registers the layout class T (constructor T(TComponent *owner)) for
/// creation by name, with its creation step.
template <class T>
void RegisterLayoutClass()
{
    ClassRegistry::RegisterClassFactory(QString::fromLatin1(T::staticMetaObject.className()), &T::staticMetaObject,
                                        [](TComponent *owner) -> TComponent * {
                                            auto layout = std::make_unique<T>(owner);
                                            layout->AfterConstruction();
                                            return layout.release();
                                        });
}

/// A new layout of a registered layout class, owned by owner; nullptr when
/// the class is not registered or is not a layout. Errors of the layout's
/// construction (EComponentError, EQRError) pass on.
MOXFRAMEWORK_EXPORT std::unique_ptr<TRPBaseFmt> CreateLayout(QStringView ClassName, TComponent *Owner);

} // namespace RPBaseFmtF
