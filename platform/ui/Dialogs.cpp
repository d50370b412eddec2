#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

TDialogService::~TDialogService() = default;

namespace {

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
    QMessageBox box(IconOf(flags), caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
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
    return set.buttons.constFirst().second;
}

QString TQtDialogService::OpenFileName(const TFileDialogRequest &request)
{
    const QString start = request.FileName.isEmpty()
        ? request.InitialDir
        : QDir(request.InitialDir).filePath(request.FileName);
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), request.Title, start,
                                        Dialogs::QtFilter(request.Filter));
}

QString TQtDialogService::SaveFileName(const TFileDialogRequest &request)
{
    const QString start = request.FileName.isEmpty()
        ? request.InitialDir
        : QDir(request.InitialDir).filePath(request.FileName);
    QFileDialog::Options options;
    if (!request.OverwritePrompt)
        options |= QFileDialog::DontConfirmOverwrite;
    QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), request.Title,
                                                  start, Dialogs::QtFilter(request.Filter),
                                                  nullptr, options);
    if (!chosen.isEmpty() && !request.DefaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += u'.' + request.DefaultExt;
    return chosen;
}

void TScriptedDialogService::AnswerMessage(int answer)
{
    m_answers.append(Answer{false, answer, {}});
}

void TScriptedDialogService::AnswerFile(const QString &fileName)
{
    m_answers.append(Answer{true, 0, fileName});
}

bool TScriptedDialogService::AddScriptLine(const QString &rawLine)
{
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(u'#'))
        return true;
    if (line.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        AnswerFile(line.mid(5).trimmed());
        return true;
    }
    static const QList<QPair<QString, int>> names = {
        {QStringLiteral("IDOK"), IDOK},       {QStringLiteral("IDCANCEL"), IDCANCEL},
        {QStringLiteral("IDABORT"), IDABORT}, {QStringLiteral("IDRETRY"), IDRETRY},
        {QStringLiteral("IDIGNORE"), IDIGNORE}, {QStringLiteral("IDYES"), IDYES},
        {QStringLiteral("IDNO"), IDNO},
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
            *error = QStringLiteral("Cannot read the dialog script %1: %2").arg(fileName, file.errorString());
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (!AddScriptLine(lines.at(i))) {
            if (error)
                *error = QStringLiteral("%1:%2: not a dialog answer: %3").arg(fileName).arg(i + 1).arg(lines.at(i).trimmed());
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

void TScriptedDialogService::Clear()
{
    m_answers.clear();
    m_records.clear();
    m_unanswered = 0;
}

int TScriptedDialogService::DefaultAnswer(int flags)
{
    const ButtonSet set = ButtonsOf(flags);
    const int def = std::min<int>(DefaultIndex(flags), int(set.buttons.size()) - 1);
    return set.buttons.at(def).second;
}

int TScriptedDialogService::MessageBox(const QString &text, const QString &caption, int flags)
{
    TDialogRecord record{TDialogRecord::Message, text, caption, flags, 0, {}};
    if (!m_answers.isEmpty() && !m_answers.constFirst().isFile) {
        record.answer = m_answers.takeFirst().button;
    } else {
        record.answer = DefaultAnswer(flags);
        ++m_unanswered;
    }
    m_records.append(record);
    return record.answer;
}

QString TScriptedDialogService::TakeFile(TDialogRecord::Kind kind, const TFileDialogRequest &request)
{
    TDialogRecord record{kind, request.Title, request.FileName, 0, 0, {}};
    if (!m_answers.isEmpty() && m_answers.constFirst().isFile) {
        record.file = m_answers.takeFirst().file;
    } else {
        ++m_unanswered;
    }
    m_records.append(record);
    return record.file;
}

QString TScriptedDialogService::OpenFileName(const TFileDialogRequest &request)
{
    return TakeFile(TDialogRecord::OpenFile, request);
}

QString TScriptedDialogService::SaveFileName(const TFileDialogRequest &request)
{
    return TakeFile(TDialogRecord::SaveFile, request);
}

namespace Dialogs {

TDialogService &Service()
{
    return *CurrentService();
}

std::unique_ptr<TDialogService> SetService(std::unique_ptr<TDialogService> service)
{
    if (!service)
        service = std::make_unique<TQtDialogService>();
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

QString GetSaveFileName(const TFileDialogRequest &request)
{
    return Service().SaveFileName(request);
}

QString QtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(u';', u' ');
        const QString label = parts.at(i);
        result.append(label.contains(u'(') ? label : QStringLiteral("%1 (%2)").arg(label, patterns));
    }
    return result.join(QStringLiteral(";;"));
}

} // namespace Dialogs
