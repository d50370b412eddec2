/*
 * Parses a mask once into two parallel results: m_qtMask, which QLineEdit enforces during typing,
 * and m_places, with one entry per display position. The conversions between display, masked and
 * input text walk m_places alone and match it by index with the display text. Case markers
 * therefore go into m_qtMask only, because they take up no position.
 */
#include "controls/EditMask.h"

using namespace Qt::StringLiterals;

namespace {

// The input-place character of QLineEdit for a mask character, or a null QChar.
QChar QtPlace(QChar c)
{
    switch (c.unicode()) {
    case u'L':
        return u'A';
    case u'l':
        return u'a';
    case u'A':
        return u'N';
    case u'a':
        return u'n';
    case u'C':
        return u'X';
    case u'c':
        return u'x';
    // The digit codes trade places: "0" demands a digit, which Qt writes as "9", and "9" merely
    // allows one, which Qt writes as "0".
    case u'0':
        return u'9';
    case u'9':
        return u'0';
    case u'#':
        return u'#';
    default:
        return {};
    }
}

bool IsQtMetaCharacter(QChar c)
{
    static const QString meta = u"AaNnXx90Dd#HhBb><!\\[]{};"_s;
    return meta.contains(c);
}

// The positions of the two unescaped field separators from the end, if any.
QList<qsizetype> FieldSeparators(const QString &mask)
{
    QList<qsizetype> separators;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask.at(i) == u'\\') {
            ++i;
            continue;
        }
        if (mask.at(i) == u';')
            separators.append(i);
    }
    // Only the last two separators delimit fields, so in "00;00;0;*" the first ";" stays in the
    // body as a literal.
    while (separators.size() > 2)
        separators.removeFirst();
    return separators;
}

} // namespace

TEditMask::TEditMask(const QString &mask) : m_text(mask)
{
    const QList<qsizetype> separators = FieldSeparators(mask);
    QString body = mask;
    if (!separators.isEmpty()) {
        // For "00/00;0;*" the separators are at 5 and 7, giving the body "00/00", the flag "0" and
        // the blank "*". Any flag other than "0", even an empty one, keeps the literals.
        body = mask.left(separators.first());
        const qsizetype flagEnd = separators.size() > 1 ? separators.at(1) : mask.size();
        const QString flag = mask.mid(separators.first() + 1, flagEnd - separators.first() - 1);
        m_saveLiterals = flag.trimmed() != u"0";
        if (separators.size() > 1 && separators.at(1) + 1 < mask.size())
            m_blank = mask.at(separators.at(1) + 1);
    }
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'\\' && i + 1 < body.size()) {
            const QChar literal = body.at(++i);
            m_places.append({true, literal});
            m_qtMask += IsQtMetaCharacter(literal) ? QString(u'\\') + literal : QString(literal);
        } else if (c == u'<' && i + 1 < body.size() && body.at(i + 1) == u'>') {
            // The pair is tested before a single "<" and consumed whole; otherwise it would switch
            // to lower and then upper case.
            ++i;
            m_qtMask += u'!';
        } else if (c == u'>' || c == u'<') {
            m_qtMask += c;
        } else if (c == u'!') {
            // Trimming of leading blanks has no counterpart; the places stay as they are.
        } else if (const QChar place = QtPlace(c); !place.isNull()) {
            m_places.append({false, c});
            m_qtMask += place;
        } else {
            // Only a bare "_" becomes a blank; "\_" was taken by the escape branch and stays an
            // underscore.
            const QChar literal = c == u'_' ? QChar(u' ') : c;
            m_places.append({true, literal});
            m_qtMask += IsQtMetaCharacter(literal) ? QString(u'\\') + literal : QString(literal);
        }
    }
    if (!m_places.isEmpty())
        m_qtMask += u';' + QString(m_blank);
}

QString TEditMask::MaskedText(const QString &displayText) const
{
    return Masked(displayText, m_saveLiterals);
}

QString TEditMask::InputText(const QString &displayText) const
{
    return Masked(displayText, false);
}

QString TEditMask::DisplayText(const QString &maskedText) const
{
    return Display(maskedText, m_saveLiterals);
}

QString TEditMask::DisplayFromInput(const QString &inputText) const
{
    return Display(inputText, false);
}

QString TEditMask::Masked(const QString &displayText, bool withLiterals) const
{
    QString result;
    bool anyInput = false;
    for (qsizetype i = 0; i < m_places.size(); ++i) {
        const Place &place = m_places.at(i);
        if (place.literal) {
            if (withLiterals)
                result += place.character;
            continue;
        }
        // A display text shorter than the mask counts as empty in its missing places.
        const QChar c = i < displayText.size() ? displayText.at(i) : m_blank;
        if (c == m_blank) {
            result += u' ';
        } else {
            result += c;
            anyInput = true;
        }
    }
    // With "00/00" and literals saved, "1_/2_" gives "1 /2 ", but "__/__" gives an empty string,
    // not the bare literals.
    return anyInput ? result : QString();
}

QString TEditMask::Display(const QString &text, bool withLiterals) const
{
    QString result;
    qsizetype next = 0;
    for (const Place &place : m_places) {
        if (place.literal) {
            result += place.character;
            // The text's own literal is stepped over, not compared. Both "12/34" with literals and
            // "1234" without them display as "12/34".
            if (withLiterals)
                ++next;
            continue;
        }
        const QChar c = next < text.size() ? text.at(next) : QChar(u' ');
        ++next;
        result += c == u' ' ? m_blank : c;
    }
    return result;
}
