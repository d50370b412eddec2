#pragma once

#include "moxplatform_export.h"

#include "platform/core/Colors.h"
#include "platform/reports/QRDocument.h"
#include "platform/reports/QRExpression.h"
#include "platform/reports/QRStyles.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDataSet;
class TField;
class TFont;
class TQRCustomBand;
class TQRGroup;
class TQRPrintable;
class TQRPrinter;
class TQRPageBuffers;
class TQRStringsBand;
class TQRSubDetail;
class TQuickRep;

/// One preparation pass of a report: walks the data set and the bands in the
/// engine's order and fills the printer object's document with pages. Made
/// by TQuickRep::Prepare; printable controls reach it while they print.
class MOXPLATFORM_EXPORT TQRPreparation final : public TQRExprEnvironment
{
public:
    TQRPreparation(TQuickRep *report, TQRPrinter *printer);
    ~TQRPreparation() override;
    TQRPreparation(const TQRPreparation &) = delete;
    TQRPreparation &operator=(const TQRPreparation &) = delete;

    /// Runs the pass. Throws EQRError before any page for a layout that
    /// cannot print. Returns false when the printer object was cancelled.
    bool Run();

    // ---- For the printable controls

    TQuickRep *Report() const { return m_report; }
    TQRDocument &Document() { return *m_document; }
    /// Adds an item to the page; `lateBound` when its text holds late-bound
    /// placeholders (TQRDocument::LatePlaceholder).
    void AddItem(TQRPageItem &&item, bool lateBound = false);
    int PageNumber() const { return m_pageNumber; }
    int ColumnNumber() const { return 1; }
    /// Detail records printed so far, and the records of the report's data set.
    int DetailNumber() const { return m_detailNumber; }
    int RecordCount() const { return m_recordCount; }
    bool LastPage() const { return m_lastPage; }
    /// When the pass started: the time system data prints.
    QDateTime StartTime() const { return m_startTime; }
    void RequestNewPage() { m_newPageRequested = true; }

    quint16 FontIndex(const TFont &font);
    /// A pen of `width` pixels; NoPen for a clear or empty pen.
    quint16 PenIndex(TColor color, int width, TQRFrame::TPenStyle style);
    QRgb Rgb(TColor color)
    {
        // Every item asks for its colours: a small table answers.
        const TColorEntry &entry = m_colorCache[ColorSlot(color)];
        return entry.Valid && entry.Color == color ? entry.Rgb : CacheRgb(color);
    }
    /// Width of a one-line text in the font, in pixels.
    double TextWidth(quint16 font, const QString &text);
    /// Height of a text in the font, in pixels, broken at `width` with wordWrap.
    double TextHeight(quint16 font, const QString &text, double width, bool wordWrap);
    /// Aggregates of the expression accumulate when `master` (none: the
    /// detail band) prints.
    void RegisterAggregate(TQRExpression *expression, TQRCustomBand *master);
    /// The data set controls use when they name none.
    TDataSet *DataSet() const { return m_dataSet; }

    int ResolveName(const QString &name) override;
    TQRExprValue NameValue(int slot) const override;

private:
    enum class TPlace { Header, Footer, Body };
    struct TGroup
    {
        TQRGroup *Band = nullptr;
        TQRExpression Expression;
        TQRExprValue Value;
    };
    struct TSlot
    {
        TField *Field = nullptr;
        int Variable = -1;
    };

    // The phases of Run.
    void OpenReportDataSet();
    void OpenSubDetailDataSets();
    void BeginDocument();
    void PrintRecords();
    void EndDocument();
    // Moves to the next record (or asks OnNeedData): false when none is left.
    bool NextRecord();
    // The outermost group whose value changed with the current record (its
    // value and those of the groups inside it taken up), or -1.
    qsizetype ChangedGroup();
    // Reads the names the groups depend on and keeps their values: whether
    // any differs from the record before. Always true when the groups
    // depend on more than names.
    bool GroupNamesChanged();
    // Whether a name reads `value` (TQRExprValue::SameAs) on this record.
    bool NameStillReads(int slot, const TQRExprValue &value) const;
    // Footers of the changed group and those inside it, then their headers.
    void PrintGroupChange(qsizetype changed);

    // The current value of an expression name.
    TQRExprValue ReadName(int slot) const;
    void CollectBands();
    void CheckReference(const TQRCustomBand *band, const TQRCustomBand *from, const char *property) const;
    void BeginPrint();
    void EndPrint();
    void ForEachPrintable(const std::function<void(TQRPrintable *)> &f) const;

    void StartPage();
    void EndPage(bool last);
    bool PrintBand(TQRCustomBand *band, TPlace place);
    // The printable controls on a band (none for a band not collected).
    const QList<TQRPrintable *> &ControlsOf(const TQRCustomBand *band) const;
    void PlaceBand(TQRCustomBand *band, const QList<TQRPrintable *> &controls, double top, int height);
    void PrintSubDetails(TQRCustomBand *master);
    void PrintSubDetail(TQRSubDetail *band);
    void PrintStrings(TQRStringsBand *band);
    void PrintGroupHeaders(qsizetype from);
    void PrintGroupFooters(qsizetype downTo);
    void ReportProgress(int done);
    double BodyBottom() const;
    double PrintableWidthPixels() const;

    TQuickRep *m_report;
    TQRPrinter *m_printer;
    TQRDocument *m_document = nullptr;
    TQRPreparedPage *m_page = nullptr;
    TDataSet *m_dataSet = nullptr;
    QDateTime m_startTime;

    // Bands by role.
    TQRCustomBand *m_title = nullptr;
    TQRCustomBand *m_pageHeader = nullptr;
    TQRCustomBand *m_columnHeader = nullptr;
    TQRCustomBand *m_detail = nullptr;
    TQRCustomBand *m_pageFooter = nullptr;
    TQRCustomBand *m_summary = nullptr;
    std::vector<std::unique_ptr<TGroup>> m_groups;
    QHash<const TQRCustomBand *, QList<TQRCustomBand *>> m_children;
    QHash<const TQRCustomBand *, QList<TQRSubDetail *>> m_subDetails;
    QHash<const TQRCustomBand *, QList<TQRPrintable *>> m_controls;
    QHash<const TQRCustomBand *, QList<TQRExpression *>> m_aggregates;
    QList<TQRPrintable *> m_begun;

    // Page state, in points.
    double m_pageWidth = 0;
    double m_pageHeight = 0;
    double m_left = 0;
    double m_top = 0;
    double m_bottom = 0;
    double m_y = 0;
    bool m_pageHasBody = false;
    bool m_newPageRequested = false;
    bool m_lastPage = false;
    int m_pageNumber = 0;
    qsizetype m_mostItems = 0; // on one page so far
    std::unique_ptr<TQRPageBuffers> m_pageBuffers;
    int m_detailNumber = 0;
    int m_recordCount = 0;
    bool m_cancelled = false;
    QElapsedTimer m_progressTimer;

    // Expression names.
    std::vector<TSlot> m_slots;
    QHash<QString, int> m_slotByName;
    QString m_item; // the strings band line being printed
    // While set, names keep the value they read first (ChangedGroup).
    mutable bool m_namesHeld = false;
    mutable std::vector<std::optional<TQRExprValue>> m_heldNames;
    // When the groups' values depend on names only: those names and their
    // values on the record before (GroupNamesChanged).
    bool m_groupsReadNamesOnly = false;
    std::vector<int> m_groupSlots;
    std::vector<TQRExprValue> m_groupSlotValues;

    // Caches.
    struct TColorEntry
    {
        TColor Color = clNone;
        QRgb Rgb = 0;
        bool Valid = false;
    };
    static size_t ColorSlot(TColor color)
    {
        const auto v = quint32(color);
        return (v ^ (v >> 8) ^ (v >> 16) ^ (v >> 24)) % 16;
    }
    QRgb CacheRgb(TColor color);
    std::array<TColorEntry, 16> m_colorCache;
    // Measuring in one font of the document.
    struct TFontMeasure
    {
        std::unique_ptr<QFontMetricsF> Metrics;
        QHash<QString, float> Widths;
        // Whether digits set side by side, and which characters set so
        // before a digit: texts ending in digits then add up (JoinedWidth).
        enum class TDigits : quint8 { Unknown, SideBySide, Shaped } Digits = TDigits::Unknown;
        int DigitTexts = 0;
        std::array<double, 10> DigitWidths{};
        QHash<char16_t, bool> JoinsDigits;
    };
    TFontMeasure &Measure(quint16 font);
    static void CheckDigits(TFontMeasure &measure);
    static bool JoinsDigits(TFontMeasure &measure, QChar c);
    std::optional<double> JoinedWidth(quint16 font, TFontMeasure &measure, const QString &text);
    std::vector<TFontMeasure> m_measures;
};
