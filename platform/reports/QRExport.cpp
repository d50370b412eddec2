/*
 * Takes a report from the choice of format to a finished file. Filter components register their
 * entry with one process-wide library while they live, and the library builds the save-dialog
 * string and creates filters by index. ExportReport makes sure the report has finished pages, then
 * passes its document to the filter's Export, which lets the format's WriteDocument fill a
 * temporary file and commits it only on success. Caught failures come back as false with an
 * optional message.
 */
#include "platform/reports/QRExport.h"

#include "platform/core/Exception.h"
#include "platform/os/Files.h"
#include "platform/reports/QRDocument.h"
#include "platform/reports/QRExportSavedReport.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"

#include <QSaveFile>

#include <cmath>
#include <new>

using namespace Qt::StringLiterals;

// ---- TQRExportFilter

TQRExportFilter::TQRExportFilter(const QString &fileName, QObject *parent) : QObject(parent), m_fileName(fileName) {}

TQRExportFilter::~TQRExportFilter() = default;

bool TQRExportFilter::Export(const TQRDocument &document, QString *errorText)
{
    auto fail = [errorText](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    if (m_fileName.isEmpty())
        return fail(u"No file name given"_s);
    // QSaveFile collects the output in a temporary file and replaces the target only at commit.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    try {
        WriteDocument(file, document);
    } catch (const Exception &e) {
        // After cancelWriting the temporary file is discarded, so an existing target is left as it
        // was.
        file.cancelWriting();
        return fail(e.Message());
    } catch (const std::bad_alloc &) {
        // Caught ahead of std::exception, its base class, which would otherwise take it and report
        // the generic what() text.
        file.cancelWriting();
        return fail(u"Not enough memory to export the report"_s);
    } catch (const std::exception &e) {
        file.cancelWriting();
        return fail(QString::fromUtf8(e.what()));
    }
    // A failed write or flush keeps the old file.
    QString error;
    if (!Files::commit(file, &error))
        return fail(error);
    return true;
}

// ---- TQRExportFilterEntry

QString TQRExportFilterEntry::DialogFilter() const
{
    return FilterName + u" (*."_s + Extension + u")|*."_s + Extension;
}

// ---- TQRExportFilterLibrary

TQRExportFilterLibrary &TQRExportFilterLibrary::Instance()
{
    // Built on first use, so a component can register however early it is constructed.
    static TQRExportFilterLibrary library;
    return library;
}

TQRExportFilterLibrary::TQRExportFilterLibrary() = default;
TQRExportFilterLibrary::~TQRExportFilterLibrary() = default;

void TQRExportFilterLibrary::AddFilter(const TQRExportFilterEntry &entry)
{
    for (TRegistration &registration : m_entries) {
        // The class pointer identifies a kind, not its name; a repeated registration keeps the
        // first entry's name, extension and creator.
        if (registration.Entry.FilterClass == entry.FilterClass) {
            ++registration.Count;
            return;
        }
    }
    m_entries.append({entry, 1});
}

void TQRExportFilterLibrary::RemoveFilter(const QMetaObject *filterClass)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).Entry.FilterClass == filterClass) {
            // Two components of one kind bring the count to 2, and the entry goes when the second
            // is destroyed. Removal shifts later entries down, so indices obtained earlier no
            // longer match.
            if (--m_entries[i].Count == 0)
                m_entries.removeAt(i);
            return;
        }
    }
}

int TQRExportFilterLibrary::IndexOf(QStringView filterName) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).Entry.FilterName == filterName)
            return int(i);
    }
    return -1;
}

std::unique_ptr<TQRExportFilter> TQRExportFilterLibrary::CreateFilter(int index, const QString &fileName) const
{
    // An entry with an empty Create also yields nullptr, since calling an empty std::function
    // would throw.
    if (index < 0 || index >= Count() || !m_entries.at(index).Entry.Create)
        return nullptr;
    return m_entries.at(index).Entry.Create(fileName);
}

QString TQRExportFilterLibrary::SaveDialogFilterString() const
{
    // The saved-report entry is not in m_entries, so dialog positions run one ahead of library
    // indices: the second dialog filter is entry 0.
    QString filter = TQRExportFilterEntry::Of<TQRSavedReportFilter>().DialogFilter();
    for (const TRegistration &registration : m_entries)
        filter += u'|' + registration.Entry.DialogFilter();
    return filter;
}

// ---- TQRExportFilterComponent

TQRExportFilterComponent::TQRExportFilterComponent(TComponent *owner, TQRExportFilterEntry entry)
    : TComponentObject(owner), m_entry(std::move(entry))
{
    // Uses the member because the parameter has already been moved from.
    TQRExportFilterLibrary::Instance().AddFilter(m_entry);
}

TQRExportFilterComponent::~TQRExportFilterComponent()
{
    TQRExportFilterLibrary::Instance().RemoveFilter(m_entry.FilterClass);
}

// ---- helpers

namespace QRExport {

bool ExportReport(TQuickRep &report, TQRExportFilter &filter, QString *errorText)
{
    auto fail = [errorText](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    const TQRPrinter *printer = report.QRPrinter();
    // Pages of an unfinished or cancelled run are not reused; they lead to a fresh preparation.
    const bool prepared = printer && printer->Status() == TQRPrinter::mpFinished && !printer->Cancelled();
    if (!prepared) {
        try {
            if (!report.Prepare())
                return fail(u"The report was cancelled"_s);
        } catch (const Exception &e) {
            return fail(e.Message());
        } catch (const std::exception &e) {
            return fail(QString::fromUtf8(e.what()));
        }
        // Fetched again because the pointer read before Prepare may have been null.
        printer = report.QRPrinter();
        if (!printer)
            return fail(u"The report has no pages"_s);
    }
    return filter.Export(printer->Document(), errorText);
}

bool VisibleFill(QRgb color)
{
    // The alpha is forced to opaque before comparing, so half-transparent white (0x80ffffff) also
    // counts as white.
    return qAlpha(color) != 0 && (color | 0xff000000) != 0xffffffff;
}

QString PointText(double points)
{
    // Infinity and NaN have no usable number text.
    if (!std::isfinite(points))
        return u"0"_s;
    // Two fixed decimals guarantee a point, which stops the zero trimming: 10 becomes "10.00",
    // then "10.", then "10", and 12.5 becomes "12.5".
    QString text = QString::number(std::round(points * 100) / 100, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A small negative such as -0.001 rounds to negative zero, whose sign must not show.
    if (text == u"-0")
        text = u"0"_s;
    return text;
}

} // namespace QRExport
