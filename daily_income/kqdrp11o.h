#pragma once

#include "report/RPBaseOptF.h"

class TurButtonEdit;
class TurCheckBox;
class TurDateEdit;

/// The options window of the daily income report (收入日報表), named
/// "optkqdrp11": a warehouse range (shown under product type "DA2"), a sales
/// date range, and whether per-document and daily running totals print, on
/// the first tab; everything else is the options base's. Its layout is
/// Tfmtkqdrp11.
///
/// The report parameters (GetReportParams): [0] the two sales dates as
/// "yyyymmdd" (empty for no valid date), [1] the two warehouse codes as
/// typed, [2] chk01 checked, [3] chk02 checked.
class Toptkqdrp11 : public TRPBaseOpt
{
    Q_OBJECT

public:
    explicit Toptkqdrp11(TComponent *owner, QWidget *parent = nullptr);
    ~Toptkqdrp11() override;

    /// The inherited step (its result ignored), then the parameter array. Always true.
    bool GetReportParams(QVariant &Params) override;
    /// The report's result set in the data view, for users with the output
    /// right; false without it or without data.
    bool ShowDataView() override;

protected:
    /// The inherited step; then the date edits take the company's calendar
    /// and separator, and the warehouse edits show under "DA2" only.
    bool InitWindow() override;
    /// The inherited step; then the calendar "UWCALENDAR" for a date edit and
    /// the warehouse picker (MOXDDA) for a warehouse edit.
    void KeyF2(quint16 &Key, QWidget *ActiveControl) override;
    /// The inherited step; then the layout class Tfmtkqdrp11.
    void SetupReport() override;
    /// The inherited step (a batch run's condition file); then the keys of
    /// the calling program: "DateFrom" and "DateTo" (western "yyyymmdd") into
    /// the date edits, "StoreFrom" and "StoreTo" into the warehouse edits,
    /// "DocTotals" and "DayTotals" ("T" or "F") into chk01 and chk02.
    void ApplyParentParams(const QStringList &KeyNames, const QStringList &ParamValues,
                           const QStringList &KeyValues) override;
    /// Ctrl+Alt+G (or Ctrl+Alt with numeric pad 7), the shortcut of the
    /// tool bar's hidden chart button, opens the data view (action 26) for
    /// users with the output right; every other key as the options base has it.
    void FormKeyDown(QObject *Sender, quint16 &Key, TShiftState Shift) override;
    /// The two date edits as they show their dates; a bound without a valid date is empty.
    void GetDateRange(QString &From, QString &To) const override;

    TurButtonEdit *edStoreId01 = nullptr;
    TurButtonEdit *edStoreId02 = nullptr;
    TurDateEdit *edDate01 = nullptr;
    TurDateEdit *edDate02 = nullptr;
    TurCheckBox *chk01 = nullptr;
    TurCheckBox *chk02 = nullptr;
};
