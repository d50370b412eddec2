/*
 * Sets up the kinds of report band on a common base: constructors give the starting size and, for
 * child, group and sub-detail bands, the type. Setters store the links between bands and data,
 * which are guarded pointers that turn null when their target is destroyed. No printing happens
 * here.
 */
#include "platform/reports/QRBands.h"

#include "platform/data/DataSet.h"
#include "platform/reports/QRStrings.h"

#include <QMetaEnum>

using namespace Qt::StringLiterals;

TQRCustomBand::TQRCustomBand(TComponent *owner, QWidget *parent) : TQRPrintable(owner, parent)
{
    resize(200, 40);
}

TQRCustomBand::~TQRCustomBand() = default;

void TQRCustomBand::SetBandType(TQRBandType type)
{
    if (m_bandType == type)
        return;
    m_bandType = type;
    // DesignText() contains the type, so the band is repainted.
    update();
}

QString TQRCustomBand::DesignText() const
{
    // The enum's registered names give labels such as "Band1 (rbTitle)".
    const QMetaEnum types = QMetaEnum::fromType<TQRBandType>();
    return Name() + u" ("_s + QString::fromLatin1(types.valueToKey(m_bandType)) + u')';
}

TQRBand::TQRBand(TComponent *owner, QWidget *parent) : TQRCustomBand(owner, parent) {}

TQRBand::~TQRBand() = default;

TQRChildBand::TQRChildBand(TComponent *owner, QWidget *parent) : TQRCustomBand(owner, parent)
{
    SetBandType(rbChild);
}

TQRChildBand::~TQRChildBand() = default;

void TQRChildBand::SetParentBand(TQRCustomBand *band)
{
    // A band cannot follow itself.
    m_parentBand = band == this ? nullptr : band;
}

TQRGroup::TQRGroup(TComponent *owner, QWidget *parent) : TQRCustomBand(owner, parent)
{
    SetBandType(rbGroupHeader);
}

TQRGroup::~TQRGroup() = default;

void TQRGroup::SetFooterBand(TQRCustomBand *band)
{
    // A group cannot be its own footer; passing it clears the link.
    m_footerBand = band == this ? nullptr : band;
}

QString TQRGroup::DesignText() const
{
    return TQRCustomBand::DesignText() + u' ' + m_expression;
}

TQRSubDetail::TQRSubDetail(TComponent *owner, QWidget *parent) : TQRCustomBand(owner, parent)
{
    SetBandType(rbSubDetail);
}

TQRSubDetail::~TQRSubDetail() = default;

TDataSet *TQRSubDetail::DataSet() const
{
    // Null when no data set was given or it has been destroyed.
    return qobject_cast<TDataSet *>(m_dataSet.data());
}

void TQRSubDetail::SetDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
}

TQRStringsBand::TQRStringsBand(TComponent *owner, QWidget *parent)
    : TQRSubDetail(owner, parent), m_items(new TQRStrings(this))
{}

TQRStringsBand::~TQRStringsBand() = default;

void TQRStringsBand::SetItems(TQRStrings *items)
{
    // The band keeps its own list object and assigns into it; null leaves the items as they are.
    if (items)
        m_items->Assign(items);
}
