/*
 * Lets the user pick a date from a month grid under a hand-made bar for year and month. The bar
 * and the calendar follow each other: a change in the bar sets the calendar's page, and a page
 * change comes back through ShowPage. The calendar holds western years throughout; the ROC offset
 * is applied only where a year enters or leaves the year box.
 */
#include "outside/host_app/CalendarDialog.h"

#include "platform/ui/WindowGeometry.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TCalendarDialog::TCalendarDialog(const QString &dateText, bool rocYears, QWidget *parent)
    : QDialog(parent), m_rocYears(rocYears)
{
    setObjectName(u"CalendarDialog"_s);
    setWindowTitle(u"日曆"_s);
    auto *layout = new QVBoxLayout(this);

    // Qt knows no ROC calendar: the dialog draws the month and year bar itself
    // and shows the calendar's own grid below it.
    auto *bar = new QHBoxLayout;
    auto *previous = new QToolButton(this);
    previous->setObjectName(u"btnPreviousMonth"_s);
    previous->setArrowType(Qt::LeftArrow);
    previous->setToolTip(u"上個月"_s);
    auto *next = new QToolButton(this);
    next->setObjectName(u"btnNextMonth"_s);
    next->setArrowType(Qt::RightArrow);
    next->setToolTip(u"下個月"_s);
    m_year = new QSpinBox(this);
    m_year->setObjectName(u"spnYear"_s);
    const int offset = rocYears ? RocYearOffset : 0;
    // Both ways of counting cover the same years: 1912 to 9999 in western years reads 1 to 8088
    // with the offset of 1911. The lower end agrees with the calendar's minimum date below.
    m_year->setRange(1912 - offset, 9999 - offset);
    m_year->setPrefix(rocYears ? u"民國 "_s : QString());
    m_year->setSuffix(u" 年"_s);
    m_month = new QComboBox(this);
    m_month->setObjectName(u"cboMonth"_s);
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(u"%1 月"_s.arg(month));
    bar->addWidget(previous);
    bar->addStretch(1);
    bar->addWidget(m_year);
    bar->addWidget(m_month);
    bar->addStretch(1);
    bar->addWidget(next);
    layout->addLayout(bar);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setGridVisible(true);
    m_calendar->setNavigationBarVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setMinimumDate(QDate(1912, 1, 1));
    layout->addWidget(m_calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"確定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-clicking a day or pressing Enter on it closes the dialog as OK does.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &TCalendarDialog::ShowPage);
    connect(previous, &QToolButton::clicked, m_calendar, &QCalendarWidget::showPreviousMonth);
    connect(next, &QToolButton::clicked, m_calendar, &QCalendarWidget::showNextMonth);
    // The calendar needs a western year, so 113 typed in ROC years becomes 2024. The combo box
    // counts from 0 and the calendar's months from 1.
    connect(m_year, &QSpinBox::valueChanged, this, [this](int year) {
        m_calendar->setCurrentPage(year + (m_rocYears ? RocYearOffset : 0), m_month->currentIndex() + 1);
    });
    // yearShown() is already western, so no offset is added here.
    connect(m_month, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_calendar->setCurrentPage(m_calendar->yearShown(), index + 1); });

    const QDate start = ParseDateText(dateText);
    m_calendar->setSelectedDate(start.isValid() ? start : QDate::currentDate());
    // The calendar reports a page only when it changes. A start date in the month already shown
    // sends no signal, and without this call the bar would keep its initial year and month.
    ShowPage(m_calendar->yearShown(), m_calendar->monthShown());
    m_calendar->setFocus();
    WindowGeometry::Remember(this, u"CalendarDialog"_s);
}

void TCalendarDialog::ShowPage(int year, int month)
{
    // The two boxes are set one after the other, so their signals must be silent. Going from
    // December 2024 to January 2025, the new year alone would otherwise send the calendar to
    // December 2025.
    const QSignalBlocker yearBlocker(m_year);
    const QSignalBlocker monthBlocker(m_month);
    m_year->setValue(year - (m_rocYears ? RocYearOffset : 0));
    m_month->setCurrentIndex(month - 1);
}

QDate TCalendarDialog::SelectedDate() const
{
    return m_calendar->selectedDate();
}

QString TCalendarDialog::DateText() const
{
    return SelectedDate().toString(u"yyyyMMdd"_s);
}

QString TCalendarDialog::YearText() const
{
    // Contains the prefix and suffix of the box, and follows the page shown, which may differ from
    // the year of the selected date.
    return m_year->text();
}

QDate TCalendarDialog::ParseDateText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() != 8)
        return {};
    // Eight characters are not enough to be a date: "20240230" gets this far and still yields an
    // invalid QDate.
    return QDate::fromString(t, u"yyyyMMdd"_s);
}
