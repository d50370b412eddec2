#pragma once

#include "platform/core/Component.h"
#include "platform/core/Method.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

/// The host's main window. Its three published event properties are what a
/// program's connector binds by name: "OnLoadData" (data requests),
/// "OnLoadForm" (host forms) and "onAppExcep" (unhandled exceptions of a
/// program). It lists the installation's programs and the host's messages.
/// The windows the programs open from it stay above the window they belong
/// to (their transient parent is their nearest shown owner window), and its
/// size and position are kept per user.
class TMainForm : public QWidget, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TMethod OnLoadData READ OnLoadData WRITE SetOnLoadData)
    Q_PROPERTY(TMethod OnLoadForm READ OnLoadForm WRITE SetOnLoadForm)
    Q_PROPERTY(TMethod onAppExcep READ onAppExcep WRITE SetonAppExcep)

public:
    explicit TMainForm(TComponent *owner = nullptr, QWidget *parent = nullptr);

    TMethod OnLoadData() const { return FOnLoadData; }
    void SetOnLoadData(const TMethod &handler) { FOnLoadData = handler; }
    TMethod OnLoadForm() const { return FOnLoadForm; }
    void SetOnLoadForm(const TMethod &handler) { FOnLoadForm = handler; }
    TMethod onAppExcep() const { return FOnAppExcep; }
    void SetonAppExcep(const TMethod &handler) { FOnAppExcep = handler; }

    /// Shows the company and user the host works for.
    void SetSessionText(const QString &company, const QString &user);
    /// Fills the program list: name, caption and version of each program.
    void SetPrograms(const QList<QStringList> &programs);
    /// Appends a line to the message pane.
    void AddLogLine(const QString &line);

Q_SIGNALS:
    /// The user asked to open the program.
    void OpenRequested(const QString &program);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OpenCurrent();

    TMethod FOnLoadData;
    TMethod FOnLoadForm;
    TMethod FOnAppExcep;
    QLabel *m_session = nullptr;
    QTreeWidget *m_programs = nullptr;
    QPushButton *m_open = nullptr;
    QPlainTextEdit *m_log = nullptr;
};
