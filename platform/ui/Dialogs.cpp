/*
 * Routes message boxes, file dialogs, printer set-up and text queries through one replaceable
 * service, so the same calls either open Qt dialogs or take queued answers. The Dialogs functions
 * forward to the object held by CurrentService(), which SetService() swaps. The Qt service and the
 * scripted one share ButtonsOf() and DefaultIndex() for message boxes and CompletedFileName() for
 * save names, so a change to these helpers alters both. A scripted run needs its answers queued
 * before the requests are made, and in the same order.
 */
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

TDialogService::~TDialogService() = default;

namespace {

// The flags hold separate fields, read here, in ButtonsOf and in DefaultIndex. For MB_YESNO |
// MB_ICONQUESTION | MB_DEFBUTTON2, which is 0x124, the mask 0xF0 leaves 0x20 and the question
// icon, 0x0F leaves 4 and the Yes/No pair, and bit 0x100 picks the second button, No.
QMessageBox::Icon IconOf(int flags)
{
    switch (flags & 0xF0) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct ButtonSet
{
    // Pairs Qt's button with the ID* value returned for it. The order counts, as DefaultIndex
    // gives a position in this list, and the list must not be empty, since callers take an element
    // without checking.
    QList<QPair<QMessageBox::StandardButton, int>> buttons;
};

ButtonSet ButtonsOf(int flags)
{
    using B = QMessageBox;
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return {{{B::Ok, IDOK}, {B::Cancel, IDCANCEL}}};
    case MB_ABORTRETRYIGNORE:
        return {{{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}}};
    case MB_YESNOCANCEL:
        return {{{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}}};
    case MB_YESNO:
        return {{{B::Yes, IDYES}, {B::No, IDNO}}};
    case MB_RETRYCANCEL:
        return {{{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}}};
    default:
        return {{{B::Ok, IDOK}}};
    }
}

int DefaultIndex(int flags)
{
    // The position may lie past the end of the set, so callers cap it: MB_YESNO with MB_DEFBUTTON3
    // gives 2, capped to 1, the No button.
    if (flags & MB_DEFBUTTON3)
        return 2;
    if (flags & MB_DEFBUTTON2)
        return 1;
    return 0;
}

std::unique_ptr<TDialogService> &CurrentService()
{
    static std::unique_ptr<TDialogService> service = std::make_unique<TQtDialogService>();
    return service;
}

} // namespace

int TQtDialogService::MessageBox(const QString &text, const QString &caption, int flags)
{
    QMessageBox box(IconOf(flags), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    const ButtonSet set = ButtonsOf(flags);
    for (const auto &b : set.buttons)
        box.addButton(b.first);
    const int def = std::min<int>(DefaultIndex(flags), int(set.buttons.size()) - 1);
    box.setDefaultButton(set.buttons.at(def).first);
    const int chosen = box.exec();
    for (const auto &b : set.buttons) {
        if (b.first == chosen)
            return b.second;
    }
    // Closed with Escape or the window button.
    for (const auto &b : set.buttons) {
        if (b.second == IDCANCEL || b.second == IDNO)
            return b.second;
    }
    // Abort/Retry/Ignore has neither Cancel nor No, so it falls back to its first button, IDABORT.
    return set.buttons.constFirst().second;
}

QString TQtDialogService::OpenFileName(const TFileDialogRequest &request)
{
    const QString start =
        request.FileName.isEmpty() ? request.InitialDir : QDir(request.InitialDir).filePath(request.FileName);
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), request.Title, start,
                                        Dialogs::QtFilter(request.Filter));
}

QString TQtDialogService::SaveFileName(const TFileDialogRequest &request, int &filterIndex)
{
    const QString start =
        request.FileName.isEmpty() ? request.InitialDir : QDir(request.InitialDir).filePath(request.FileName);
    QFileDialog dialog(QApplication::activeWindow(), request.Title, start);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.OverwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = Dialogs::QtFilter(request.Filter).split(u";;"_s, Qt::SkipEmptyParts);
    // A name typed without extension gets the chosen filter's, before the
    // dialog asks about an existing file (a proposed name's extension the
    // dialog itself changes with the filter).
    auto followFilter = [&dialog, &filters, &request](const QString &filter) {
        // List positions count from 0 and filter entries from 1. A filter not in the list gives -1
        // + 1 = 0, for which FilterExtension returns nothing, and DefaultExt is used.
        const QString extension = Dialogs::FilterExtension(request.Filter, int(filters.indexOf(filter)) + 1);
        dialog.setDefaultSuffix(extension.isEmpty() ? request.DefaultExt : extension);
    };
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An index outside the list, such as 0 or 9 with two filters, falls back to the first
        // filter.
        const QString shown = filters.value(filterIndex - 1, filters.first());
        dialog.selectNameFilter(shown);
        followFilter(shown);
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    } else {
        dialog.setDefaultSuffix(request.DefaultExt);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    // When the dialog's filter is not in the list, the index the caller passed in stays.
    if (chosen >= 0)
        filterIndex = int(chosen) + 1;
    return Dialogs::CompletedFileName(dialog.selectedFiles().constFirst(), request.Filter, filterIndex,
                                      request.DefaultExt);
}

bool TQtDialogService::PrinterSetup(QString &printerName)
{
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        MessageBox(u"沒有安裝印表機，無法設定印表機！"_s, QApplication::applicationDisplayName(),
                   MB_OK | MB_ICONINFORMATION);
        return false;
    }
    QPrinter printer;
    if (QPrinterInfo::availablePrinterNames().contains(printerName))
        printer.setPrinterName(printerName);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printerName = printer.printerName();
    return true;
}

bool TQtDialogService::InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

void TScriptedDialogService::AnswerMessage(int answer)
{
    m_answers.append(Answer{Answer::Button, answer, {}});
}

void TScriptedDialogService::AnswerFile(const QString &fileName, int filterIndex)
{
    m_answers.append(Answer{Answer::File, 0, fileName, filterIndex});
}

void TScriptedDialogService::AnswerPrinter(const QString &printerName)
{
    m_answers.append(Answer{Answer::Printer, 0, printerName});
}

void TScriptedDialogService::AnswerInput(const QString &text)
{
    m_answers.append(Answer{Answer::Input, 0, text});
}

bool TScriptedDialogService::AddScriptLine(const QString &rawLine)
{
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(u'#'))
        return true;
    if (line.startsWith(u"file:"_s, Qt::CaseInsensitive)) {
        AnswerFile(line.mid(5).trimmed());
        return true;
    }
    if (line.startsWith(u"input:"_s, Qt::CaseInsensitive)) {
        AnswerInput(line.mid(6)); // not trimmed after the colon: blanks may be the text
        return true;
    }
    if (line.startsWith(u"printer:"_s, Qt::CaseInsensitive)) {
        AnswerPrinter(line.mid(8).trimmed());
        return true;
    }
    if (line.startsWith(u"file#"_s, Qt::CaseInsensitive)) {
        const qsizetype colon = line.indexOf(u':');
        bool ok = false;
        // In "file#12:a.txt" the colon is at 7, so the two characters from 5 give 12.
        // "file#:a.txt" has its colon at 5 and a line without a colon gives -1; both leave ok
        // false and are refused. So is 0, which AnswerFile reserves for the filter the dialog
        // shows.
        const int filterIndex = colon > 5 ? line.mid(5, colon - 5).toInt(&ok) : 0;
        if (!ok || filterIndex < 1)
            return false;
        AnswerFile(line.mid(colon + 1).trimmed(), filterIndex);
        return true;
    }
    static const QList<QPair<QString, int>> names = {
        {u"IDOK"_s, IDOK},         {u"IDCANCEL"_s, IDCANCEL}, {u"IDABORT"_s, IDABORT}, {u"IDRETRY"_s, IDRETRY},
        {u"IDIGNORE"_s, IDIGNORE}, {u"IDYES"_s, IDYES},       {u"IDNO"_s, IDNO},
    };
    for (const auto &n : names) {
        if (line.compare(n.first, Qt::CaseInsensitive) == 0) {
            AnswerMessage(n.second);
            return true;
        }
    }
    bool ok = false;
    const int value = line.toInt(&ok);
    if (!ok)
        return false;
    AnswerMessage(value);
    return true;
}

bool TScriptedDialogService::LoadScript(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"Cannot read the dialog script %1: %2"_s.arg(fileName, file.errorString());
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Answers are added behind those already queued, and a bad line stops the load with the
        // lines before it still in the queue.
        if (!AddScriptLine(lines.at(i))) {
            if (error)
                *error = u"%1:%2: not a dialog answer: %3"_s.arg(fileName).arg(i + 1).arg(lines.at(i).trimmed());
            return false;
        }
    }
    return true;
}

QStringList TScriptedDialogService::Messages() const
{
    QStringList texts;
    for (const TDialogRecord &r : m_records) {
        if (r.kind == TDialogRecord::Message)
            texts.append(r.text);
    }
    return texts;
}

// Drops unused answers along with the records, so a new script has to be loaded after this call,
// not before it.
void TScriptedDialogService::Clear()
{
    m_answers.clear();
    m_records.clear();
    m_unanswered = 0;
}

int TScriptedDialogService::DefaultAnswer(int flags)
{
    // Uses the same button list and cap as the Qt message box, so an unanswered box returns the
    // button a user would find preselected: MB_OKCANCEL | MB_DEFBUTTON2 gives IDCANCEL.
    const ButtonSet set = ButtonsOf(flags);
    const int def = std::min<int>(DefaultIndex(flags), int(set.buttons.size()) - 1);
    return set.buttons.at(def).second;
}

// Looks only at the front of the queue, and an answer of another kind stays there. With a file
// answer ahead of IDYES, a message box gets its default and counts as unanswered, and IDYES is not
// reached until a file dialog has taken the file answer.
bool TScriptedDialogService::NextAnswerIs(Answer::Kind kind) const
{
    return !m_answers.isEmpty() && m_answers.constFirst().kind == kind;
}

int TScriptedDialogService::MessageBox(const QString &text, const QString &caption, int flags)
{
    TDialogRecord record{TDialogRecord::Message, text, caption, flags, 0, {}};
    if (NextAnswerIs(Answer::Button)) {
        record.answer = m_answers.takeFirst().button;
    } else {
        record.answer = DefaultAnswer(flags);
        ++m_unanswered;
    }
    m_records.append(record);
    return record.answer;
}

// An empty queued name and a missing answer both return an empty name, but only the missing one
// raises the unanswered count.
QString TScriptedDialogService::TakeFile(TDialogRecord::Kind kind, const TFileDialogRequest &request, int &filterIndex)
{
    TDialogRecord record{kind, request.Title, request.FileName, 0, 0, {}, 0};
    if (NextAnswerIs(Answer::File)) {
        const Answer answer = m_answers.takeFirst();
        if (answer.filterIndex > 0)
            filterIndex = answer.filterIndex;
        record.file = answer.file;
        // The filter has to be settled before this step: "report" with filter 2 of
        // "Text|*.txt|Table|*.csv" becomes "report.csv".
        if (kind == TDialogRecord::SaveFile && !record.file.isEmpty())
            record.file = Dialogs::CompletedFileName(record.file, request.Filter, filterIndex, request.DefaultExt);
        record.filterIndex = filterIndex;
    } else {
        ++m_unanswered;
    }
    m_records.append(record);
    return record.file;
}

QString TScriptedDialogService::OpenFileName(const TFileDialogRequest &request)
{
    // The open call cannot hand a filter back, so the choice goes into a local copy and survives
    // only in the record.
    int filterIndex = request.FilterIndex;
    return TakeFile(TDialogRecord::OpenFile, request, filterIndex);
}

QString TScriptedDialogService::SaveFileName(const TFileDialogRequest &request, int &filterIndex)
{
    return TakeFile(TDialogRecord::SaveFile, request, filterIndex);
}

bool TScriptedDialogService::PrinterSetup(QString &printerName)
{
    TDialogRecord record{TDialogRecord::PrinterSetup, printerName, {}, 0, 0, {}, 0};
    if (NextAnswerIs(Answer::Printer))
        record.file = m_answers.takeFirst().file;
    else
        ++m_unanswered;
    m_records.append(record);
    if (record.file.isEmpty())
        return false;
    printerName = record.file;
    return true;
}

bool TScriptedDialogService::InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    // Starts as a cancelled query holding the proposed text; a queued answer replaces both.
    // Success is read from the answer field, not from the text, so an empty entry still counts as
    // confirmed.
    TDialogRecord record{TDialogRecord::Input, prompt, caption, 0, IDCANCEL, value, 0};
    if (NextAnswerIs(Answer::Input)) {
        record.file = m_answers.takeFirst().file;
        record.answer = IDOK;
        value = record.file;
    } else {
        ++m_unanswered;
    }
    m_records.append(record);
    return record.answer == IDOK;
}

namespace Dialogs {

// The reference dangles once SetService has swapped the service out and its returned owner is
// gone, so fetch it anew for each call as the functions below do.
TDialogService &Service()
{
    return *CurrentService();
}

std::unique_ptr<TDialogService> SetService(std::unique_ptr<TDialogService> service)
{
    // Null brings back the Qt dialogs, which keeps a service in place for Service() to
    // dereference.
    if (!service)
        service = std::make_unique<TQtDialogService>();
    // After the swap the parameter holds the previous service. The caller owns it and can pass it
    // back later to restore it.
    std::swap(CurrentService(), service);
    return service;
}

int MessageBox(const QString &text, const QString &caption, int flags)
{
    return Service().MessageBox(text, caption, flags);
}

void ShowMessage(const QString &text)
{
    Service().MessageBox(text, QApplication::applicationDisplayName(), MB_OK);
}

QString GetOpenFileName(const TFileDialogRequest &request)
{
    return Service().OpenFileName(request);
}

QString GetSaveFileName(const TFileDialogRequest &request, int *chosenFilter)
{
    int filterIndex = std::max(1, request.FilterIndex);
    const QString fileName = Service().SaveFileName(request, filterIndex);
    if (chosenFilter) {
        // The extension of the name outranks the filter chosen: with "Text|*.txt|Table|*.csv" and
        // filter 1, "a.csv" reports 2. A cancelled dialog has no extension, so the caller then
        // receives filterIndex.
        const int typed = FilterIndexOfExtension(request.Filter, fileName);
        *chosenFilter = typed > 0 ? typed : filterIndex;
    }
    return fileName;
}

bool PrinterSetup(QString &printerName)
{
    return Service().PrinterSetup(printerName);
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    return Service().InputQuery(caption, prompt, value);
}

QString QtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    // Walks pairs of label and masks; a last label without masks is dropped. "Logs|*.log;*.txt"
    // becomes "Logs (*.log *.txt)", since Qt separates patterns with spaces.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(u';', u' ');
        const QString label = parts.at(i);
        result.append(label.contains(u'(') ? label : u"%1 (%2)"_s.arg(label, patterns));
    }
    return result.join(u";;"_s);
}

QString FilterExtension(const QString &filter, int filterIndex)
{
    const QStringList parts = filter.split(u'|');
    // Masks sit at the odd positions: entry 1 at 1, entry 2 at 3. Widening before the
    // multiplication keeps a large index from overflowing int ahead of the range check.
    const qsizetype at = qsizetype(filterIndex) * 2 - 1;
    if (filterIndex < 1 || at >= parts.size())
        return {};
    const QString mask = parts.at(at).section(u';', 0, 0).trimmed();
    if (!mask.startsWith(u"*."_s))
        return {};
    const QString extension = mask.mid(2);
    if (extension.isEmpty() || extension.contains(u'*') || extension.contains(u'?'))
        return {};
    return extension;
}

int FilterIndexOfExtension(const QString &filter, const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return 0;
    const QStringList parts = filter.split(u'|');
    // Here i is the odd position of a mask list, so i / 2 + 1 turns 1 into entry 1 and 3 into
    // entry 2. The first entry that matches wins.
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        const QStringList masks = parts.at(i).split(u';');
        for (const QString &mask : masks) {
            const QString extension = mask.trimmed();
            if (extension.startsWith(u"*."_s)
                && QStringView(extension).mid(2).compare(suffix, Qt::CaseInsensitive) == 0)
                return int(i / 2 + 1);
        }
    }
    return 0;
}

QString CompletedFileName(const QString &fileName, const QString &filter, int filterIndex, const QString &defaultExt)
{
    // An empty name stands for a cancelled dialog and has to stay empty; an added extension would
    // make it look like a chosen file. A name such as "v1.2" already has the suffix "2" and is
    // returned unchanged.
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    const QString extension = FilterExtension(filter, filterIndex);
    const QString added = extension.isEmpty() ? defaultExt : extension;
    return added.isEmpty() ? fileName : fileName + u'.' + added;
}

} // namespace Dialogs
