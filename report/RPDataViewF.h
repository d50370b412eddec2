#pragma once

#include "moxframework_export.h"

#include "controls/urDBGrid.h"
#include "platform/ui/Forms.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TADODataSet;
class TDataSet;
class TDataSource;
class TDataViewFmt;
class TField;
class TRPBaseFmt;

/// The data view "資料預覽": a report's result set as a read-only grid with
/// stored column styles, and the report's print, preview and send operations.
///
/// The grid reads its own read-only cursor over the result set, so sorting
/// it by a title click (ascending, then descending) leaves the report's own
/// order alone. The style's order, captions, widths, visibility,
/// alignment, colours and negative number styles show in the grid at once;
/// moving or sizing a column changes the style. Escape closes the window;
/// Enter in the grid moves to the next cell.
///
/// Its owner is the report format, which sets it up (RPDataViewF::ShowDataView):
/// the send-out flags, the double-click handler, the report name (the
/// format's class name), the style folder and the result set; then the
/// system style is loaded and the window shown modally.
class MOXFRAMEWORK_EXPORT TRPDataView : public TForm
{
    Q_OBJECT

public:
    using TFieldDblClickEvent = std::function<void(const QString &FieldName)>;

    explicit TRPDataView(TComponent *owner, QWidget *parent = nullptr);
    ~TRPDataView() override;

    /// The owner as report format, or nullptr.
    TRPBaseFmt *ReportFormat() const;
    TDataViewFmt *Style() const { return FStyle; }

    /// Bit 0 enables the e-mail item, bit 1 the fax item; the send button is
    /// enabled when either is set.
    void SetSendOutFlags(int Flags);
    void SetOnFieldDblClick(TFieldDblClickEvent Handler) { OnFieldDblClick = std::move(Handler); }
    QString ReportName() const { return FReportName; }
    void SetReportName(const QString &Name) { FReportName = Name; }
    /// The folder of the style files (ends with a separator).
    QString StyleFolder() const { return FStyleFolder; }
    void SetStyleFolder(const QString &Folder);
    /// The current style's name; empty for the system style.
    QString StyleName() const { return FStyleName; }
    void SetStyleName(const QString &Name) { FStyleName = Name.trimmed(); }
    /// The result set shown and styled.
    void SetDataSet(TDataSet *DataSet);
    /// The data set the grid reads: a cursor of its own over the result set.
    TDataSet *GridDataSet() const;

    /// The style file of a style name: the folder, the report name, "_" and
    /// the name (none for the system style) and ".xml"; a name never leads
    /// out of the folder.
    QString StyleFileName(const QString &Name) const;
    /// The named styles of the folder, in name order: the files of the report
    /// whose name goes on with "_" and ends in ".xml", without the system
    /// style and without custom formats' added-information documents.
    void ListStyles(QStringList &List) const;
    /// Loads the style of FStyleName. A file that does not read, or that
    /// names fields the result set lacks, is kept as it is: the user is told
    /// and the system style is loaded instead (its defaults, when it fails too).
    void LoadCurrentStyle();
    /// Shows the style in the grid.
    void ApplyStyle();
    /// True at once when the style is not modified; otherwise asks
    /// "120001008": yes saves (false when that fails), no goes on, cancel
    /// gives false.
    bool AskSaveStyle();
    /// Saves the style to the file of the name; the user is told when that fails.
    bool SaveStyleAs(const QString &Name);

    /// Keep the grid's current row and stop painting / restore both.
    void BeginGridUpdate();
    void EndGridUpdate();

    /// The field order the grid shows (hidden fields keep their places).
    QStringList ShownFieldOrder() const;
    /// Sorts the grid by the field: ascending, or descending when it is
    /// sorted ascending by it already.
    void SortByField(const QString &FieldName);

    // ---- the actions' handlers

    void actPrintExecute(QObject *Sender);
    void actReportViewExecute(QObject *Sender);
    void actSendEMailExecute(QObject *Sender);
    void actSendFaxExecute(QObject *Sender);
    void actEditStyleExecute(QObject *Sender);
    void actLoadStyleExecute(QObject *Sender);
    void actSaveStyleExecute(QObject *Sender);
    void actSaveAsStyleExecute(QObject *Sender);
    void actExitExecute(QObject *Sender);

    // ---- the grid's handlers

    void urDBGrid1ColumnMoved(QObject *Sender, int FromIndex, int ToIndex);
    void urDBGrid1ColWidthChanged(QObject *Sender, int Column);
    void urDBGrid1DrawDataCell(QObject *Sender, const QRect &Rect, TField *Field, TurDBGrid::TGridDrawState State);
    void urDBGrid1DblClick(QObject *Sender);

    // ---- the controls (owned by the window)

    QToolBar *ToolBar1;
    QToolButton *btnPrint;
    QToolButton *btnPreview;
    QToolButton *btnSendOut;
    QMenu *PopupMenuSendOut;
    QAction *mnuEMail;
    QAction *mnuFax;
    QToolButton *ToolButton1; ///< 設定
    QToolButton *ToolButton5; ///< 載入
    QToolButton *ToolButton3; ///< 儲存
    QToolButton *ToolButton2; ///< 另存
    QToolButton *btnExit;
    TurDBGrid *urDBGrid1;
    TDataSource *DataSource1;

    QAction *actPrint;
    QAction *actReportView;
    QAction *actSendEMail;
    QAction *actSendFax;
    QAction *actEditStyle;
    QAction *actLoadStyle;
    QAction *actSaveStyle;
    QAction *actSaveAsStyle;
    QAction *actExit;

protected:
    void DoShow() override;
    void DoClose(TCloseAction &Action) override;
    bool PreviewKey(QKeyEvent *Event) override;

private:
    void CreateActions();
    void CreateControls();
    QToolButton *AddButton(const QString &Name, QAction *Action);
    int CharWidth() const;
    void Inform(const QString &Text) const;

    TDataViewFmt *FStyle = nullptr; ///< owned component
    QString FReportName;
    QString FStyleFolder;
    QString FStyleName;
    int FBookmark = -1;
    TFieldDblClickEvent OnFieldDblClick;
    std::unique_ptr<TADODataSet> FGridData; ///< the grid's cursor over it
    bool FApplying = false;                 ///< the grid follows the style: no changes back
    int FUpdateDepth = 0;
};

/// The data view of a report format.
namespace RPDataViewF {

/// The style file of a report's style: Folder (ending with a separator),
/// the report name, "_" and the name (none for the system style, the empty
/// name) and ".xml"; a name never leads out of the folder.
QString StyleFileName(const QString &Folder, const QString &ReportName, const QString &StyleName);

/// ShowReport's data view: a TRPDataView owned by the format with its
/// send-out flags, DataViewDoubleClick, its class name as report name, its
/// report-format folder as style folder and its result set, on the system
/// style, shown modally and freed.
void ShowDataView(TRPBaseFmt &Format);

} // namespace RPDataViewF
