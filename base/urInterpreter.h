#pragma once

#include "moxframework_export.h"

#include "platform/core/Component.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class TDataSet;
class TurInterpreter;

/// The lines of a table description. It belongs to one interpreter and makes
/// it read the description again after Assign, Clear and every change of the
/// whole text; adding single lines does not.
class MOXFRAMEWORK_EXPORT TMetaphorStrings
{
public:
    explicit TMetaphorStrings(TurInterpreter *owner) : m_owner(owner) {}

    QStringList Strings() const { return m_lines; }
    /// The lines joined by line breaks.
    QString Text() const { return m_lines.join(u'\n'); }
    void SetText(const QString &text);
    void Assign(const QStringList &lines);
    void Clear();
    /// Appends a line without reading the description again.
    void Add(const QString &line) { m_lines.append(line); }

private:
    void Changed();

    TurInterpreter *m_owner;
    QStringList m_lines;
};

/// Reads the description of the table a data module edits: an XML text whose
/// element "Projects\Project\TableInfo" names the table ("Unique_Table") and
/// its key fields ("Unique_Keys", separated by ";"), each as an attribute or a
/// child element. A "Details" element inside it with a "TableInfo" of its own
/// (table, keys and the detail query "SQL") gives DetailCondition.
///
/// The description is read when the component has been loaded, when Metaphor
/// is assigned and when its text changes. An empty text clears the derived
/// values; a text that is not XML clears them and raises EXmlError.
class MOXFRAMEWORK_EXPORT TurInterpreter : public TComponentObject
{
    Q_OBJECT
    Q_PROPERTY(TDataSet *MainData READ MainData WRITE SetMainData)
    Q_PROPERTY(QStringList Metaphor READ MetaphorLines WRITE SetMetaphorLines)
    Q_PROPERTY(bool HasParams READ HasParams WRITE SetHasParams)

public:
    explicit TurInterpreter(TComponent *owner);
    ~TurInterpreter() override;

    TDataSet *MainData() const { return FMainData.data(); }
    void SetMainData(TDataSet *dataSet);
    TMetaphorStrings &Metaphor() { return FMetaphor; }
    const TMetaphorStrings &Metaphor() const { return FMetaphor; }
    QStringList MetaphorLines() const { return FMetaphor.Strings(); }
    void SetMetaphorLines(const QStringList &lines) { FMetaphor.Assign(lines); }
    /// The master is opened by the window (with its parameters) rather than
    /// at the data module's server set-up.
    bool HasParams() const { return FHasParams; }
    void SetHasParams(bool hasParams) { FHasParams = hasParams; }

    QString UniqueTable() const { return FUniqueTable; }
    /// Key field names separated by ";".
    QString UniqueKeys() const { return FUniqueKeys; }
    /// The condition selecting master records by their details:
    /// "K1+K2 in ( select D1+D2 from ( <detail SQL>) as <detail table> where %s )",
    /// the "%s" left for the caller's condition; empty without details.
    QString DetailCondition() const { return FDetailCondition; }

    /// Reads the description from the Metaphor text.
    void ReadMetaphor();

protected:
    void Loaded() override;

private:
    QPointer<TDataSet> FMainData;
    TMetaphorStrings FMetaphor;
    bool FHasParams = false;
    QString FUniqueTable;
    QString FUniqueKeys;
    QString FDetailCondition;
};
