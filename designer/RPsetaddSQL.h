#pragma once

#include "moxframework_export.h"

#include "platform/ui/Forms.h"

#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TDataSource;
class TurADODataSet;
class TurDBGrid;

/// The SQL dialog of a custom format: the format's own SQL beside the layout's.
namespace RPsetaddSQL {

/// Runs a test query; true with the host's answer (a record-set text).
using TSQLTester = std::function<bool(const QString &SQL, QString &Answer)>;

/// Shows the dialog modally with the layout's SQL and the format's SQL. OK:
/// true, SQL the edited text (each line ended by CR LF). Cancel: false, SQL
/// emptied; the caller keeps its own value.
MOXFRAMEWORK_EXPORT bool EditAddedSQL(const QString &LayoutSQL, QString &SQL, const TSQLTester &Tester);

} // namespace RPsetaddSQL

/// "自訂SQL": the layout's SQL (read-only, page "原有SQL"), the format's SQL
/// (page "自訂SQL") and a grid with the rows of a test query.
class MOXFRAMEWORK_EXPORT TfrmSetSQL : public TForm
{
    Q_OBJECT

public:
    explicit TfrmSetSQL(TComponent *owner, QWidget *parent = nullptr);
    ~TfrmSetSQL() override;

    void SetTester(RPsetaddSQL::TSQLTester Tester) { FTester = std::move(Tester); }
    /// The text of memAddSQL, each line ended by CR LF; empty when it has no text.
    QString AddedSQLText() const;

    /// "測試SQL": the result grid empties; a test that succeeds fills it with
    /// the answer's rows. A failing test shows nothing.
    void btnTestSQLClick();

    QPlainTextEdit *Memo1;
    QLabel *Label1;
    QTabWidget *pcSQL;
    QPlainTextEdit *memOrgSQL;
    QPlainTextEdit *memAddSQL;
    TurDBGrid *urDBGrid1;
    TurADODataSet *urADODataSet1;
    TDataSource *dsResult;
    QPushButton *btnTestSQL;
    QPushButton *btnSuer;
    QPushButton *btnCancel;

private:
    void ApplyGridColors();

    RPsetaddSQL::TSQLTester FTester;
};
