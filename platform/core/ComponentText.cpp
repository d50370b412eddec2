/*
 * Entry points of the component text form: they hand the work to Detail functions and turn
 * failures into log entries, an exception or a false result. Text becomes a tree in Parse, and the
 * tree reaches components in Apply; Read, ReadFile and InitFromResource are layers over that pair,
 * while CreateFromText also makes the root. The way back runs from ToTree through Format, joined
 * in Write and saved by WriteFile.
 */
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentText_p.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/os/Files.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------
// Messages and values

QString TComponentTextError::ToString() const
{
    if (Line <= 0)
        return Message;
    return u"Line %1, column %2: %3"_s.arg(Line).arg(Column).arg(Message);
}

QString TComponentTextLog::FirstError() const
{
    return Errors.isEmpty() ? QString() : Errors.constFirst().ToString();
}

TComponentTextValue TComponentTextValue::FromInteger(qint64 value)
{
    // Sets just the member that belongs to Kind; the rest keep their defaults, with Line and
    // Column at 0. The factories below work the same way.
    TComponentTextValue v;
    v.Kind = TKind::Integer;
    v.Integer = value;
    return v;
}

TComponentTextValue TComponentTextValue::FromReal(double value)
{
    TComponentTextValue v;
    v.Kind = TKind::Real;
    v.Real = value;
    return v;
}

TComponentTextValue TComponentTextValue::FromIdent(const QString &ident)
{
    TComponentTextValue v;
    v.Kind = TKind::Ident;
    v.Text = ident;
    return v;
}

TComponentTextValue TComponentTextValue::FromString(const QString &text)
{
    TComponentTextValue v;
    v.Kind = TKind::String;
    v.Text = text;
    return v;
}

TComponentTextValue TComponentTextValue::FromSet(const QStringList &names)
{
    TComponentTextValue v;
    v.Kind = TKind::Set;
    v.Names = names;
    return v;
}

TComponentTextValue TComponentTextValue::FromBinary(const QByteArray &bytes)
{
    TComponentTextValue v;
    v.Kind = TKind::Binary;
    v.Binary = bytes;
    return v;
}

namespace ComponentText {

// ---------------------------------------------------------------------------
// Entry points

std::optional<TComponentTextObject> Parse(QByteArrayView text, TComponentTextError *error,
                                          TComponentTextEncoding encoding)
{
    return Detail::ParseTree(text, error, encoding);
}

QByteArray Format(const TComponentTextObject &tree, TComponentTextEncoding encoding)
{
    return Detail::FormatTree(tree, encoding);
}

bool Apply(TComponent *root, const TComponentTextObject &tree, TComponentTextLog *log, TComponent *referenceRoot)
{
    if (!root) {
        if (log)
            log->Errors.append(TComponentTextError{u"No component to read into"_s, 0, 0});
        return false;
    }
    return Detail::ApplyTree(root, referenceRoot, log, tree);
}

bool Read(TComponent *root, QByteArrayView text, TComponentTextLog *log, const TComponentTextReadOptions &options)
{
    TComponentTextError error;
    const std::optional<TComponentTextObject> tree = Parse(text, &error, options.Encoding);
    if (!tree) {
        if (log)
            log->Errors.append(error);
        return false;
    }
    // The options part ways here: Encoding served the parser, ReferenceRoot serves the applying.
    return Apply(root, *tree, log, options.ReferenceRoot);
}

bool ReadFile(TComponent *root, const QString &fileName, TComponentTextLog *log,
              const TComponentTextReadOptions &options)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // One arg call inserts both texts, so a %2 in the file name stays literal.
        if (log)
            log->Errors.append(TComponentTextError{u"Cannot open %1: %2"_s.arg(fileName, file.errorString()), 0, 0});
        return false;
    }
    return Read(root, file.readAll(), log, options);
}

void InitFromResource(TComponent *root, const QString &resourcePath, TComponentTextEncoding encoding)
{
    TComponentTextLog log;
    TComponentTextReadOptions options;
    options.Encoding = encoding;
    // The local log supplies the reason for the exception; warnings in it are dropped.
    if (!ReadFile(root, resourcePath, &log, options))
        throw EComponentError(u"%1: %2"_s.arg(resourcePath, log.FirstError()));
}

std::unique_ptr<TComponent> CreateFromText(QByteArrayView text, TComponentTextLog *log,
                                           const TComponentTextReadOptions &options)
{
    TComponentTextError error;
    const std::optional<TComponentTextObject> tree = Parse(text, &error, options.Encoding);
    if (!tree) {
        if (log)
            log->Errors.append(error);
        return nullptr;
    }
    // Holds the component from its creation on, so the early return after a failed Apply destroys
    // it together with what it owns by then.
    std::unique_ptr<TComponent> component;
    try {
        // An exception from creation is logged at the position of the outermost block, as is an
        // unknown class below.
        component.reset(ClassRegistry::CreateComponent(tree->ClassName, nullptr));
    } catch (const std::exception &e) {
        if (log)
            log->Errors.append(TComponentTextError{QString::fromUtf8(e.what()), tree->Line, tree->Column});
        return nullptr;
    }
    if (!component) {
        if (log)
            log->Errors.append(
                TComponentTextError{u"Class %1 not found"_s.arg(tree->ClassName), tree->Line, tree->Column});
        return nullptr;
    }
    if (!Apply(component.get(), *tree, log, options.ReferenceRoot))
        return nullptr;
    return component;
}

TComponentTextObject ToTree(const TComponent *root, const TComponentTextWriteOptions &options)
{
    if (!root)
        return {};
    return Detail::WriteTree(root, options);
}

QByteArray Write(const TComponent *root, const TComponentTextWriteOptions &options)
{
    if (!root)
        return {};
    return Format(ToTree(root, options), options.Encoding);
}

bool WriteFile(const TComponent *root, const QString &fileName, QString *errorMessage,
               const TComponentTextWriteOptions &options)
{
    const QByteArray text = Write(root, options);
    QSaveFile file(fileName);
    QString why;
    // A short write counts as a failure, just like a failed open. The bytes go to a temporary file
    // until commit, so the target is still untouched here.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        // Taken before cancelWriting, so the message describes the failure that led here.
        why = file.errorString();
        file.cancelWriting();
    } else if (Files::commit(file, &why)) {
        return true;
    }
    if (errorMessage)
        *errorMessage = u"Cannot write %1: %2"_s.arg(fileName, why);
    return false;
}

void RegisterIntegerIdents(const QString &propertyName, TIntToIdent toIdent, TIdentToInt fromIdent)
{
    // Keys are stored in lower case, so Color and color share one entry. Inserting under an
    // existing key replaces both functions.
    Detail::IdentTable().insert(propertyName.toLower(),
                                Detail::IntegerIdents{std::move(toIdent), std::move(fromIdent)});
}

} // namespace ComponentText
