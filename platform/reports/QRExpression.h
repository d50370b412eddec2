#pragma once

#include "moxplatform_export.h"

#include "platform/core/Exception.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

/// A layout that cannot be printed as it stands: an expression that does not
/// compile, a band that refers to a band of another report. The message names
/// the control and the expression.
MOX_DECLARE_EXCEPTION(EQRError, Exception, MOXPLATFORM_EXPORT)

/// A value of a report expression.
class MOXPLATFORM_EXPORT TQRExprValue
{
public:
    enum TKind { Null, String, Number, Boolean, DateTime };

    TQRExprValue() = default;
    static TQRExprValue FromString(const QString &text);
    static TQRExprValue FromString(QString &&text);
    static TQRExprValue FromNumber(double number);
    static TQRExprValue FromBoolean(bool value);
    static TQRExprValue FromDateTime(const QDateTime &value);

    TKind Kind() const { return m_kind; }
    bool IsNull() const { return m_kind == Null; }
    /// The value as the report prints it without a mask: numbers with 15
    /// significant digits, booleans "True"/"False", dates in the platform's
    /// form (DisplayFormat), null as empty text.
    QString ToText() const &;
    /// The same, taking the text out of a value that is about to go.
    QString ToText() &&;
    /// The number; texts that read as numbers give that number, others 0.
    double ToNumber() const;
    bool ToBoolean() const;
    QDateTime ToDateTime() const { return m_dateTime.value_or(QDateTime()); }

    /// Equal kind and value (texts compare exactly); a group starts anew
    /// when its expression's value is not the same as on the record before.
    bool SameAs(const TQRExprValue &other) const;
    /// The text of a String value (empty for other kinds).
    const QString &Text() const { return m_text; }

private:
    TKind m_kind = Null;
    double m_number = 0;
    bool m_boolean = false;
    QString m_text;
    // Only a date-time value has one: other values copy without it.
    std::optional<QDateTime> m_dateTime;
};

/// What the names in an expression refer to: data fields and the report's
/// variables (PAGENUMBER, COLUMNNUMBER, REPORTTITLE).
class MOXPLATFORM_EXPORT TQRExprEnvironment
{
public:
    virtual ~TQRExprEnvironment();
    /// A slot number (>= 0) for the name, or -1 when it names nothing.
    /// Called while compiling.
    virtual int ResolveName(const QString &name) = 0;
    /// The current value of a slot. Called for every evaluation.
    virtual TQRExprValue NameValue(int slot) const = 0;
};

/// A compiled report expression.
///
/// Syntax: numbers (12, 1.5), strings in single or double quotes (a quote
/// doubled inside), True and False, names (fields, "DataSet.Field", report
/// variables), parentheses, unary "-", "*" "/" "+" "-", comparisons "=" "<>"
/// "<" ">" "<=" ">=", and NOT, AND, OR; keywords and function names are not
/// case-sensitive. "+" concatenates when either side is a text. Functions:
/// IF(c, a, b), STR(x), UPPER(s), LOWER(s), COPY(s, start, count) (from 1),
/// INT(x), FRAC(x), FORMATNUMERIC(mask, x), DATE, TIME, and the aggregates
/// SUM(x), COUNT, MAX(x), MIN(x), AVERAGE(x), which accumulate on every
/// UpdateAggregates call. Division by zero gives null.
class MOXPLATFORM_EXPORT TQRExpression
{
public:
    TQRExpression();
    ~TQRExpression();
    TQRExpression(TQRExpression &&) noexcept;
    TQRExpression &operator=(TQRExpression &&) noexcept;

    /// Compiles the text once; names are resolved through the environment,
    /// which must outlive the evaluations. Throws EQRError naming the
    /// expression and the fault (syntax, unknown name or function, wrong
    /// number of arguments). An empty text compiles to a null value.
    void Compile(const QString &text, TQRExprEnvironment *environment);
    /// The syntax fault of a text ("" when it parses). Names are not checked.
    static QString SyntaxError(const QString &text);

    QString Text() const { return m_text; }
    bool IsCompiled() const { return m_compiled; }
    /// The value for the current record.
    TQRExprValue Evaluate() const;
    bool HasAggregates() const;
    /// Adds the slots of the names the expression reads to `slots` and
    /// returns true when its value depends on nothing else (no aggregate,
    /// DATE or TIME); false otherwise.
    bool NameSlots(std::vector<int> &slots) const;
    /// Adds the current record to every aggregate of the expression.
    void UpdateAggregates();
    void ResetAggregates();

    struct TNode;
    struct TAggregate;

private:
    TQRExprValue Eval(int node) const;

    QString m_text;
    bool m_compiled = false;
    TQRExprEnvironment *m_environment = nullptr;
    std::vector<TNode> m_nodes;
    std::vector<TAggregate> m_aggregates;
    int m_root = -1;
};
