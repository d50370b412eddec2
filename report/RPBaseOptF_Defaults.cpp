// What the options window offers by itself: the tool bar's tooltips in
// words, the focus in the first condition field when it opens, and a file
// name for the save dialogs.
#include "report/RPBaseOptF.h"

#include "controls/urPage.h"
#include "host/urDecoder.h"
#include "report/RPToolbarT.h"

using namespace Qt::StringLiterals;

void TRPBaseOpt::DoShow()
{
    TfrmRadical::DoShow();
    // The buttons' hints are message identifiers: the host has their texts.
    if (FToolbar && FDecoder && !FToolbar->HasHintTexts()) {
        FToolbar->SetHintTexts([this](const QString &MessageID) {
            QString text;
            FDecoder->RequestMessage(MessageID, text);
            return text;
        });
    }
    // The first field of the conditions' tab that takes the Tab key, in tab order.
    QWidget *field = tbsBase;
    while ((field = field->nextInFocusChain()) && field != tbsBase) {
        if (!tbsBase->isAncestorOf(field))
            continue;
        if ((field->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && field->isEnabled() && field->isVisibleTo(this)) {
            field->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TRPBaseOpt::GetDateRange(QString &, QString &) const {}

QString TRPBaseOpt::SuggestedFileName(const QString &Extension) const
{
    QString from;
    QString to;
    GetDateRange(from, to);
    return RPBaseOptF::ReportFileName(Caption(), from, to, Extension);
}

namespace RPBaseOptF {

QString FileNamePart(const QString &Text)
{
    static const QString forbidden = u"/\\:*?\"<>|"_s;
    QString part = Text.trimmed();
    for (QChar &c : part) {
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            c = u'-';
    }
    return part;
}

QString ReportFileName(const QString &Title, const QString &From, const QString &To, const QString &Extension)
{
    QString name = FileNamePart(Title);
    if (!From.trimmed().isEmpty() || !To.trimmed().isEmpty())
        name += u' ' + FileNamePart(From) + u'~' + FileNamePart(To);
    name = name.trimmed();
    if (name.isEmpty())
        return {};
    return Extension.isEmpty() ? name : name + u'.' + Extension;
}

} // namespace RPBaseOptF
