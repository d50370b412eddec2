// The options window's custom formats: creating a format, the designer
// hand-off and back, the SQL services the designer's property editor calls,
// and running a report with a custom format.

#include "report/RPBaseOptF.h"
#include "report/RPBaseOptF_p.h"

#include "base/urADODataSet.h"
#include "base/urCommon.h"
#include "controls/urChkBox.h"
#include "controls/urEdit.h"
#include "designer/RPDesignPropF.h"
#include "designer/VKDesigner.h"
#include "host/urDecoder.h"
#include "report/RPBaseFmtF.h"

#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/os/Files.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>
#include <QScopedValueRollback>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace RPBaseOptPrivate;

namespace {

// The longest file name the file systems here take, in bytes.
constexpr qsizetype kMaxFileNameBytes = 255;

// Characters a format name may not hold: they would take its files out of
// their folder or are not allowed in file names elsewhere.
bool HasForbiddenCharacter(const QString &name)
{
    static const QString forbidden = u"\\/:*?\"<>|"_s;
    // Control characters below 32 are refused too, a tab for example. An empty name passes this
    // test, so the caller checks for it separately.
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 32 || forbidden.contains(c); });
}

} // namespace

// ---- creating a format -------------------------------------------------------------

void TRPBaseOpt::btnNewClick(QObject *)
{
    const QString layoutClass = LayoutClassName();
    if (layoutClass.isEmpty())
        return;
    // The new format starts from the one chosen in cboFile. The standard format has no suffix in
    // its file names, a custom one has an underscore and its name.
    const bool fromStandard = cboFile->Text() == StandardFormatCaption();
    const QString source = fromStandard ? QString() : u'_' + cboFile->Text();
    QString name = edDesign->Text();
    // Only trailing white space is cut; leading spaces stay part of the name.
    while (!name.isEmpty() && name.back().isSpace())
        name.chop(1);
    if (name.isEmpty()) {
        Inform(u"無法建立自訂格式名稱!\r\n請輸入格式名稱。"_s);
        return;
    }
    // The new name is added to the source's name. From the standard format, B gives _B; from
    // custom format A, B gives _AB.
    const QString target = (fromStandard ? u"_"_s : source) + name;
    const QString targetFormat = FCustomDir + layoutClass + target + u".dat"_s;
    const QString targetAddtion = FCustomDir + layoutClass + target + u"AddtionInfo.xml"_s;
    if (HasForbiddenCharacter(name)) {
        Inform(u"無法建立自訂格式名稱!\r\n格式名稱不可包含下列字元: \\ / : * ? \" < > |"_s);
        return;
    }
    // AddtionInfo.xml is longer than .dat, so checking this name covers both files. The limit
    // counts UTF-8 bytes: with a layout class of 10 ASCII letters, 255 - 10 - 1 - 15 leaves 229
    // bytes for a name made from the standard format, which is 76 Chinese characters of three
    // bytes each.
    if (QFileInfo(PlatformPath(targetAddtion)).fileName().toUtf8().size() > kMaxFileNameBytes) {
        Inform(u"無法建立自訂格式名稱!\r\n格式名稱太長。"_s);
        return;
    }

    // Looks for the source's file in FFormatDir first and then in FCustomDir, so a file in the
    // first folder wins when both have it. If neither has it, the path of the layout's standard
    // file is returned without a check that it exists.
    const auto sourceFile = [&](const QString &suffix) -> QString {
        for (const QString &folder : {FFormatDir, FCustomDir}) {
            const QString file = folder + layoutClass + source + suffix;
            if (FileExists(file))
                return file;
        }
        return FFormatDir + layoutClass + suffix;
    };
    const QString sourceFormat = sourceFile(u".dat"_s);
    const QString sourceAddtion = sourceFile(u"AddtionInfo.xml"_s);

    // An existing format is replaced only when the new one is complete: the
    // files are written atomically over it.
    if (FileExists(targetFormat)
        && Dialogs::MessageBox(u"此自訂格式檔已存在,是否覆蓋之?"_s, Caption(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Files::forceFolders(PlatformPath(FCustomDir));

    // Any earlier layout is dropped, and a fresh instance serves only to write the files. It is
    // released again before the lists are refreshed.
    FLayout.reset();
    FLayout = RPBaseFmtF::CreateLayout(layoutClass, this);
    if (!FLayout)
        return;
    // Discarding first makes the written information file hold no added controls or SQL.
    const auto writeEmptyAddtion = [&](TFormatFileError &error) {
        FLayout->DiscardAddedFormat();
        return FLayout->WriteAddtionInfo(PlatformPath(targetAddtion), &error);
    };
    TFormatFileError error;
    bool created = false;
    if (fromStandard) {
        // The live standard layout, without the added controls or SQL of the
        // format now in use.
        FLayout->DiscardAddedFormat();
        // The information file is written only after the format file succeeded, so error describes
        // the step that failed.
        created = FLayout->WriteFormatFile(PlatformPath(targetFormat), &error) && writeEmptyAddtion(error);
        if (!created)
            Inform(u"自訂格式檔建立失敗。"_s + u"\r\n"_s + error.ToString());
    } else if (urCommon::CopyFileOver(PlatformPath(sourceFormat), PlatformPath(targetFormat))) {
        // A source without an information file still gives the new format one, written empty.
        created = FileExists(sourceAddtion)
                      ? urCommon::CopyFileOver(PlatformPath(sourceAddtion), PlatformPath(targetAddtion))
                      : writeEmptyAddtion(error);
        // The plus signs bind tighter than the conditional, so the error text is joined to the
        // failure message only.
        Inform(created ? u"自訂格式檔建立完成。"_s : u"自訂格式檔建立失敗。"_s + u"\r\n"_s + error.ToString());
    } else {
        Inform(u"自訂格式檔建立失敗。"_s);
    }
    FLayout.reset();

    if (created) {
        // The list shows names without the leading underscore: A extended by B is listed as AB,
        // while its files carry _AB.
        const QString listed = fromStandard ? name : cboFile->Text() + name;
        // An overwritten format is already listed and must not appear twice.
        if (!cboDesign->HoldsItem(listed))
            cboDesign->SetItems(cboDesign->Items() + QStringList{listed});
        cboDesign->SetText(listed);
    }
    // Runs after a failure as well, so the lists are refreshed whatever became of the files.
    RefreshFormatLists();
}

// ---- the designer hand-off -----------------------------------------------------------

void TRPBaseOpt::OpenDesigner()
{
    FLayout.reset();
    const QString layoutClass = LayoutClassName();
    if (layoutClass.isEmpty() || VKDesign->Active())
        return;
    if (chkDesign->Checked() && cboDesign->Text().isEmpty()) {
        Inform(u"請選擇要設計的自訂格式"_s);
        return;
    }
    FLayout = RPBaseFmtF::CreateLayout(layoutClass, this);
    if (!FLayout)
        return;
    FLayout->ReadFormatFile(PlatformPath(chkDesign->Checked() ? CustomFormatFile() : StandardFormatFile()));
    // A format that could not be applied is reported, but the designer still opens with the
    // layout.
    ReportFormatError();
    FLayout->SetWindowState(TForm::wsMaximized);
    // Other windows are disabled before the designer starts. EndDesign enables them again, or the
    // branch below does if the designer is not active afterwards.
    DisableOtherWindows();
    VKDesign->SetDesignRoot(FLayout.get());
    VKDesign->SetActive(true);
    if (!VKDesign->Active()) {
        // The layout window refused the designer: nothing is being designed.
        EnableOtherWindows();
        FLayout.reset();
    }
}

// Handles both directions of the switch. Turning on prepares the layout and opens the property
// editor; turning off collects the edited controls and SQL and hands them to EndDesign.
void TRPBaseOpt::VKDesignActiveChanged(QObject *)
{
    if (IsDestroying())
        return;
    if (VKDesign->Active()) {
        try {
            BeginDesign();
            OpenPropertyEditor();
            setEnabled(false);
        } catch (...) {
            // Nothing is designed after an error: the windows come back, nothing is saved.
            const QScopedValueRollback failed(FDesignFailed, true);
            // Switching off is meant to lead back into this method by its inactive branch.
            // FDesignFailed is still true then, so EndDesign skips the question about saving; the
            // rollback restores the flag afterwards.
            VKDesign->SetActive(false);
            Application()->HandleException(this);
        }
        return;
    }
    // The layout's own values stand in when no property editor was opened, for instance after an
    // error in BeginDesign.
    TAddedControlList controls = FLayout ? FLayout->AddedControls() : TAddedControlList();
    QString addedSQL = FLayout ? FLayout->AddedSQL() : QString();
    if (FPropEditor) {
        controls = FPropEditor->AddedControls();
        addedSQL = FPropEditor->AddedSQL();
        // The editor's values are read first, then it is unregistered, then deleted, so that the
        // designer keeps no pointer to a deleted listener.
        VKDesigner::UnregisterDesignListener(FPropEditor);
        delete FPropEditor;
        FPropEditor = nullptr;
    }
    EndDesign(controls, addedSQL);
}

void TRPBaseOpt::OpenPropertyEditor()
{
    if (!FLayout)
        return;
    delete FPropEditor;
    FPropEditor = new TfrmRPDesignProp(this);
    // Without a format SQL the fields are those of the layout's own query, without rows.
    QString fieldSQL = FLayout->AddedSQL();
    if (fieldSQL.isEmpty())
        fieldSQL = FLayout->SelectPart() + FLayout->FromPart() + FLayout->JoinPart()
                   + (FLayout->WherePart().trimmed().isEmpty() ? u" "_s : u" where 1 = 0 "_s) + FLayout->GroupPart()
                   + FLayout->OrderPart();
    QString fields;
    // A failed field query only leaves the editor without a field list; the design goes on.
    if (GetFieldList(fieldSQL, fields))
        FPropEditor->SetFieldList(fields);
    FPropEditor->SetAddedSQL(FLayout->AddedSQL());
    // The where clause is left as a placeholder. FieldListSQL later puts a condition there that is
    // never true.
    FPropEditor->SetLayoutSQL(FLayout->SelectPart() + FLayout->FromPart() + FLayout->JoinPart() + u"/*where*/"_s
                              + FLayout->GroupPart() + FLayout->OrderPart());
    FPropEditor->SetAddedControls(FLayout->AddedControls());
    // Both callbacks capture this window, so the editor must not outlive it. It is created as this
    // window's child and deleted when the designer switches off.
    FPropEditor->SetFieldListProvider(
        [this](const QString &SQL, QString &Fields) { return GetFieldList(SQL, Fields); });
    FPropEditor->SetSQLTester([this](const QString &SQL, QString &Answer) { return TestSQL(SQL, Answer); });
    VKDesigner::RegisterDesignListener(FPropEditor);
    FPropEditor->show();
}

bool TRPBaseOpt::BeginDesign()
{
    if (!FLayout)
        return false;
    QVariant params;
    GetReportParams(params);
    // The layout is prepared with the same kind of parameters GetReportParams collects for a
    // report.
    return FLayout->PrepareDesign(params);
}

void TRPBaseOpt::EndDesign(const TAddedControlList &Controls, const QString &AddedSQL)
{
    if (FLayout) {
        // The edited controls go into the layout before either file is written.
        FLayout->SetAddedControls(Controls);
        // After a failed start the question is not even asked, because the flag is tested first.
        if (!FDesignFailed && Radical::ShowMessageByID(this, u"120001000"_s, {}, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            TFormatFileError error;
            bool saved = false;
            if (chkDesign->Checked()) {
                saved = FLayout->WriteFormatFile(PlatformPath(CustomFormatFile()), &error);
            } else {
                saved = FLayout->WriteFormatFile(PlatformPath(StandardFormatFile()), &error);
                // Saving a standard format may add a style file, so the style list is read again.
                QStringList styles;
                ListStandardStyles(styles);
                cboStyleName->SetItems(styles);
            }
            // The format file first: the fresh instance it is written against
            // still reads the added controls stored so far.
            FLayout->SetAddedSQL(AddedSQL);
            // Skipped when the format file failed, so error keeps the reason of the first failure.
            saved = saved && FLayout->WriteAddtionInfo(PlatformPath(CurrentAddtionFile()), &error);
            if (!saved)
                Dialogs::MessageBox(u"自訂格式檔儲存失敗。"_s + u"\r\n"_s + error.ToString(), Caption(),
                                    MB_OK | MB_ICONWARNING);
        }
        EnableOtherWindows();
        FLayout->SetState(TRPBaseFmt::stIdle);
        // The designer may be switching off from inside an event of the
        // layout window: it goes once that event is over.
        FLayout->hide();
        // release empties FLayout at once and leaves the deletion to Qt's event loop, so the next
        // design can create its own layout.
        FLayout.release()->deleteLater();
    }
    // Stands outside the test for a layout, so this window comes back in either case.
    setEnabled(true);
}

// ---- SQL services for the designer ----------------------------------------------------

bool TRPBaseOpt::IsSafeSQL(const QString &SQL)
{
    // Upper case makes the search ignore case. The words are sought anywhere in the text, also
    // inside longer names: LastUpdate contains UPDATE and is refused.
    const QString upper = SQL.toUpper();
    for (const QString &word : {u"INSERT"_s, u"DELETE"_s, u"UPDATE"_s, u"DROP"_s, u"TRUNCATE"_s, u"ALTER"_s}) {
        if (upper.contains(word))
            return false;
    }
    return true;
}

// Fills the placeholders of a format's SQL so that the host can run it for its columns. With the
// condition A=1, WhereCond becomes " where A=1" and AndCond becomes " and A=1"; with no condition
// both vanish.
QString TRPBaseOpt::FieldListSQL(const QString &SQL) const
{
    QString sql = SQL;
    const QString whereCond = FLayout ? FLayout->WhereCond() : QString();
    // The condition is never true, so the answer carries the columns without rows.
    sql.replace(u"/*where*/"_s, u" where (0=1)"_s);
    sql.replace(u"--%FromCond%--"_s, FLayout ? FLayout->FromCond() : QString());
    sql.replace(u"--%WhereCond%--"_s, whereCond.isEmpty() ? QString() : QString(u" where "_s + whereCond));
    sql.replace(u"--%AndCond%--"_s, whereCond.isEmpty() ? QString() : QString(u" and "_s + whereCond));
    return sql;
}

// Runs the SQL through the host and returns the column names, sorted and one per line. On failure
// Fields is empty and FSQLError holds the reason.
bool TRPBaseOpt::GetFieldList(const QString &SQL, QString &Fields)
{
    Fields.clear();
    FSQLError.clear();
    if (!IsSafeSQL(SQL)) {
        FSQLError = UnsafeSQLText();
        return false;
    }
    try {
        QString answer;
        FDecoder->RequestSql(FieldListSQL(SQL), 0, answer, true);
        if (answer.isEmpty() || answer.compare(u"FALSE"_s, Qt::CaseInsensitive) == 0) {
            FSQLError = u"SQL 執行失敗。"_s;
            return false;
        }
        // The answer is loaded into the window's own urADODataSet1, replacing what it held.
        if (!urADODataSet1->LoadFromText(answer)) {
            FSQLError = u"SQL 的回應不是資料集。"_s;
            return false;
        }
        QStringList names;
        const QList<TField *> &fields = urADODataSet1->FieldList();
        for (const TField *field : fields) {
            const QString name = field->FieldName();
            // Names with one of these numbers anywhere in them are left out: of B, A and X901, the
            // list keeps A and B.
            if (!name.contains(u"901"_s) && !name.contains(u"902"_s) && !name.contains(u"903"_s)
                && !name.contains(u"904"_s))
                names.append(name);
        }
        names.sort();
        Fields = names.join(u"\r\n"_s);
        return true;
    } catch (const std::exception &e) {
        // A standard exception becomes an error text here and does not reach the property editor
        // that asked.
        FSQLError = QString::fromUtf8(e.what());
        Fields.clear();
        return false;
    }
}

// Sends the SQL as typed, without filling placeholders as GetFieldList does. Answer is the host's
// raw text.
bool TRPBaseOpt::TestSQL(const QString &SQL, QString &Answer)
{
    Answer.clear();
    FSQLError.clear();
    // Blank SQL fails without an error text, and the host is not asked.
    if (SQL.trimmed().isEmpty())
        return false;
    if (!IsSafeSQL(SQL)) {
        FSQLError = UnsafeSQLText();
        return false;
    }
    try {
        FDecoder->RequestSql(SQL, 0, Answer, true);
    } catch (const std::exception &e) {
        FSQLError = QString::fromUtf8(e.what());
        Answer.clear();
        return false;
    }
    // The host's failure answer "FALSE" has five characters: it counts as a
    // failure too, and so does no answer at all.
    if (Answer.trimmed().compare(u"FALSE"_s, Qt::CaseInsensitive) == 0 || Answer == u"0"_s || Answer.isEmpty()) {
        // Answer is not cleared here, so the caller still sees what the host returned.
        FSQLError = u"SQL 執行失敗。"_s;
        return false;
    }
    return true;
}

QString TRPBaseOpt::UnsafeSQLText()
{
    // Names the same six words that IsSafeSQL looks for; the two lists must change together.
    return u"SQL 不可包含 INSERT、DELETE、UPDATE、DROP、TRUNCATE 或 ALTER。"_s;
}

// ---- running with a custom format -----------------------------------------------------------

void TRPBaseOpt::ReportFormatError()
{
    if (!FLayout || FLayout->FormatError().isEmpty())
        return;
    Dialogs::MessageBox(u"自訂格式無法套用,報表將以標準格式列印。"_s + u"\r\n"_s + FLayout->FormatError(), Caption(),
                        MB_OK | MB_ICONWARNING);
}

// FLayout must exist, since it is used here without a test. True means the query answered and no
// needed column is missing.
bool TRPBaseOpt::RunLayoutQuery(QVariant &Params)
{
    const bool ownSQL = !FLayout->AddedSQL().isEmpty();
    bool answered = false;
    {
        // The inner block ends the busy cursor before a message box can open.
        const TBusyCursor busy;
        answered = FLayout->RunQuery(Params);
    }
    if (!answered) {
        // The layout's own statement fails silently; a format's own SQL was
        // typed by a user, who is told.
        if (ownSQL)
            Dialogs::MessageBox(u"自訂格式的 SQL 執行失敗,請在格式設計中修改。"_s, Caption(), MB_OK | MB_ICONWARNING);
        return false;
    }
    // A query that ran can still be refused: its result must hold the columns the layout needs.
    const QStringList missing = FLayout->MissingColumns();
    if (!missing.isEmpty()) {
        Dialogs::MessageBox(u"自訂格式的 SQL 缺少報表需要的欄位: "_s + missing.join(u", "_s), Caption(),
                            MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}
