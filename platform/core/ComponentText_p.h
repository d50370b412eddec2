#pragma once

// Internals shared by the parser, formatter, reader and writer of the
// component text form.

#include "platform/core/ComponentText.h"

#include <QAnyStringView>
#include <QHash>
#include <QMetaProperty>
#include <QString>
#include <QVariant>

#include <optional>

class QObject;

namespace ComponentText::Detail {

inline bool SameText(QAnyStringView a, QAnyStringView b)
{
    return QAnyStringView::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Names of integer values

struct IntegerIdents
{
    TIntToIdent toIdent;
    TIdentToInt fromIdent;
};

QHash<QString, IntegerIdents> &IdentTable();
const IntegerIdents *FindIdents(const QMetaProperty &property);

// Collections (see ComponentText.h for the protocol)

bool IsCollection(const QObject *object);
int CollectionCount(const QObject *collection);
QObject *CollectionItem(const QObject *collection, int index);

// Value conversions shared by reader and writer

bool IsStringList(const QMetaProperty &p);
std::optional<QVariant> ToVariant(const QMetaProperty &leaf, const TComponentTextValue &v);
std::optional<TComponentTextValue> ToTextValue(const QMetaProperty &leaf, const QVariant &value);
QString ReferenceName(const QObject *object);

// The four stages

std::optional<TComponentTextObject> ParseTree(QByteArrayView text, TComponentTextError *error,
                                              TComponentTextEncoding encoding);
QByteArray FormatTree(const TComponentTextObject &tree, TComponentTextEncoding encoding);
// One value as the formatter writes it at the top level.
QByteArray FormatValue(const TComponentTextValue &value, TComponentTextEncoding encoding);
bool ApplyTree(TComponent *root, TComponent *referenceRoot, TComponentTextLog *log, const TComponentTextObject &tree);
TComponentTextObject WriteTree(const TComponent *root, const TComponentTextWriteOptions &options);

} // namespace ComponentText::Detail
