#pragma once

#include "moxframework_export.h"

#include <QList>
#include <QString>

/// An edit mask as the system writes it: the mask, then optionally ";" and
/// "0" or "1" (whether the literals are part of the masked text, default "1"),
/// then optionally ";" and the character shown for empty places (default "_").
/// Mask characters: "L" letter, "l" optional letter, "A" letter or digit, "a"
/// optional letter or digit, "C" any character, "c" optional character, "0"
/// digit, "9" optional digit, "#" optional digit or sign; ">" upper case, "<"
/// lower case, "<>" no conversion, "!" (ignored here), "\" takes the next
/// character literally, "_" is a literal blank; everything else is a literal.
class MOXFRAMEWORK_EXPORT TEditMask
{
public:
    TEditMask() = default;
    explicit TEditMask(const QString &mask);

    bool IsEmpty() const { return m_places.isEmpty(); }
    /// The mask as written.
    QString Text() const { return m_text; }
    /// The QLineEdit input mask that accepts the same input.
    QString QtInputMask() const { return m_qtMask; }
    bool SaveLiterals() const { return m_saveLiterals; }
    QChar Blank() const { return m_blank; }

    /// The masked text of a display text: the characters of the input places
    /// (empty places as blanks), with the literals when they are saved. Empty
    /// when every input place is empty.
    QString MaskedText(const QString &displayText) const;
    /// The display text of a masked text: its characters fill the input places
    /// in order (skipping its literals when they are saved); missing ones are
    /// blanks.
    QString DisplayText(const QString &maskedText) const;
    /// The characters of the input places alone (empty places as blanks),
    /// whether or not the literals are saved.
    QString InputText(const QString &displayText) const;
    /// The display text whose input places hold the characters of inputText.
    QString DisplayFromInput(const QString &inputText) const;

private:
    QString Masked(const QString &displayText, bool withLiterals) const;
    QString Display(const QString &text, bool withLiterals) const;

    struct Place
    {
        bool literal = false;
        QChar character; ///< the literal, or the mask character of an input place
    };

    QString m_text;
    QString m_qtMask;
    QList<Place> m_places;
    bool m_saveLiterals = true;
    QChar m_blank = u'_';
};
