#pragma once

#include "platform/core/Component.h"
#include "platform/core/Method.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

/// A host for layouts under test: while it lives it is the application's
/// main form, whose "OnLoadData" answers SQL requests through a function and
/// message requests from a table, recording every statement.
class TLayoutHost : public QWidget, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TMethod OnLoadData READ OnLoadData WRITE SetOnLoadData)

public:
    using TSqlAnswer = std::function<QString(const QString &sql, int maxRows)>;

    TLayoutHost();
    ~TLayoutHost() override;

    TMethod OnLoadData() const { return m_onLoadData; }
    void SetOnLoadData(const TMethod &m) { m_onLoadData = m; }

    /// The answer to SQL requests (none: empty answers).
    void SetSqlAnswer(TSqlAnswer answer) { m_sqlAnswer = std::move(answer); }
    void SetMessage(const QString &id, const QString &text) { m_messages.insert(id, text); }
    /// The statements received, in order.
    const QStringList &Statements() const { return m_statements; }

    void LoadData(QObject *Sender, int Kind, const QString &Request, QString &Result);

private:
    TMethod m_onLoadData;
    TSqlAnswer m_sqlAnswer;
    QHash<QString, QString> m_messages;
    QStringList m_statements;
};

/// What the context document of a layout test says.
struct TLayoutContext
{
    QString ProductType = QStringLiteral("DA2");
    QString Currency = QStringLiteral("NTD");
    QList<QString> Decimals = {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("0"),
                               QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("2")};
    bool IsROC = false;
    QString AppPower = QStringLiteral("TTTTTTTTTT");
    QString CompanyName = QStringLiteral("測試公司");
    QString UserName = QStringLiteral("測試員");
};

namespace LayoutHost {

/// The context document for the settings.
QString Context(const TLayoutContext &context = {});

/// The record-set text (the host's answer) of rows of the columns; a column
/// name ending in "#" is numeric (the "#" is not part of the name).
QString RecordSet(const QStringList &columns, const QList<QVariantList> &rows);

} // namespace LayoutHost
