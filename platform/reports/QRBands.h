#pragma once

#include "moxplatform_export.h"

#include "platform/core/Method.h"
#include "platform/data/DataSet.h"
#include "platform/reports/QRPrintable.h"
#include "platform/reports/QRStrings.h"

#include <QPointer>
#include <QString>

/// Base of the report's bands: a horizontal strip of the page that the
/// engine prints where its type says, with the printable controls placed on
/// it. Its width is the page's width inside the margins; its height is its
/// Height when it prints (BeforePrint may change it), more when a control
/// stretches.
class MOXPLATFORM_EXPORT TQRCustomBand : public TQRPrintable
{
    Q_OBJECT
    Q_PROPERTY(TQRBandType BandType READ BandType WRITE SetBandType)
    Q_PROPERTY(bool ForceNewPage READ ForceNewPage WRITE SetForceNewPage)
    Q_PROPERTY(bool AlignToBottom READ AlignToBottom WRITE SetAlignToBottom)
    Q_PROPERTY(TMethod BeforePrint READ BeforePrint WRITE SetBeforePrint)
    Q_PROPERTY(TMethod AfterPrint READ AfterPrint WRITE SetAfterPrint)

public:
    enum TQRBandType {
        rbTitle,
        rbPageHeader,
        rbDetail,
        rbPageFooter,
        rbSummary,
        rbGroupHeader,
        rbGroupFooter,
        rbSubDetail,
        rbColumnHeader,
        rbChild
    };
    Q_ENUM(TQRBandType)

    /// BeforePrint: the band is about to print; clearing PrintBand skips it
    /// (and its child bands) this time.
    using TQRBandBeforePrintEvent = void(TQRCustomBand *Sender, bool &PrintBand);
    /// AfterPrint: the band was handled; BandPrinted tells whether it printed.
    using TQRBandAfterPrintEvent = void(TQRCustomBand *Sender, bool BandPrinted);

    explicit TQRCustomBand(TComponent *owner, QWidget *parent = nullptr);
    ~TQRCustomBand() override;

    TQRBandType BandType() const { return m_bandType; }
    void SetBandType(TQRBandType type);
    /// The band always starts a new page (unless the page holds nothing but
    /// its headers yet).
    bool ForceNewPage() const { return m_forceNewPage; }
    void SetForceNewPage(bool value) { m_forceNewPage = value; }
    /// The band prints at the bottom of the page, above the page footer.
    bool AlignToBottom() const { return m_alignToBottom; }
    void SetAlignToBottom(bool value) { m_alignToBottom = value; }
    const TMethod &BeforePrint() const { return m_beforePrint; }
    void SetBeforePrint(const TMethod &m) { m_beforePrint = m; }
    const TMethod &AfterPrint() const { return m_afterPrint; }
    void SetAfterPrint(const TMethod &m) { m_afterPrint = m; }

protected:
    QString DesignText() const override;

private:
    TQRBandType m_bandType = rbTitle;
    bool m_forceNewPage = false;
    bool m_alignToBottom = false;
    TMethod m_beforePrint;
    TMethod m_afterPrint;
};

/// A band of any type chosen by BandType.
class MOXPLATFORM_EXPORT TQRBand : public TQRCustomBand
{
    Q_OBJECT

public:
    explicit TQRBand(TComponent *owner, QWidget *parent = nullptr);
    ~TQRBand() override;
};

/// A band printed right after its parent band whenever that prints.
class TQRChildBand : public TQRCustomBand
{
    Q_OBJECT
    Q_PROPERTY(TQRCustomBand *ParentBand READ ParentBand WRITE SetParentBand)

public:
    explicit TQRChildBand(TComponent *owner, QWidget *parent = nullptr);
    ~TQRChildBand() override;

    TQRCustomBand *ParentBand() const { return m_parentBand; }
    void SetParentBand(TQRCustomBand *band);

private:
    QPointer<TQRCustomBand> m_parentBand;
};

/// A group header: printed before the first record and whenever the value
/// of Expression changes; its FooterBand prints after the group's last
/// record. Groups nest in the order they stand in the report, the first
/// outermost.
class MOXPLATFORM_EXPORT TQRGroup : public TQRCustomBand
{
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(TQRCustomBand *FooterBand READ FooterBand WRITE SetFooterBand)

public:
    explicit TQRGroup(TComponent *owner, QWidget *parent = nullptr);
    ~TQRGroup() override;

    QString Expression() const { return m_expression; }
    void SetExpression(const QString &expression) { m_expression = expression; }
    TQRCustomBand *FooterBand() const { return m_footerBand; }
    void SetFooterBand(TQRCustomBand *band);

protected:
    QString DesignText() const override;

private:
    QString m_expression;
    QPointer<TQRCustomBand> m_footerBand;
};

/// A detail band over a second data set: printed once per record of
/// DataSet after each record of its master (the report or a band), with an
/// optional header and footer band.
class TQRSubDetail : public TQRCustomBand
{
    Q_OBJECT
    Q_PROPERTY(TDataSet *DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(TQRCustomBand *Master READ Master WRITE SetMaster)
    Q_PROPERTY(TQRCustomBand *HeaderBand READ HeaderBand WRITE SetHeaderBand)
    Q_PROPERTY(TQRCustomBand *FooterBand READ FooterBand WRITE SetFooterBand)
    Q_PROPERTY(bool PrintIfEmpty READ PrintIfEmpty WRITE SetPrintIfEmpty)

public:
    explicit TQRSubDetail(TComponent *owner, QWidget *parent = nullptr);
    ~TQRSubDetail() override;

    TDataSet *DataSet() const;
    void SetDataSet(TDataSet *dataSet);
    /// The band after whose every print this one runs; none: the report's detail band.
    TQRCustomBand *Master() const { return m_master; }
    void SetMaster(TQRCustomBand *band) { m_master = band; }
    TQRCustomBand *HeaderBand() const { return m_headerBand; }
    void SetHeaderBand(TQRCustomBand *band) { m_headerBand = band; }
    TQRCustomBand *FooterBand() const { return m_footerBand; }
    void SetFooterBand(TQRCustomBand *band) { m_footerBand = band; }
    /// Header and footer print even when the data set has no records.
    bool PrintIfEmpty() const { return m_printIfEmpty; }
    void SetPrintIfEmpty(bool value) { m_printIfEmpty = value; }

private:
    QPointer<QObject> m_dataSet;
    QPointer<TQRCustomBand> m_master;
    QPointer<TQRCustomBand> m_headerBand;
    QPointer<TQRCustomBand> m_footerBand;
    bool m_printIfEmpty = false;
};

/// A sub-detail over a list of texts instead of a data set: printed once per
/// line of Items; the expression name ITEM gives the current line.
class TQRStringsBand : public TQRSubDetail
{
    Q_OBJECT
    Q_PROPERTY(TQRStrings *Items READ Items WRITE SetItems)

public:
    explicit TQRStringsBand(TComponent *owner, QWidget *parent = nullptr);
    ~TQRStringsBand() override;

    TQRStrings *Items() const { return m_items; }
    void SetItems(TQRStrings *items);
    /// The line being printed (empty outside a print).
    QString Item() const { return m_item; }
    void SetItem(const QString &item) { m_item = item; }

private:
    TQRStrings *m_items;
    QString m_item;
};
