#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QComboBox;
class QSpinBox;
class QToolButton;

/// The host's calendar form "UWCALENDAR": a month calendar with OK and Cancel.
/// For a company that counts years from the Republic of China (year − 1911)
/// the calendar's year reads "民國 113 年" and is typed that way; the date it
/// answers is western either way. Its size and position are kept per user.
class TCalendarDialog : public QDialog
{
    Q_OBJECT

public:
    /// Starts on the date of a "yyyymmdd" text, or on today when the text is no date.
    explicit TCalendarDialog(const QString &dateText, bool rocYears = false, QWidget *parent = nullptr);

    QDate SelectedDate() const;
    /// The chosen date as "yyyymmdd".
    QString DateText() const;
    /// The year the month shown belongs to, as the dialog shows it.
    QString YearText() const;

    /// The date of a "yyyymmdd" text; invalid when it is none.
    static QDate ParseDateText(const QString &text);

    /// The years of the Republic of China start after 1911.
    static constexpr int RocYearOffset = 1911;

private:
    void ShowPage(int year, int month);

    QCalendarWidget *m_calendar = nullptr;
    QSpinBox *m_year = nullptr;
    QComboBox *m_month = nullptr;
    bool m_rocYears = false;
};
