// The options window's sign-off and note: their codes looked up in MOXDIA and
// MOXDJA, and picked with F2.

#include "report/RPBaseOptF.h"
#include "report/RPBaseOptF_p.h"

#include "base/urCommon.h"
#include "controls/urEdit.h"

#include "platform/ui/Dialogs.h"

using namespace Qt::StringLiterals;
using namespace RPBaseOptPrivate;

// ---- sign-off and note ---------------------------------------------------------------

bool TRPBaseOpt::SigninLookup(bool ShowMessage)
{
    // Clearing the titles first keeps an empty or unknown code from leaving those of an earlier
    // code on show.
    edtSignin->SetText(QString());
    const QString code = edtSigninID->Text().trimmed();
    if (code.isEmpty())
        return true;
    QString answer;
    LookupByCode(u"MOXDIA"_s, u"001"_s, {}, {u"DIA003"_s, u"DIA004"_s, u"DIA005"_s, u"DIA006"_s, u"DIA007"_s},
                 u"DIA001="_s + urCommon::QuotedStr(code), answer);
    // A code was given but no row came back: the edit is emptied as well, so the unknown code does
    // not stay in the window. False therefore means "not found", while an empty code has already
    // returned true above.
    if (answer.isEmpty()) {
        if (ShowMessage)
            Radical::ShowMessageByID(this, u"120001002"_s, {code}, MB_OK | MB_ICONEXCLAMATION);
        edtSigninID->SetText(QString());
        return false;
    }
    // The columns arrive parted by tabs and the titles are kept parted by ";;", so "A", tab, "B"
    // becomes "A;;B".
    edtSignin->SetText(answer.replace(kTab, u";;"_s));
    return true;
}

bool TRPBaseOpt::NoteLookup(bool ShowMessage)
{
    mmoNote->Clear();
    const QString code = edtNoteID->Text().trimmed();
    if (code.isEmpty())
        return true;
    QString answer;
    LookupByCode(u"MOXDJA"_s, u"001"_s, {}, {u"DJA002"_s, u"DJA003"_s, u"DJA004"_s},
                 u"DJA001="_s + urCommon::QuotedStr(code), answer);
    if (answer.isEmpty()) {
        if (ShowMessage)
            Radical::ShowMessageByID(this, u"120001003"_s, {code}, MB_OK | MB_ICONEXCLAMATION);
        edtNoteID->SetText(QString());
        return false;
    }
    // Each column becomes a line of its own in the note.
    mmoNote->SetText(answer.replace(kTab, u"\r"_s));
    return true;
}

void TRPBaseOpt::edtSigninIDExit(QObject *)
{
    // Leaving an unedited code runs no query and shows no message.
    if (edtSigninID->IsChanged())
        SigninLookup(true);
}

void TRPBaseOpt::edtNoteIDExit(QObject *)
{
    if (edtNoteID->IsChanged())
        NoteLookup(true);
}

void TRPBaseOpt::KeyF2(quint16 &Key, QWidget *ActiveControl)
{
    TfrmRadical::KeyF2(Key, ActiveControl);
    if (ActiveControl != edtSigninID && ActiveControl != edtNoteID)
        return;
    const bool signin = ActiveControl == edtSigninID;
    QString answer;
    // Both lists ask for the code column first, because the code is split off the front of the row
    // below.
    if (signin)
        OpenLookup(u"MOXDIA"_s, u"001"_s, {},
                   {u"DIA001"_s, u"DIA003"_s, u"DIA004"_s, u"DIA005"_s, u"DIA006"_s, u"DIA007"_s}, false, answer);
    else
        OpenLookup(u"MOXDJA"_s, u"001"_s, {}, {u"DJA001"_s, u"DJA002"_s, u"DJA003"_s, u"DJA004"_s}, false, answer);
    // With an empty answer, code and text stay as they were.
    if (answer.isEmpty())
        return;
    QString rest = FirstRow(answer);
    // A row of "01", "A" and "B" parted by tabs gives the code "01" and leaves "A" and "B" in
    // rest, which fill the text without a second lookup.
    const QString code = urCommon::FetchToken(rest, kTab);
    if (signin) {
        edtSigninID->SetText(code);
        edtSignin->SetText(rest.replace(kTab, u";;"_s));
    } else {
        edtNoteID->SetText(code);
        mmoNote->SetText(rest.replace(kTab, u"\r"_s));
    }
}
