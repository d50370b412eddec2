#pragma once

#include "moxframework_export.h"

#include "designer/SaveLoadForm.h"
#include "designer/VKDesigner.h"
#include "platform/ui/Forms.h"

#include <QList>
#include <QMetaProperty>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TVKFormDesigner;

/// One published property of the selected component: the object that holds
/// it (the component or a sub-object on the path) and the property.
class TInfoRec
{
public:
    QPointer<QObject> Instance;
    QMetaProperty PropInfo;
};

/// The design property editor "物件屬性": a small tool window that, while the
/// runtime designer is active, shows and edits the properties of the one
/// selected control (or of the report itself), lists the designable
/// components, adds labels, data texts and shapes to a band, deletes added
/// controls and opens the editing of the format's own SQL. It hears the
/// designer only through its broadcasts and never touches files.
class MOXFRAMEWORK_EXPORT TfrmRPDesignProp : public TForm, public IDesignListener
{
    Q_OBJECT

public:
    /// The field names of a statement, one per line, sorted; false when it fails.
    using TFieldListProvider = std::function<bool(const QString &SQL, QString &Fields)>;
    /// Runs a test query; true with the host's answer.
    using TSQLTester = std::function<bool(const QString &SQL, QString &Answer)>;

    /// The pages of the editor, in order.
    enum TPage { pgPosition, pgText, pgFrame, pgPage, pgCreate };

    explicit TfrmRPDesignProp(TComponent *owner, QWidget *parent = nullptr);
    ~TfrmRPDesignProp() override;

    // ---- what the options window hands over and takes back

    QString LayoutSQL() const { return FLayoutSQL; }
    /// Set once: only while the editor has no layout SQL yet.
    void SetLayoutSQL(const QString &SQL);
    QString AddedSQL() const { return FAddedSQL; }
    void SetAddedSQL(const QString &SQL) { FAddedSQL = SQL; }
    /// The field list of cboFieldList: one field name per line.
    void SetFieldList(const QString &Fields);
    QStringList FieldList() const;
    const TAddedControlList &AddedControls() const { return FAddedControls; }
    void SetAddedControls(const TAddedControlList &Controls) { FAddedControls = Controls; }
    void SetFieldListProvider(TFieldListProvider Provider) { FFieldListProvider = std::move(Provider); }
    void SetSQLTester(TSQLTester Tester) { FSQLTester = std::move(Tester); }
    TSQLTester SQLTester() const { return FSQLTester; }

    void DesignMessage(TDesignMessage &Message) override;

    // ---- state, for the designer's user and for tests

    TVKFormDesigner *Designer() const { return FDesigner; }
    /// The component whose properties are shown, or nullptr.
    QObject *Component() const { return FComponent; }
    bool HasRecord(const QString &Path) const;
    /// The editor control of a property path, or nullptr.
    QWidget *Editor(const QString &Path) const;
    QLabel *EditorLabel(const QString &Path) const;
    QTabWidget *PageControl() const { return PageControl1; }
    QComboBox *ComponentList() const { return cboClassName; }
    /// The create buttons: spNormal, sbCreateLabel, spCreateText, spCreateShap, spCreateMemo.
    QAbstractButton *CreateButton(int Index) const;

    /// Shows every field again from the selected component.
    void ShowFields();
    /// Writes the value of one editor into its property; false (and the
    /// message "輸入數值錯誤") when a number or colour does not parse.
    bool ApplyField(const QString &Path);
    /// Alt+Space in the designer: the SQL dialog for the format's own SQL.
    void EditSQL();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum class TKind { Real, Integer, Boolean, Colour, Enumeration, Text, Font, Picture, Field };
    struct TRow
    {
        QString Path;
        TKind Kind;
        bool ShowAllAfter = false;
        QWidget *Editor = nullptr;
        QLabel *Label = nullptr;
    };

    void CreateControls();
    void AddRow(int Page, const QString &Path, TKind Kind, const QString &EditorName, const QString &Label,
                const QStringList &Items = {}, bool ShowAllAfter = false);
    const TRow *Row(const QString &Path) const;
    void BuildRecords(QObject *Component);
    void DropRecords();
    void ShowRow(const TRow &Row);
    void EditFont();
    void EditPicture();
    void SelectionChanged(const QList<QWidget *> &Selection, TVKFormDesigner *Designer);
    bool CreateControl(QWidget *Clicked);
    void DeleteAddedControls(const QList<QWidget *> &Selection);
    void FillComponentList();
    void AddToComponentList(QObject *Component);
    void ComponentChosen(int Index);
    void RefuseNumber(QWidget *Editor);

    QComboBox *cboClassName = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QButtonGroup *FCreateGroup = nullptr;
    QList<QAbstractButton *> FCreateButtons;
    QList<TRow> FRows;

    QPointer<TVKFormDesigner> FDesigner;
    QPointer<QObject> FComponent;
    std::map<QString, TInfoRec> FPropertyRecords; // by upper-case path
    TAddedControlList FAddedControls;
    QString FLayoutSQL;
    QString FAddedSQL;
    TFieldListProvider FFieldListProvider;
    TSQLTester FSQLTester;
    bool FEditingSQL = false;
};
