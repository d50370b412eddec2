/*
 * Borrows the owning window's connector at construction and copies settings from its context into
 * fields when ReadContext is called.
 */
#include "base/RadicalD.h"

#include "base/Radical.h"
#include "host/urDecoder.h"

using namespace Qt::StringLiterals;

TdmRadical::TdmRadical(TComponent *owner) : TComponentObject(owner)
{
    // With another owner type or null, FDecoder stays null and ReadContext leaves the fields
    // unchanged.
    if (const auto *window = dynamic_cast<const TfrmRadical *>(owner))
        FDecoder = window->Decoder();
}

TdmRadical::~TdmRadical() = default;

void TdmRadical::ReadContext()
{
    if (!FDecoder)
        return;
    // The comparison is case-sensitive, so "t" gives false.
    FIsROC = FDecoder->GetValue(TurDecoder::CommonInfo, u"CAA002"_s) == u"T"_s;
    FDateSeparator = FDecoder->GetValue(TurDecoder::CommonInfo, u"CAA003"_s);
    FUserID = FDecoder->GetValue(TurDecoder::UsrInfo, u"ID"_s);
    FConnectString = FDecoder->GetValue(TurDecoder::ConnectInfo, u"ConnectString"_s);
}
