#pragma once

#include "moxplatform_export.h"

#include <QObject>

/// A persistent sub-object of a component (Font, Frame, Page, ...). It is
/// owned by its component through the Qt parent and reached by dotted
/// property paths ("Font.Style").
class MOXPLATFORM_EXPORT TPersistent : public QObject
{
    Q_OBJECT

public:
    explicit TPersistent(QObject *parent = nullptr);
    ~TPersistent() override;

    /// Copies the published properties of another object of the same class.
    /// Derived classes with state beyond their properties override this.
    virtual void Assign(const TPersistent *source);

Q_SIGNALS:
    void Changed();
};
