#pragma once

#include "moxframework_export.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

/// The find bar of the preview: the text to find, next and previous, what
/// was found, and a button that hides the bar. Enter finds the next hit,
/// Shift+Enter the previous one.
class MOXFRAMEWORK_EXPORT TRPFindBar : public QWidget
{
    Q_OBJECT

public:
    explicit TRPFindBar(QWidget *parent = nullptr);

    QString Text() const;
    /// Shows the bar with the text selected and the focus in it.
    void Open();
    /// What the last search found, shown beside the buttons.
    void SetResult(const QString &result, bool found);
    QString Result() const;
    QLineEdit *Edit() const { return m_edit; }

Q_SIGNALS:
    void FindRequested(const QString &text, bool backward);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    QToolButton *m_next;
    QToolButton *m_previous;
    QLabel *m_result;
};
