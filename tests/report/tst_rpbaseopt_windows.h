#pragma once

#include "outside/host_app/HostPackets.h"
#include "report/RPBaseOptF.h"
#include "report/RPDetailFmtF.h"

#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "tests/support/TestSupport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <utility>

class Exception;
class QTimer;

// What the options window tests share: a host for options windows, their
// context documents, and a test window with a test layout. The windows live
// in a shared library, as the windows of a plug-in module do.

/// The host's main form for options windows under test: while it lives it is
/// the application's main form. SQL and code requests are answered through
/// functions, messages from a table, host forms from queued answers; every
/// request is recorded.
class TOptionsHost : public QWidget, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TMethod OnLoadData READ OnLoadData WRITE SetOnLoadData)
    Q_PROPERTY(TMethod OnLoadForm READ OnLoadForm WRITE SetOnLoadForm)
    Q_PROPERTY(TMethod onAppExcep READ onAppExcep WRITE SetonAppExcep)

public:
    using TSqlAnswer = std::function<QString(const QString &sql)>;
    using TCodeAnswer = std::function<QString(const TCodePacket &packet)>;

    struct TFormRequest
    {
        QString Form;
        QList<TFormParam> Params;
        QString Param(QStringView name) const { return HostPackets::ParamValue(Params, name); }
    };

    TOptionsHost();
    ~TOptionsHost() override;

    TMethod OnLoadData() const { return m_onLoadData; }
    void SetOnLoadData(const TMethod &m) { m_onLoadData = m; }
    TMethod OnLoadForm() const { return m_onLoadForm; }
    void SetOnLoadForm(const TMethod &m) { m_onLoadForm = m; }
    TMethod onAppExcep() const { return m_onAppExcep; }
    void SetonAppExcep(const TMethod &m) { m_onAppExcep = m; }

    void SetSqlAnswer(TSqlAnswer answer) { m_sqlAnswer = std::move(answer); }
    void SetCodeAnswer(TCodeAnswer answer) { m_codeAnswer = std::move(answer); }
    void SetMessage(const QString &id, const QString &text) { m_messages.insert(id, text); }
    /// Queues the answer of the next request of the form.
    void AnswerForm(const QString &form, const QString &answer) { m_formAnswers.append({form, answer}); }

    /// The SQL statements received, without the base window's own (program
    /// log and running-program table).
    QStringList ReportStatements() const;
    const QList<TCodePacket> &CodeRequests() const { return m_codes; }
    const QList<TFormRequest> &FormRequests() const { return m_forms; }
    const QStringList &Exceptions() const { return m_exceptions; }
    void ClearRecords();

    void LoadData(QObject *Sender, int Kind, const QString &Request, QString &Result);
    void LoadForm(const QString &FormName, QObject *Sender, QString &Result, const QString &Params, int Mode);
    void AppExcep(QObject *Sender, const Exception &E);

private:
    TMethod m_onLoadData;
    TMethod m_onLoadForm;
    TMethod m_onAppExcep;
    TSqlAnswer m_sqlAnswer;
    TCodeAnswer m_codeAnswer;
    QHash<QString, QString> m_messages;
    QList<std::pair<QString, QString>> m_formAnswers;
    QStringList m_statements;
    QList<TCodePacket> m_codes;
    QList<TFormRequest> m_forms;
    QStringList m_exceptions;
};

/// What the context document of an options window test says. The folders
/// are Root + the installation's folder names; Root empty leaves PathInfo out.
struct TOptionsContext
{
    QString Root;
    /// The last-conditions folder; empty: Root + "LASTCND".
    QString LastCnd;
    QString ProgramName = QStringLiteral("TESTRP");
    QString CompanyId = QStringLiteral("C01");
    QString UserId = QStringLiteral("U01");
    QString ProductType = QStringLiteral("DA2");
    QString AppPower = QStringLiteral("TTTTTTTTTT");
    QString Design = QStringLiteral("F");
    QString DesignCuser = QStringLiteral("F");
    bool IsROC = false;
    QString Separator = QStringLiteral("/");
    /// The values of the Recive section (none: no section).
    QList<std::pair<QString, QString>> Recive;
};

namespace OptionsHost {

/// The context document.
QString Context(const TOptionsContext &context);
/// The host's record-set text of rows of text columns.
QString RecordSet(const QStringList &columns, const QList<QStringList> &rows);
/// Calls f with the next modal window once it shows, then closes that
/// window. The watch (owned by the application) ends then; delete it to end
/// it before.
QTimer *OnNextModal(std::function<void(QWidget *modal)> f);

} // namespace OptionsHost

/// The layout of the test window: the detail layout reading "TESTROWS".
/// PictureCount pictures are added to its detail band at creation; the last
/// parameters it was given are kept in LastParams.
class TTestLayout : public TRPDetailFmt
{
    Q_OBJECT

public:
    explicit TTestLayout(TComponent *owner, QWidget *parent = nullptr);
    ~TTestLayout() override;

    static inline int PictureCount = 0;
    static inline QVariant LastParams;

protected:
    bool PrepareQuery(QVariant &Params) override;
};

/// An options window of the test layout; it counts its prints and previews.
class TTestReportOpt : public TRPBaseOpt
{
    Q_OBJECT

public:
    explicit TTestReportOpt(TComponent *owner, QWidget *parent = nullptr);
    ~TTestReportOpt() override;

    /// The window's component of that name as T, or nullptr.
    template <class T>
    T *Control(QStringView name) const
    {
        return TestSupport::Control<T>(this, name);
    }

    bool GetReportParams(QVariant &Params) override;
    void PrintReport(bool Preview) override;

    bool ParamsResult = true;
    int Prints = 0;
    int Previews = 0;

protected:
    void SetupReport() override;
};
