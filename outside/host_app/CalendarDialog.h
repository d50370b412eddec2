#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

/// The host's calendar form "UWCALENDAR": a month calendar with OK and Cancel.
class TCalendarDialog : public QDialog
{
    Q_OBJECT

public:
    /// Starts on the date of a "yyyymmdd" text, or on today when the text is no date.
    explicit TCalendarDialog(const QString &dateText, QWidget *parent = nullptr);

    QDate SelectedDate() const;
    /// The chosen date as "yyyymmdd".
    QString DateText() const;

    /// The date of a "yyyymmdd" text; invalid when it is none.
    static QDate ParseDateText(const QString &text);

private:
    QCalendarWidget *m_calendar = nullptr;
};
