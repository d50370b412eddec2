#pragma once

#include "moxplatform_export.h"

#include "platform/data/DataTypes.h"
#include "platform/data/FieldDefs.h"

#include <QString>

#include <memory>

class TRecordStore;

/// A parsed filter expression, bound to the columns of a store.
///
/// The forms: comparisons of a field with a literal (either side) by =, <>,
/// !=, <, >, <=, >=; LIKE and NOT LIKE with "*" or "%" for any text; IS NULL,
/// IS NOT NULL, and "= Null"; joined with AND, OR, NOT and parentheses. A
/// field is a name or "[name with spaces]"; a literal is 'text' (quotes
/// doubled inside), #text# (dates, or text holding quotes), a number, Null,
/// True or False. Keywords and field names ignore case. Literals are converted
/// to the field's type once, at parsing.
///
/// Text comparisons follow the options: foCaseInsensitive ignores case; a
/// literal ending in "*" compared with "=" matches every text that begins with
/// the rest, unless foNoPartialCompare is set.
class MOXPLATFORM_EXPORT TFilterExpression
{
public:
    /// Parses the expression; EDatabaseError on a syntax error, an unknown field
    /// or a literal that does not convert to its field's type.
    TFilterExpression(QStringView text, const TFieldDefs &defs, TFilterOptions options);
    ~TFilterExpression();
    TFilterExpression(const TFilterExpression &) = delete;
    TFilterExpression &operator=(const TFilterExpression &) = delete;

    QString Text() const { return m_text; }
    TFilterOptions Options() const { return m_options; }
    bool Matches(const TRecordStore &store, int row) const;

    struct TNode;

private:
    QString m_text;
    TFilterOptions m_options;
    std::unique_ptr<TNode> m_root;
};
