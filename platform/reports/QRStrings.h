#pragma once

#include "moxplatform_export.h"

#include "platform/core/Persistent.h"

#include <QStringList>

/// A list of text lines as a published sub-object ("Lines.Strings",
/// "Items.Strings").
class MOXPLATFORM_EXPORT TQRStrings : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QStringList Strings READ Strings WRITE SetStrings)

public:
    explicit TQRStrings(QObject *parent = nullptr);
    ~TQRStrings() override;

    const QStringList &Strings() const { return m_strings; }
    void SetStrings(const QStringList &strings);
    int Count() const { return int(m_strings.size()); }
    void Add(const QString &line);
    void Clear();
    /// The lines joined by line feeds.
    QString Text() const;
    /// Replaces the lines by those of text, split at CR LF, CR or LF.
    void SetText(const QString &text);

private:
    QStringList m_strings;
};
