/*
 * Turns a text that names a database into connection settings, and settings back into a text for
 * display. Parse tries three forms in order: a PostgreSQL address, libpq's key=value pairs, and
 * finally a file path. Problems are collected in one local message, and settings are returned only
 * if it stays empty.
 */
#include "outside/host_app/HostConnection.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// A key counts at the start of the text or after a space. Text with none of these keys, such as
// "schema=a" alone, is taken as a file path by Parse.
bool LooksLikeKeyValue(const QString &text)
{
    static const QStringView keys[] = {u"host=", u"hostaddr=", u"dbname=", u"port=", u"user="};
    const QString t = text.trimmed();
    for (QStringView k : keys) {
        if (t.startsWith(k, Qt::CaseInsensitive) || t.contains(u' ' + k.toString(), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// libpq's key=value form; values may be single-quoted with \' and \\ inside.
bool ParseKeyValue(const QString &text, THostConnection &c, QString &error)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        if (i >= n)
            break;
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0) {
            error = u"\"%1\" is not key=value"_s.arg(text.mid(i).section(u' ', 0, 0));
            return false;
        }
        // The key is everything up to the next "=", trimmed, and spaces after the sign are skipped
        // too, so "host = db1" reads like "host=db1".
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        while (i < n && text[i].isSpace())
            ++i;
        QString value;
        if (i < n && text[i] == u'\'') {
            ++i;
            while (i < n && text[i] != u'\'') {
                // Steps over the backslash so that the next character is taken literally; an
                // escaped quote therefore does not end the value.
                if (text[i] == u'\\' && i + 1 < n)
                    ++i;
                value += text[i++];
            }
            if (i >= n) {
                error = u"unterminated quoted value of %1"_s.arg(key);
                return false;
            }
            ++i;
        } else {
            while (i < n && !text[i].isSpace())
                value += text[i++];
        }
        // host and hostaddr fill the same field, and the later one wins. Keys not listed here are
        // skipped without an error.
        if (key == u"host"_s || key == u"hostaddr"_s) {
            c.Host = value;
        } else if (key == u"port"_s) {
            bool ok = false;
            c.Port = value.toInt(&ok);
            if (!ok) {
                error = u"port \"%1\" is not a number"_s.arg(value);
                return false;
            }
        } else if (key == u"dbname"_s) {
            c.Database = value;
        } else if (key == u"user"_s) {
            c.User = value;
        } else if (key == u"password"_s) {
            c.Password = value;
        } else if (key == u"schema"_s) {
            c.Schema = value;
        }
    }
    return true;
}

} // namespace

std::optional<THostConnection> THostConnection::Parse(const QString &text, const QString &baseDir, QString *error)
{
    THostConnection c;
    QString why;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        why = u"no database is named"_s;
    } else if (t.startsWith(u"postgres://"_s, Qt::CaseInsensitive)
               || t.startsWith(u"postgresql://"_s, Qt::CaseInsensitive)) {
        const QUrl url(t, QUrl::StrictMode);
        if (!url.isValid()) {
            why = u"the PostgreSQL address is not valid: "_s + url.errorString();
        } else {
            c.Backend = TSqlBackend::PostgreSQL;
            c.Host = url.host();
            // 5432 is PostgreSQL's standard port, used when the address names none.
            c.Port = url.port(5432);
            // The path begins with a slash: "/sales" gives the database "sales".
            c.Database = url.path().mid(1);
            c.User = url.userName();
            c.Password = url.password();
            c.Schema = QUrlQuery(url).queryItemValue(u"schema"_s, QUrl::FullyDecoded);
        }
    } else if (LooksLikeKeyValue(t)) {
        c.Backend = TSqlBackend::PostgreSQL;
        // The result can be ignored because each failure also sets why, which is tested below.
        ParseKeyValue(t, c, why);
    } else {
        // An absolute path stays as it is; a relative one is resolved against baseDir, not the
        // process's working directory.
        c.File = QDir(baseDir).absoluteFilePath(t);
    }
    if (why.isEmpty() && c.Backend == TSqlBackend::PostgreSQL && c.Host.isEmpty())
        c.Host = u"localhost"_s;
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return c;
}

QString THostConnection::DisplayText() const
{
    if (Backend == TSqlBackend::SQLite)
        return File;
    QString text = u"postgresql://"_s;
    if (!User.isEmpty())
        text += User + u'@';
    text += Host + u':' + QString::number(Port) + u'/' + Database;
    if (!Schema.isEmpty())
        text += u"?schema="_s + Schema;
    return text;
}
