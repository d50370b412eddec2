#pragma once

#include "moxplatform_export.h"

#include "platform/core/Persistent.h"

#include <QList>
#include <QSizeF>
#include <QString>

class TQuickRep;

/// The paper of a report: size, orientation, margins and columns.
///
/// Lengths read and write in the report's units (TQuickRep::Units) and are
/// kept in millimetres. Width and Length are the paper's own (portrait)
/// dimensions; the orientation turns the page when it prints. Writing Width
/// or Length makes the paper size Custom.
///
/// `Values` is the stored form: BottomMargin, ColumnSpace, LeftMargin,
/// Length, RightMargin, TopMargin, Width, in this order; the Length and Width
/// it carries are the custom paper's, used while PaperSize is Custom.
class MOXPLATFORM_EXPORT TQRPage : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(TPrinterOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(TQRPaperSize PaperSize READ PaperSize WRITE SetPaperSize)
    Q_PROPERTY(QString PaperFormName READ PaperFormName WRITE SetPaperFormName)
    Q_PROPERTY(QList<double> Values READ Values WRITE SetValues)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(double Width READ Width WRITE SetWidth STORED false)
    Q_PROPERTY(double Length READ Length WRITE SetLength STORED false)
    Q_PROPERTY(double LeftMargin READ LeftMargin WRITE SetLeftMargin STORED false)
    Q_PROPERTY(double TopMargin READ TopMargin WRITE SetTopMargin STORED false)
    Q_PROPERTY(double RightMargin READ RightMargin WRITE SetRightMargin STORED false)
    Q_PROPERTY(double BottomMargin READ BottomMargin WRITE SetBottomMargin STORED false)
    Q_PROPERTY(double ColumnSpace READ ColumnSpace WRITE SetColumnSpace STORED false)

public:
    /// Paper sizes by the engine's ordinals. Default is the printer's paper
    /// (A4 when no printer is known); Custom takes Width and Length.
    enum TQRPaperSize {
        Default,
        Letter,
        LetterSmall,
        Tabloid,
        Ledger,
        Legal,
        Statement,
        Executive,
        A3,
        A4,
        A4Small,
        A5,
        B4,
        B5,
        Folio,
        Quarto,
        qr10X14,
        qr11X17,
        Note,
        Env9,
        Env10,
        Env11,
        Env12,
        Env14,
        CSheet,
        DSheet,
        ESheet,
        Custom
    };
    Q_ENUM(TQRPaperSize)
    enum TPrinterOrientation { poPortrait, poLandscape };
    Q_ENUM(TPrinterOrientation)

    explicit TQRPage(TQuickRep *report);
    ~TQRPage() override;

    TPrinterOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TPrinterOrientation orientation);
    TQRPaperSize PaperSize() const { return m_paperSize; }
    void SetPaperSize(TQRPaperSize paperSize);
    QString PaperFormName() const { return m_paperFormName; }
    void SetPaperFormName(const QString &name);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);
    QList<double> Values() const;
    void SetValues(const QList<double> &values);

    double Width() const;
    void SetWidth(double value);
    double Length() const;
    void SetLength(double value);
    double LeftMargin() const;
    void SetLeftMargin(double value);
    double TopMargin() const;
    void SetTopMargin(double value);
    double RightMargin() const;
    void SetRightMargin(double value);
    double BottomMargin() const;
    void SetBottomMargin(double value);
    double ColumnSpace() const;
    void SetColumnSpace(double value);

    /// In millimetres, for the engine.
    QSizeF PaperSizeMM() const;   ///< the paper's own width and length
    QSizeF PrintedSizeMM() const; ///< turned by the orientation
    double LeftMarginMM() const { return m_leftMargin; }
    double TopMarginMM() const { return m_topMargin; }
    double RightMarginMM() const { return m_rightMargin; }
    double BottomMarginMM() const { return m_bottomMargin; }
    void SetMarginsMM(double left, double top, double right, double bottom);

    /// The width and length of a paper size in millimetres (portrait); an
    /// empty size for Custom.
    static QSizeF PaperDimensionsMM(TQRPaperSize paperSize);

    void Assign(const TPersistent *source) override;

private:
    double ToUnits(double mm, bool horizontal) const;
    double ToMM(double units, bool horizontal) const;

    TQuickRep *m_report;
    TPrinterOrientation m_orientation = poPortrait;
    TQRPaperSize m_paperSize = A4;
    QString m_paperFormName;
    int m_columns = 1;
    double m_customWidth = 210;
    double m_customLength = 297;
    double m_leftMargin = 10;
    double m_topMargin = 10;
    double m_rightMargin = 10;
    double m_bottomMargin = 10;
    double m_columnSpace = 0;
};
