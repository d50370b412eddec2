#pragma once

#include "base/RadicalD.h"

/// The data module of the warehouse master (倉庫資料維護): the warehouses of
/// MOXDDA, keyed by DDA001. New warehouses are numbered "W" + the year + five
/// digits ("W202700001"); the short name (DDA002) and the name (DDA003) are
/// required.
class TdmKQDSI01 : public TdmRadical
{
    Q_OBJECT

public:
    explicit TdmKQDSI01(TComponent *owner);
    ~TdmKQDSI01() override;

    /// The table description the module is served with.
    static QString TableDescription();
};
