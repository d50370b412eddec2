#pragma once

#include "moxframework_export.h"

#include "platform/core/Component.h"
#include "platform/core/Exception.h"

#include <QStringList>

/// Raised when a file cannot be created or written.
MOX_DECLARE_EXCEPTION(EFCreateError, Exception, MOXFRAMEWORK_EXPORT)

/// Remembers the conditions a user last entered in an options window: the
/// published properties named by Items ("edDate01.Text", "chkDesign.checked")
/// of components owned by the storage's owner, written to and read from a
/// one-line XML file in the system code page:
///
///     <MOX Version="1.00"><Condition><edDate01 Property="Text" Value="20060101"/>...</Condition></MOX>
///
/// Values: integers, characters and sets as decimal ordinals; enumerations
/// (Boolean included) by value name; floating point in general format;
/// strings as they are. Other kinds are not stored.
class MOXFRAMEWORK_EXPORT TurConditionStorage : public TComponentObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)

public:
    explicit TurConditionStorage(TComponent *owner);
    ~TurConditionStorage() override;

    /// One line per stored value: a component name, ".", a property name.
    QStringList Items() const { return m_items; }
    void SetItems(const QStringList &items) { m_items = items; }
    /// The list's own case-insensitive search: the index of a line, or -1.
    int IndexOfItem(const QString &item) const;

    /// The condition document of the current values.
    QString BuildXml() const;
    /// Applies a condition document. A text that does not parse, a root other
    /// than "MOX" with Version "1.00", or a missing "Condition" applies
    /// nothing. Lines whose component, property or stored element is missing,
    /// or whose enumeration name is unknown, are skipped. EConvertError when a
    /// stored number does not read as one; the lines before keep their values.
    void ApplyXml(const QString &text);

    /// Writes the document to the file, replacing it atomically. When the
    /// document cannot be built nothing is written. EFCreateError when the
    /// file cannot be written; the old file then stays as it was.
    void SaveConditionFile(const QString &fileName) const;
    /// Applies the file (see ApplyXml); nothing when it does not exist or
    /// cannot be read.
    void LoadConditionFile(const QString &fileName);

    /// The value text of a published property (false when its kind is not
    /// stored or the object lacks it).
    static bool PropertyText(const QObject *component, const QString &property, QString &text);
    /// Sets a published property from its value text (false when its kind is
    /// not stored, the object lacks it or an enumeration name is unknown).
    /// EConvertError when a number does not read as one.
    static bool SetPropertyText(QObject *component, const QString &property, const QString &text);

    /// Splits an item at its first "." into trimmed component and property
    /// names; false when it has no "." or a part is empty.
    static bool SplitItem(const QString &item, QString &component, QString &property);

private:
    QObject *FindTarget(const QString &name) const;

    QStringList m_items;
};

/// Registration of the condition storage for creation by class name.
namespace urConditionStorage {
MOXFRAMEWORK_EXPORT void RegisterClasses();
} // namespace urConditionStorage
