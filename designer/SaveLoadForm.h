#pragma once

#include "moxframework_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <utility>

class TComponent;

/// The controls a custom format adds to a layout, by name, in the order they
/// were added. The layout owns the controls.
using TAddedControlList = QList<std::pair<QString, QPointer<QWidget>>>;

/// What went wrong with a format file or an added-information document: a
/// message for the user, naming the file and, where the text has one, the line.
struct TFormatFileError
{
    QString FileName;
    int Line = 0; ///< 1-based; 0 when the problem has no line
    QString Message;

    bool IsEmpty() const { return Message.isEmpty(); }
    /// "file, line n: message", or "file: message" without a line.
    QString ToString() const;
};

/// Custom format files: the format file (the changed properties of a layout's
/// own controls, written as differences from a fresh instance of the layout's
/// class and filtered through the saved-property table) and the
/// added-information document "AddtionInfo" (the controls a format adds, each
/// in full component text form with its parent band's name, and the format's
/// own SQL). Both are Big5 text with CR LF line ends, written atomically; a
/// file that cannot be written where it is asked for goes to the per-user
/// VirtualStore place of the same name, and is read back from there first.
///
/// File names may be system paths ("C:\MOX\modify\x.dat") or platform paths.
namespace SaveLoadForm {

/// The classes an added-information document may create.
QStringList CreatableClasses();

/// Whether the saved-property table keeps the property path for the class
/// (both compared without regard to case). A class without a section keeps
/// nothing; "TForm", the section of a layout form itself, has none.
bool IsSavedProperty(QStringView ClassName, QStringView Path);

/// Head := the text before the first Separator, Text := what follows it;
/// without a Separator Head is the whole text and Text becomes empty.
MOXFRAMEWORK_EXPORT void SplitAtFirst(QString &Text, QStringView Separator, QString &Head);

/// The lines of a component text reduced to the saved properties: every
/// header becomes "inherited", each block keeps the property entries (with
/// their continuation lines) that the table keeps for its class, the
/// outermost block those of Section.
MOXFRAMEWORK_EXPORT QStringList FilterFormText(const QStringList &Source, const QString &Section);

/// Deletes the block whose header is at Index: its properties, nested blocks
/// and its "end". The last line (the outermost "end") is never deleted.
void RemoveFormBlock(QStringList &Lines, qsizetype Index);

/// Prepares a format file for reading into the layout: false when its
/// outermost block names another component than the layout; blocks of
/// components the layout no longer has are removed and the file is written
/// back without them. True for a missing file.
bool RepairFormFile(const TComponent *Layout, const QString &FileName);

/// Writes the layout's format file: the layout relative to a fresh instance
/// of its class built with Owner (which reads the currently stored added
/// information), filtered. The controls named in AddedNames are written with
/// every kept property, whatever the stored added information says, so that
/// saving a format again gives the same file. False with Error set when
/// neither the file nor its VirtualStore place can be written; an earlier file
/// then stays intact.
bool SaveFormText(const TComponent *Layout, const QString &FileName, TComponent *Owner,
                  const QStringList &AddedNames = {}, TFormatFileError *Error = nullptr);

/// Reads a format file into the layout, all or nothing: the text is checked
/// (Big5, syntax, and applied once to a scratch instance of the layout's
/// class built with the layout's owner) before the layout is touched. A
/// missing file is no error (false, Error empty). False with Error set when
/// the file cannot be read, is not Big5 text, does not parse, belongs to
/// another layout or holds a value that does not apply; the layout is then
/// unchanged.
bool LoadFormText(TComponent *Layout, const QString &FileName, TFormatFileError *Error = nullptr);

/// The control alone in component text form: one "object" block with every
/// stored property that differs from a fresh instance of its class. Lines
/// end with CR LF.
QByteArray ComponentToText(const TComponent *Control);

/// A new control without owner from a component text, when its class is one
/// of Classes; component references and handlers are looked up in
/// ReferenceRoot. Nothing (and Error set) on any failure.
std::unique_ptr<TComponent> TextToComponent(QByteArrayView Text, const QStringList &Classes, TComponent *ReferenceRoot,
                                            QString *Error = nullptr);

/// Writes the added-information document: each control under "AdddtionComp"
/// with its component text and its parent's name, the SQL (when not empty)
/// under "AddtionSQL". Nothing happens for an empty file name. False with
/// Error set when it cannot be written anywhere.
MOXFRAMEWORK_EXPORT bool SaveAddtionInfo(const TAddedControlList &Controls, const QString &FileName, const QString &SQL,
                                         TFormatFileError *Error = nullptr);

/// Reads the added-information document into the layout: each control it
/// can create (CreatableClasses) is inserted into the layout, parented to its
/// band when the layout still has it, and appended to Controls; SQL receives
/// the format's own SQL text. A missing file is no error. A node that does
/// not give a control is skipped; a document that does not parse adds
/// nothing and sets Error. Returns false when Error was set.
bool LoadAddtionInfo(TComponent *Layout, TAddedControlList &Controls, const QString &FileName, QString &SQL,
                     TFormatFileError *Error = nullptr);

} // namespace SaveLoadForm
