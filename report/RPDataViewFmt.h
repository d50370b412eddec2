#pragma once

#include "moxframework_export.h"

#include "platform/core/Component.h"
#include "platform/data/DataSet.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class QWidget;
class TDataSet;
class TField;

/// The display attributes of one field of a data view: one row of a style.
class MOXFRAMEWORK_EXPORT TFieldStyle
{
public:
    /// How negative numbers show (column "NegStyle").
    enum TNegStyle : int {
        nsMinusBlack = 0,       ///< -1 in black
        nsMinusRed = 1,         ///< -1 in red
        nsParenthesesBlack = 2, ///< (1) in black
        nsParenthesesRed = 3,   ///< (1) in red
        nsNoSignRed = 4,        ///< 1 in red
    };
    /// Column "Align".
    enum TAlign : int { alLeft = 0, alRight = 1, alCenter = 2 };

    /// White, the colour of a field without a colour of its own (0x00BBGGRR).
    static constexpr int White = 0x00FFFFFF;
    /// The widest column a style gives, in characters.
    static constexpr int MaxLength = 255;
    /// The longest caption the field format dialog takes: the width of the
    /// style file's "Caption" column.
    static constexpr int MaxCaption = 40;

    int Seq = 0;
    QString FieldName;
    QString Caption;
    int Length = 0; ///< display width in characters
    int Align = alLeft;
    int BGColor = White;
    bool Visible = true;
    int NegStyle = nsMinusBlack;

    /// The style of a field the style does not know yet, at position Seq:
    /// numbers right-aligned, widths by type, a text as wide as its size up
    /// to 40 characters.
    static TFieldStyle Defaults(const TField &Field, int Seq);
    /// The text a number shows with the negative style: "-1", "(1)" or "1"
    /// for a negative Text (one that starts with "-"); other texts as they are.
    static QString NegativeText(const QString &Text, int NegStyle);
    /// Whether a negative number of the style shows red.
    static bool NegativeInRed(int NegStyle);

    friend bool operator==(const TFieldStyle &, const TFieldStyle &) = default;
};

/// The style table: one row per field, always in "Seq" order, written to and
/// read from a file as a client data set's XML data packet (TurClientDataSet's
/// XMLData) (columns "Seq",
/// "FieldName" string 20, "Caption" string 40, "Length", "Align", "BGColor",
/// "Visible" string 1 "Y" or "N", "NegStyle").
class MOXFRAMEWORK_EXPORT TDataViewStyleTable
{
public:
    const QList<TFieldStyle> &Rows() const { return m_rows; }
    int Count() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.isEmpty(); }
    const TFieldStyle &At(int index) const { return m_rows.at(index); }
    /// The row of the field (exact comparison), or -1.
    int IndexOf(QStringView FieldName) const;

    void Clear() { m_rows.clear(); }
    void Append(const TFieldStyle &Row);
    void RemoveAt(int index) { m_rows.removeAt(index); }
    /// Replaces a row; the rows are ordered by "Seq" again.
    void Replace(int index, const TFieldStyle &Row);
    /// Orders the rows by "Seq" (rows of one number keep their order).
    void SortBySeq();
    /// Numbers the rows 1, 2, 3, ... in their order.
    void Renumber();
    /// Exchanges the rows at positions From and To (from 1) of "Seq": nothing
    /// unless both lie between 1 and the row count. False when nothing moved.
    bool Exchange(int From, int To);

    /// The data packet of the table.
    QString ToPacket() const;
    /// The table of a data packet; nothing, with Error saying why, when the
    /// text is no data packet, lacks a style column, holds a value that is
    /// no number where one belongs, or names a field twice. A width outside
    /// 1..255 is brought within, an unknown alignment or negative style
    /// becomes the first.
    static std::optional<TDataViewStyleTable> FromPacket(QStringView Packet, QString *Error = nullptr);

    friend bool operator==(const TDataViewStyleTable &, const TDataViewStyleTable &) = default;

private:
    QList<TFieldStyle> m_rows;
};

/// One data view style: the style table kept in step with the fields of a
/// result set, read from and written to a style file, edited in the field
/// format dialog, and asked per field (GetFieldStyle).
class MOXFRAMEWORK_EXPORT TDataViewFmt : public TComponentObject
{
    Q_OBJECT

public:
    /// Why Load fell back to the defaults.
    enum TLoadResult {
        lrLoaded,        ///< the file was read (or there was none: the defaults)
        lrUnreadable,    ///< the file is no style file
        lrUnknownFields, ///< the file names fields the result set lacks
    };

    explicit TDataViewFmt(TComponent *owner);
    ~TDataViewFmt() override;

    /// The result set whose fields are styled (not owned).
    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *DataSet);
    const TDataViewStyleTable &Styles() const { return FStyles; }
    /// Replaces the table (ordered by "Seq"); the style counts as modified.
    void SetStyles(const TDataViewStyleTable &Styles);
    bool Modified() const { return FModified; }

    /// Reads the style of the file; without a file the style is all defaults
    /// (NewStyle). Then SyncWithData, and the style counts as not modified.
    /// A file that does not read, or that names a field the result set lacks,
    /// is left as it is and the style becomes the defaults: the result says
    /// which, Error (if given) why.
    TLoadResult Load(const QString &FileName, QString *Error = nullptr);
    /// Writes the style to the file (replaced atomically); the style counts as
    /// not modified. False, the file as it was and Error saying why, on failure.
    bool Save(const QString &FileName, QString *Error = nullptr);
    /// An empty style table.
    void NewStyle();
    /// Rows of fields the result set lacks are dropped and the rest numbered
    /// without gaps; fields the table lacks are appended with their defaults,
    /// in field order.
    void SyncWithData();

    /// The style of the field (exact comparison), or nullptr when the table
    /// has no row for it. The same record is returned every time, filled anew.
    const TFieldStyle *GetFieldStyle(QStringView FieldName);
    /// "Seq" of every field with a row becomes its position in the result set.
    void SeqFromFieldOrder();
    /// "Seq" of every named field with a row becomes its position in the list
    /// (the order the grid shows the fields in after a column was moved).
    void SeqFromOrder(const QStringList &FieldNames);
    /// Sets "Length" of the field's row; nothing without one.
    void SetFieldLength(QStringView FieldName, int Length);
    /// Opens the field format dialog on a copy of the table; on OK the copy
    /// replaces the table and the result is true.
    bool EditStyles(QWidget *Parent = nullptr);

private:
    void Post(int index, const TFieldStyle &Row);
    bool HasField(QStringView FieldName) const;

    TDataViewStyleTable FStyles;
    QPointer<TDataSet> FDataSet;
    TFieldStyle FFieldStyle;
    bool FModified = false;
};
