#pragma once

#include "moxframework_export.h"

#include "platform/data/ClientDataSet.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class TField;

/// The system's client data set: Locate and Lookup go through a filter
/// expression over the key fields, evaluated by the platform's filter parser;
/// Active is published again so that a component text opens the data set
/// only after its other properties are read.
class MOXFRAMEWORK_EXPORT TurClientDataSet : public TClientDataSet
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)

public:
    explicit TurClientDataSet(TComponent *owner);
    ~TurClientDataSet() override;

    /// While loading, opening waits for Loaded.
    void SetActive(bool Value);

    /// Finishes a pending edit, fetches every record when fetching on demand,
    /// then moves to the first record LocateFilter selects. loCaseInsensitive
    /// compares text without regard to case; loPartialKey lets the last key
    /// (a text field) match a text that begins with its value. A field type
    /// the filter cannot compare raises EDatabaseError naming the field.
    bool Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options) override;
    /// The values of ResultFields (one value, or a QVariantList for several)
    /// in the first record whose key fields hold the values, calculated fields
    /// included, without moving; null when there is none.
    QVariant Lookup(const QString &KeyFields, const QVariant &KeyValues, const QString &ResultFields) override;

    /// The filter expression selecting the key values, terms joined by
    /// " and ": "[F] IS NULL" for a null value, else "[F]=value" with text
    /// quoted ("'" doubled; the last one "'value*'" with Partial), numbers
    /// and booleans plain and dates and times quoted. Nothing when a value
    /// does not convert to its field's type (no record can match).
    static std::optional<QString> LocateFilter(const QList<TField *> &Fields, const QVariantList &Values, bool Partial);

protected:
    void Loaded() override;

private:
    /// The position of the first record matching, or -1.
    int LocateRecord(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options);

    bool FStreamedActive = false;
};
