#pragma once

#include <QList>
#include <QString>

/// The caption table MOXBFA of the demo company: the master tables the host's
/// pickers show, in words, and the captions of their columns.
namespace DemoCaptions {

struct TCaption
{
    QString Table;
    QString Column; ///< empty: the caption of the table itself
    QString Caption;
};

QList<TCaption> Captions();

} // namespace DemoCaptions
