#pragma once

#include "platform/core/Component.h"

#include <QString>

class TDataSet;
class TurDecoder;

/// The data module of the windows that edit one master table; a window hands
/// it out through TfrmRadical::GetDataModule. Owned by its window.
///
/// This holds what the base window relies on: the settings read from the
/// window's context and the master dataset whose fields the program-use log
/// of security programs records.
class TdmRadical : public TComponentObject
{
    Q_OBJECT

public:
    /// owner is the window; its connector becomes FDecoder.
    explicit TdmRadical(TComponent *owner);
    ~TdmRadical() override;

    /// Reads FIsROC (CommonInfo "CAA002" is "T"), FDateSeparator (CommonInfo
    /// "CAA003"), FUserID (UsrInfo "ID") and FConnectString (ConnectInfo
    /// "ConnectString") from the window's context.
    virtual void ReadContext();

    /// The master records (cdsMaster), or nullptr when the module has none.
    TDataSet *MasterDataSet() const { return cdsMaster; }

    bool IsROC() const { return FIsROC; }
    QString DateSeparator() const { return FDateSeparator; }
    QString UserID() const { return FUserID; }
    QString ConnectString() const { return FConnectString; }

protected:
    TDataSet *cdsMaster = nullptr;  ///< set by the derived module; not owned here
    TurDecoder *FDecoder = nullptr; ///< the owning window's connector, not owned
    QString FUserID;
    QString FConnectString;
    bool FIsROC = false;
    QString FDateSeparator;
};
