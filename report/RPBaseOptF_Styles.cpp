// The options window's format files: their names by style, the style lists
// of the report-format and custom folders.

#include "report/RPBaseOptF.h"
#include "report/RPBaseOptF_p.h"

#include "controls/urChkBox.h"
#include "controls/urEdit.h"

#include <QDir>

using namespace Qt::StringLiterals;
using namespace RPBaseOptPrivate;

// ---- format files and names ---------------------------------------------------------

QString TRPBaseOpt::LayoutClassName() const
{
    // Without a layout class the name is empty, which ListStyles takes as nothing to list.
    return FLayoutClass ? QString::fromLatin1(FLayoutClass->className()) : QString();
}

QString TRPBaseOpt::FormatFile(const QString &Folder, const QString &StyleName, const QString &Extension) const
{
    // Folder must end with its separator, as none is added here. For a class TRPStock, the style
    // "Wide" gives "TRPStock_Wide.dat" when StyleFilePart leaves it unchanged, and an empty style
    // gives "TRPStock.dat".
    QString file = Folder + LayoutClassName();
    if (!StyleName.isEmpty())
        file += u'_' + RPBaseOptF::StyleFilePart(StyleName);
    return file + Extension;
}

bool TRPBaseOpt::FindCustomFormat(const QString &StyleName, QString &FileName) const
{
    // FileName is set even when the result is false; it then holds the path that was looked for.
    FileName = FormatFile(ContextFolder(u"Custom"_s), StyleName, u".dat"_s);
    const QString found = FindFormatFile(FileName);
    if (!found.isEmpty())
        FileName = found;
    return !found.isEmpty();
}

QString TRPBaseOpt::StandardFormatFile() const
{
    // A forced style wins over the one GetStyleName supplies.
    QString style = FForcedStyle;
    if (style.isEmpty())
        GetStyleName(style);
    return FormatFileOf(style);
}

QString TRPBaseOpt::CustomFormatFile() const
{
    return FormatFileOf(cboDesign->Text());
}

QString TRPBaseOpt::FormatFileOf(const QString &StyleName) const
{
    QString file;
    if (FindCustomFormat(StyleName, file))
        return file;
    // The standard folder is tried after the custom one, so a custom file of the same style takes
    // precedence. When neither holds the file, the standard path comes back anyway: a returned
    // name does not prove that the file exists.
    file = FormatFile(FFormatDir, StyleName, u".dat"_s);
    const QString found = FindFormatFile(file);
    return found.isEmpty() ? file : found;
}

bool TRPBaseOpt::CustomFormatExists() const
{
    const QString style = cboDesign->Text();
    // An empty style counts as no custom format here, so the underscore can be added without a
    // test.
    return !style.isEmpty()
           && !FindFormatFile(FCustomDir + LayoutClassName() + u'_' + RPBaseOptF::StyleFilePart(style) + u".dat"_s)
                   .isEmpty();
}

bool TRPBaseOpt::UseCustomFormat() const
{
    return chkDesign->Checked();
}

QString TRPBaseOpt::CurrentAddtionFile() const
{
    QString style;
    // The style comes from the chosen custom design, else from the forced style, else from
    // GetStyleName.
    if (chkDesign->Checked())
        style = cboDesign->Text();
    else if (!FForcedStyle.isEmpty())
        style = FForcedStyle;
    else
        GetStyleName(style);
    // The style runs straight into the suffix, as in "TRPStock_WideAddtionInfo.xml". The
    // underscore is added whatever the style, unlike in FormatFile.
    const QString name = LayoutClassName() + u'_' + RPBaseOptF::StyleFilePart(style) + u"AddtionInfo.xml"_s;
    const QString custom = FindFormatFile(ContextFolder(u"Custom"_s) + name);
    if (!custom.isEmpty())
        return custom;
    const QString standard = FindFormatFile(FFormatDir + name);
    return standard.isEmpty() ? FFormatDir + name : standard;
}

void TRPBaseOpt::ListStyles(const QString &Folder, QStringList &List) const
{
    const QString layoutClass = LayoutClassName();
    // With an empty class name the pattern would be "*.dat" and would match the format files of
    // every layout.
    if (layoutClass.isEmpty() || Folder.isEmpty())
        return;
    const QDir folder(PlatformPath(Folder));
    const QStringList files = folder.entryList({layoutClass + u"*.dat"_s}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &file : files) {
        // Takes off the class name, the underscore and the four characters of ".dat".
        // "TRPStock_Wide.dat" has 17 characters, so 17 - 9 - 4 = 4 and "Wide" is listed;
        // "TRPStock.dat" gives 12 - 9 - 4 = -1 and is listed as an empty style.
        const qsizetype length = file.size() - (layoutClass.size() + 1) - 4;
        List.append(length > 0 ? file.mid(layoutClass.size() + 1, length) : QString());
    }
}

void TRPBaseOpt::ListStandardStyles(QStringList &List) const
{
    List.clear();
    ListStyles(FFormatDir, List);
}

void TRPBaseOpt::ListCustomStyles(QStringList &List) const
{
    // Appends without clearing, unlike ListStandardStyles, so that RefreshFormatLists can put the
    // custom styles after the standard ones.
    ListStyles(FCustomDir, List);
}

void TRPBaseOpt::RefreshFormatLists()
{
    // Both choices are read before SetItems replaces the lists, so they can be restored at the
    // end.
    const QString design = cboDesign->Text();
    const QString file = cboFile->Text();
    edDesign->SetText(QString());
    QStringList custom;
    ListCustomStyles(custom);
    cboDesign->SetItems(custom);
    QStringList sources;
    ListStandardStyles(sources);
    // With no standard format file, the caption stands in so that the source list still starts
    // with a standard entry.
    if (sources.isEmpty())
        sources.append(StandardFormatCaption());
    ListCustomStyles(sources);
    cboFile->SetItems(sources);
    const auto choose = [](TRPComboBox *box, const QString &text) {
        if (box->HoldsItem(text))
            box->SetText(text);
        else
            box->SetItemIndex(0);
    };
    choose(cboDesign, design);
    choose(cboFile, file);
}
