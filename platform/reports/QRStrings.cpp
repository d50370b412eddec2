/*
 * Holds a list of lines and emits Changed when it is altered; SetText splits a text and passes the
 * result to SetStrings, which ignores an equal list.
 */
#include "platform/reports/QRStrings.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

TQRStrings::TQRStrings(QObject *parent) : TPersistent(parent) {}

TQRStrings::~TQRStrings() = default;

void TQRStrings::SetStrings(const QStringList &strings)
{
    if (m_strings == strings)
        return;
    m_strings = strings;
    Q_EMIT Changed();
}

void TQRStrings::Add(const QString &line)
{
    m_strings.append(line);
    Q_EMIT Changed();
}

void TQRStrings::Clear()
{
    if (m_strings.isEmpty())
        return;
    m_strings.clear();
    Q_EMIT Changed();
}

QString TQRStrings::Text() const
{
    return m_strings.join(u'\n');
}

void TQRStrings::SetText(const QString &text)
{
    // Splitting an empty text would give one empty line instead of none.
    if (text.isEmpty()) {
        Clear();
        return;
    }
    // CR LF comes first, or it would count as two breaks. "a\r\nb\r\n" gives a and b.
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line; it does not start an empty one.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    SetStrings(lines);
}
