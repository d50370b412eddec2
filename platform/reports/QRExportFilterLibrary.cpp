/*
 * Keeps a reference-counted list of export filter kinds, keyed by their meta-object. A filter
 * component adds its entry on construction and takes it back on destruction, both through the
 * shared Instance. Callers look up an index, create a filter from it or build the save-dialog
 * string from the same list.
 */
#include "platform/reports/QRExportFilterLibrary.h"

#include "platform/reports/QRExportSavedReport.h"

using namespace Qt::StringLiterals;

// ---- TQRExportFilterEntry

QString TQRExportFilterEntry::DialogFilter() const
{
    return FilterName + u" (*."_s + Extension + u")|*."_s + Extension;
}

// ---- TQRExportFilterLibrary

TQRExportFilterLibrary &TQRExportFilterLibrary::Instance()
{
    static TQRExportFilterLibrary library;
    return library;
}

TQRExportFilterLibrary::TQRExportFilterLibrary() = default;
TQRExportFilterLibrary::~TQRExportFilterLibrary() = default;

void TQRExportFilterLibrary::AddFilter(const TQRExportFilterEntry &entry)
{
    // A repeated class only raises the count; the entry stored first stays, even if the new one
    // differs.
    for (TRegistration &registration : m_entries) {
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
            // Removing an entry shifts the later ones down, so an index obtained earlier may then
            // name another filter. A class that is not listed is ignored.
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
    // An entry without a Create function also gives nullptr.
    if (index < 0 || index >= Count() || !m_entries.at(index).Entry.Create)
        return nullptr;
    return m_entries.at(index).Entry.Create(fileName);
}

QString TQRExportFilterLibrary::SaveDialogFilterString() const
{
    // The saved-report entry is not in m_entries, so library index 0 is the second pair in this
    // string.
    QString filter = TQRExportFilterEntry::Of<TQRSavedReportFilter>().DialogFilter();
    for (const TRegistration &registration : m_entries)
        filter += u'|' + registration.Entry.DialogFilter();
    return filter;
}

// ---- TQRExportFilterComponent

TQRExportFilterComponent::TQRExportFilterComponent(TComponent *owner, TQRExportFilterEntry entry)
    : TComponentObject(owner), m_entry(std::move(entry))
{
    // The parameter has been moved from by now, so the member is registered.
    TQRExportFilterLibrary::Instance().AddFilter(m_entry);
}

TQRExportFilterComponent::~TQRExportFilterComponent()
{
    TQRExportFilterLibrary::Instance().RemoveFilter(m_entry.FilterClass);
}
