#include "outside/host_app/CalendarDialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TCalendarDialog::TCalendarDialog(const QString &dateText, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(u"日曆"_s);
    auto *layout = new QVBoxLayout(this);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setGridVisible(true);
    const QDate start = ParseDateText(dateText);
    m_calendar->setSelectedDate(start.isValid() ? start : QDate::currentDate());
    layout->addWidget(m_calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"確定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

QDate TCalendarDialog::SelectedDate() const
{
    return m_calendar->selectedDate();
}

QString TCalendarDialog::DateText() const
{
    return SelectedDate().toString(u"yyyyMMdd"_s);
}

QDate TCalendarDialog::ParseDateText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() != 8)
        return {};
    return QDate::fromString(t, u"yyyyMMdd"_s);
}
