#pragma once

#include "moxframework_export.h"

#include "controls/urControl.h"
#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/core/Persistent.h"
#include "platform/data/DataSet.h" // DataSource.h needs the complete data set
#include "platform/data/DataSource.h"
#include "platform/ui/Controls.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTableView>

class QPainter;
class TDataSet;
class TDataSetModel;
class TField;

/// The four colours a window gives a data grid. All are 0 until set.
class MOXFRAMEWORK_EXPORT TurGridColors : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int IndexField READ IndexField WRITE SetIndexField)
    Q_PROPERTY(int FixField READ FixField WRITE SetFixField)
    Q_PROPERTY(int Title READ Title WRITE SetTitle)
    Q_PROPERTY(int ReadOnlyField READ ReadOnlyField WRITE SetReadOnlyField)

public:
    explicit TurGridColors(QObject *parent = nullptr);
    ~TurGridColors() override;

    /// Background of the column the data is ordered by.
    TColor IndexField() const { return m_indexField; }
    void SetIndexField(TColor color);
    /// Background of fixed cells.
    TColor FixField() const { return m_fixField; }
    void SetFixField(TColor color);
    /// Background of column titles.
    TColor Title() const { return m_title; }
    void SetTitle(TColor color);
    /// Title background of read-only fields.
    TColor ReadOnlyField() const { return m_readOnlyField; }
    void SetReadOnlyField(TColor color);

private:
    TColor m_indexField = 0;
    TColor m_fixField = 0;
    TColor m_title = 0;
    TColor m_readOnlyField = 0;
};

/// The order of a data set as the grid marks it.
struct TurGridOrder
{
    QString FieldName; ///< empty when the data set has no order
    bool Ascending = true;
};

/// The data grid of the windows: a table over a data source that marks the
/// ordering column (title picture and cell colour), colours fixed, active and
/// read-only parts from Colors, and draws Boolean fields as check-box pictures.
class MOXFRAMEWORK_EXPORT TurDBGrid : public QTableView, public TComponent, public TurControlProps
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(TurGridColors *Colors READ Colors)
    Q_PROPERTY(QStringList Selected READ Selected WRITE SetSelected)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(int ActiveRecordColor READ ActiveRecordColor WRITE SetActiveRecordColor)
    Q_PROPERTY(int AlternatingRowColor READ AlternatingRowColor WRITE SetAlternatingRowColor)
    Q_PROPERTY(TMethod OnCalcTitleAttributes READ OnCalcTitleAttributes WRITE SetOnCalcTitleAttributes)
    Q_PROPERTY(TMethod OnCalcCellColors READ OnCalcCellColors WRITE SetOnCalcCellColors)
    Q_PROPERTY(TMethod OnDrawDataCell READ OnDrawDataCell WRITE SetOnDrawDataCell)
    Q_PROPERTY(TMethod OnColWidthChanged READ OnColWidthChanged WRITE SetOnColWidthChanged)
    Q_PROPERTY(TMethod OnColumnMoved READ OnColumnMoved WRITE SetOnColumnMoved)

public:
    /// How a cell is drawn.
    enum TGridDrawStateFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4, gdActiveRow = 0x8 };
    Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
    Q_FLAG(TGridDrawState)

    /// Title images of the ordering column: ASC (arrow up) and DESC (arrow down).
    enum : int { ImageAsc = 0, ImageDesc = 1 };

    /// OnCalcTitleAttributes: the colours and alignment of a column title.
    using TCalcTitleAttributesEvent = void(QObject *Sender, const QString &FieldName, TColor &FontColor,
                                           TColor &BrushColor, int &TitleAlignment);
    /// OnCalcCellColors: after the grid's own colours, a window's.
    using TCalcCellColorsEvent = void(QObject *Sender, TField *Field, TGridDrawState State, bool Highlight,
                                      TColor &FontColor, TColor &BrushColor);
    /// OnDrawDataCell: after a cell was drawn; draw on Canvas().
    using TDrawDataCellEvent = void(QObject *Sender, const QRect &Rect, TField *Field, TGridDrawState State);
    using TColWidthChangedEvent = void(QObject *Sender, int Column);
    using TColumnMovedEvent = void(QObject *Sender, int FromIndex, int ToIndex);

    explicit TurDBGrid(TComponent *owner, QWidget *parent = nullptr);
    ~TurDBGrid() override;

    TDataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource *source);
    /// The data set shown, or nullptr.
    TDataSet *DataSet() const;
    TurGridColors *Colors() const { return m_colors; }
    /// The shown fields, one line each: "FieldName", a tab, the width in
    /// characters, a tab, the title. Empty: every visible field.
    QStringList Selected() const { return m_selected; }
    void SetSelected(const QStringList &selected);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    /// The leftmost columns drawn as fixed cells.
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int count);
    TColor ActiveRecordColor() const { return m_activeRecordColor; }
    void SetActiveRecordColor(TColor color);
    /// Background of odd rows; clNone draws every row in Color.
    TColor AlternatingRowColor() const { return m_alternatingRowColor; }
    void SetAlternatingRowColor(TColor color);

    TMethod OnCalcTitleAttributes() const { return m_onCalcTitleAttributes; }
    void SetOnCalcTitleAttributes(const TMethod &handler) { m_onCalcTitleAttributes = handler; }
    TMethod OnCalcCellColors() const { return m_onCalcCellColors; }
    void SetOnCalcCellColors(const TMethod &handler) { m_onCalcCellColors = handler; }
    TMethod OnDrawDataCell() const { return m_onDrawDataCell; }
    void SetOnDrawDataCell(const TMethod &handler) { m_onDrawDataCell = handler; }
    TMethod OnColWidthChanged() const { return m_onColWidthChanged; }
    void SetOnColWidthChanged(const TMethod &handler) { m_onColWidthChanged = handler; }
    TMethod OnColumnMoved() const { return m_onColumnMoved; }
    void SetOnColumnMoved(const TMethod &handler) { m_onColumnMoved = handler; }

    /// The user's grid colours (LibColor): rows, active row, font, titles,
    /// ordering column, fixed cells and read-only titles.
    void ApplyColorSettings();

    /// The field shown in a model column, or nullptr.
    TField *ColumnField(int column) const;
    /// The order of the data set shown.
    TurGridOrder Order() const;
    /// Colors.Title, or Colors.ReadOnlyField for a read-only field.
    TColor CalcTitleColor(const QString &fieldName) const;
    /// The grid's cell colours: fixed cells FixField; highlighted cells and
    /// the active row the active-record colour and the grid's font colour; the
    /// ordering column IndexField; a highlighted fixed cell FixField again.
    void CalcCellColor(const TField *field, TGridDrawState state, bool highlight, TColor &brush,
                       TColor &fontColor) const;
    /// The title image of a column: ImageDesc for the ordering column of an
    /// ascending order, ImageAsc of a descending one; -1 for other columns.
    int CalcTitleImage(int column) const;
    /// The title images (ImageAsc, ImageDesc).
    const QList<QImage> &TitleImages() const { return m_titleImages; }
    /// Where the check-box picture of a Boolean cell is drawn.
    static QRect CheckPictureRect(const QRect &cell, const QSize &picture);

    /// The painter while cells are drawn (OnDrawDataCell draws on it); else nullptr.
    QPainter *Canvas() const { return m_canvas; }

    /// The order of a data set: a client data set by the first field of its
    /// index field list or, without one, of its named index (descending when
    /// the index orders that field descending); a direct database data set
    /// ("Sort") by the first entry of its sort text.
    static TurGridOrder OrderOf(const QObject *dataSet);
    /// The order of an index field list ("CAA001;CAA002"): its first field.
    static TurGridOrder OrderFromIndexFields(const QString &indexFieldNames, bool descending);
    /// The order of a sort text ("DDA001 DESC, DDA002"): the field of its
    /// first entry, descending when "DESC" (any case) follows it.
    static TurGridOrder OrderFromSort(const QString &sort);

private:
    friend class TurGridDelegate;
    friend class TurGridHeader;
    void DataSetChanged();
    void ApplySelected();
    QString ColumnTitle(int column) const;
    void PaintCell(QPainter &painter, const QRect &rect, int row, int column, TGridDrawState state, bool highlight);

    QPointer<TDataSource> m_dataSource;
    TDataSetModel *m_model;
    TurGridColors *m_colors;
    QStringList m_selected;
    QStringList m_titles; // per model column, from Selected
    bool m_readOnly = false;
    int m_fixedCols = 0;
    TColor m_activeRecordColor = clHighlight;
    TColor m_alternatingRowColor = clNone;
    QImage m_checked;
    QImage m_unchecked;
    QList<QImage> m_titleImages;
    QPainter *m_canvas = nullptr;
    TMethod m_onCalcTitleAttributes;
    TMethod m_onCalcCellColors;
    TMethod m_onDrawDataCell;
    TMethod m_onColWidthChanged;
    TMethod m_onColumnMoved;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TurDBGrid::TGridDrawState)
