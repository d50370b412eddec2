#pragma once

#include "moxframework_export.h"

#include "designer/DesignDialog.h"
#include "report/RPDataViewFmt.h"

#include <QAbstractTableModel>

#include <functional>
#include <optional>

class QPushButton;
class QTableView;

/// The rows of a style table as the field format dialog edits them: one row
/// per field in "Seq" order, the columns "Seq", "FieldName" (read-only),
/// "Caption", "Length", "Align", "BGColor", "Visible" (a check box) and
/// "NegStyle". A changed "Seq" orders the rows anew.
class MOXFRAMEWORK_EXPORT TDataViewFmtModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TColumn : int { cSeq, cFieldName, cCaption, cLength, cAlign, cBGColor, cVisible, cNegStyle, ColumnCount };

    /// The texts of the "Align" and "NegStyle" lists, by value.
    static const QStringList &AlignTexts();
    static const QStringList &NegStyleTexts();

    explicit TDataViewFmtModel(QObject *parent = nullptr);
    ~TDataViewFmtModel() override;

    const TDataViewStyleTable &Table() const { return m_table; }
    void SetTable(const TDataViewStyleTable &Table);
    /// Sets the colour of a row.
    void SetColor(int Row, int Color);
    /// Moves a row one place up (-1) or down (+1) in "Seq" order; false when
    /// it is the first or last row already.
    bool MoveRow(int Row, int Step);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    TDataViewStyleTable m_table;
};

/// The field format dialog "資料瀏覽 - 欄位屬性": every field of a style with
/// its order, caption, width, alignment, colour, visibility and negative
/// number style; "上移" and "下移" move the current field.
class MOXFRAMEWORK_EXPORT TDataViewFmtF : public TOkCancelForm
{
    Q_OBJECT

public:
    /// Picks a colour (0x00BBGGRR) starting from Color; false when cancelled.
    /// The default is Qt's colour dialog.
    using TPickColor = std::function<bool(int &Color, QWidget *Parent)>;

    explicit TDataViewFmtF(TComponent *owner, QWidget *parent = nullptr);
    ~TDataViewFmtF() override;

    /// Set-up with the style table, the first row current.
    void SetStyles(const TDataViewStyleTable &Styles);
    /// The edited table, numbered 1, 2, 3, ... in its order.
    TDataViewStyleTable Styles() const;

    /// Replaces the colour picker (wwColorDlg); an empty one restores the
    /// default. Returns the one that was set.
    static TPickColor SetColorPicker(TPickColor Picker);

    void btnMoveUpClick(QObject *Sender);
    void btnMoveDownClick(QObject *Sender);
    /// Opens the colour picker for the current row's colour.
    void EditColor(int Row);

    TDataViewFmtModel *urClientDataSet1;
    QTableView *wwDBGrid1;
    QPushButton *btnMoveUp;
    QPushButton *btnMoveDown;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void MoveCurrent(int Step);
};

namespace RPDataViewFmtF {

/// Shows the field format dialog modally on a copy of the table; the edited
/// table on OK, nothing on Cancel.
std::optional<TDataViewStyleTable> EditStyles(const TDataViewStyleTable &Styles, QWidget *Parent = nullptr);

} // namespace RPDataViewFmtF
