/*
 * Checks the options, lays out folders and ini files, and then, per chosen company, settles a
 * connection text, opens the database and lets DemoSeed create and fill the tables. The pairs of
 * company and connection text collected on the way go into the installation's settings, which are
 * saved after the last company has been filled. A step that fails leaves Create through one
 * lambda, which reports the reason and undoes a newly made folder. Module files are copied last
 * and do not affect the result.
 */
#include "demo/DemoInstallation.h"

#include "outside/host_app/HostConnection.h"
#include "outside/host_app/HostDatabase.h"
#include "outside/host_app/Installation.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <array>

using namespace Qt::StringLiterals;

namespace DemoInstallation {

namespace {

// Starts from an empty IniFile, so just the given triples of section, key and value are handed to
// saveAs, which reports through error.
bool WriteIni(const QString &fileName, const QList<std::array<QString, 3>> &entries, QString *error)
{
    IniFile ini;
    for (const auto &[section, key, value] : entries)
        ini.writeString(section, key, value);
    return ini.saveAs(fileName, error);
}

// The writes are chained through ok: after the first failure the later ones are not attempted, so
// error keeps the first reason.
bool WriteSettingsFiles(const TInstallation &installation, QString *error)
{
    // The margins of the daily income report, as the margin dialog stores them.
    bool ok = WriteIni(installation.Folder(TInstallation::RptFormat) + u"MarginSettings.ini"_s,
                       {{{u"optkqdrp11"_s, u"Left Margin"_s, u"10"_s}},
                        {{u"optkqdrp11"_s, u"Top Margin"_s, u"10"_s}},
                        {{u"optkqdrp11"_s, u"ZoomToA4"_s, u"T"_s}}, // A4, as a Taiwanese company prints
                        {{u"optkqdrp11"_s, u"PrintTotalCount"_s, u"F"_s}},
                        {{u"optkqdrp11"_s, u"PrintBlack"_s, u"F"_s}}},
                       error);
    // Matching rules and the product ini files live in the system folder.
    ok = ok
         && WriteIni(installation.Root() + u"/Match.ini"_s,
                     {{{u"Product"_s, u"DA1"_s, u"商業版"_s}}, {{u"Product"_s, u"DA2"_s, u"物流版"_s}}}, error);
    // Both products get the same three captions, one file each: DA1.ini and DA2.ini in the root
    // folder.
    for (const QString &product : {u"DA1"_s, u"DA2"_s}) {
        ok = ok
             && WriteIni(installation.Root() + u'/' + product + u".ini"_s,
                         {{{u"FIELD"_s, u"KEA001CAP"_s, u"銷貨單號"_s}},
                          {{u"FIELD"_s, u"KEA003CAP"_s, u"銷貨日期"_s}},
                          {{u"FIELD"_s, u"KEB006CAP"_s, u"倉庫"_s}}},
                         error);
    }
    return ok;
}

// Modules are optional. An empty ModulesFrom copies none, a name not found there is skipped, and
// the outcome of a copy decides only whether progress hears of it.
void CopyModules(const TDemoOptions &options, const TInstallation &installation,
                 const std::function<void(const QString &)> &progress)
{
    if (options.ModulesFrom.isEmpty())
        return;
    const QStringList files = ModuleFiles();
    for (const QString &file : files) {
        const QString source = QDir(options.ModulesFrom).absoluteFilePath(file);
        if (!QFileInfo::exists(source))
            continue;
        // The copy stands left of the &&, so it takes place even when no progress function was
        // given.
        if (Files::copyFileOver(source, installation.Folder(TInstallation::Bin) + file) && progress)
            progress(u"module %1 copied into BIN"_s.arg(file));
    }
}

} // namespace

QStringList ModuleFiles()
{
    QStringList files;
    // Each module is listed with and without the "lib" prefix, such as libkqdrp11.so and
    // kqdrp11.so, so either file name is found.
    for (const QString &name : {u"kqdrp11"_s, u"kqdsi01"_s, u"VKBmpToFile"_s, u"Sendora"_s, u"MOXIMG"_s})
        files << u"lib"_s + name + u".so"_s << name + u".so"_s;
    return files;
}

QList<TDemoCompany> Companies(const TDemoOptions &options)
{
    TDemoCompany one;
    one.Id = u"DEMO1"_s;
    one.Name = u"台灣示範貿易股份有限公司"_s;
    one.ProductType = u"DA1"_s;
    TDemoCompany two;
    two.Id = u"DEMO2"_s;
    two.Name = u"大華示範物流股份有限公司"_s;
    two.ProductType = u"DA2"_s;
    two.RocCalendar = true;
    QList<TDemoCompany> companies;
    quint64 offset = 0;
    for (TDemoCompany c : {one, two}) {
        // Doubling the seed keeps the companies of different runs apart: seed 1 gives 2 and 3,
        // seed 2 gives 4 and 5. The offset also advances for a company that is filtered out below,
        // so DEMO2 gets the same data alone as together with DEMO1.
        c.Seed = options.Seed * 2 + offset++;
        c.Lines = options.Lines;
        c.From = options.From;
        c.Days = options.Days;
        // Unknown names in the filter are passed over; Create objects only when no company is
        // left.
        if (options.Companies.isEmpty() || options.Companies.contains(c.Id, Qt::CaseInsensitive))
            companies.append(c);
    }
    return companies;
}

bool Create(const TDemoOptions &options, QString *error, const std::function<void(const QString &)> &progress)
{
    // A failed run leaves no half-made installation behind: a folder it
    // created goes again (a renewed one keeps what it held).
    const bool existed = QFileInfo::exists(options.Out);
    // Returns false so that callers can write return fail(...). The test for an empty Out matters
    // because QDir takes an empty path as the current directory, which would then be deleted.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        if (!existed && !options.Out.isEmpty())
            QDir(options.Out).removeRecursively();
        return false;
    };
    if (options.Out.isEmpty())
        return fail(u"no installation folder is given"_s);
    // Zero lines are allowed and give a company without sales. At least one day is needed because
    // the generator uses Days - 1 as the last day.
    if (options.Lines < 0 || options.Days < 1 || !options.From.isValid())
        return fail(u"the number of lines, the days and the first date must be valid"_s);
    const QList<TDemoCompany> companies = Companies(options);
    if (companies.isEmpty())
        return fail(
            u"none of the companies %1 is a demo company (DEMO1, DEMO2)"_s.arg(options.Companies.join(u", "_s)));

    TInstallation installation(options.Out);
    QString why;
    if (!installation.CreateFolders(&why) || !WriteSettingsFiles(installation, &why))
        return fail(why);

    QList<std::pair<QString, QString>> settings;
    for (const TDemoCompany &company : companies) {
        QString setting;
        if (options.Database.isEmpty()) {
            // The setting is relative to the root, so it holds no absolute path. An old database
            // file is removed so that the company starts from a new one.
            setting = TInstallation::FolderName(TInstallation::Data) + u'/' + company.Id + u".db"_s;
            QFile::remove(installation.Root() + u'/' + setting);
        } else {
            std::optional<THostConnection> server = THostConnection::Parse(options.Database, installation.Root(), &why);
            if (!server)
                return fail(why);
            if (server->Backend != TSqlBackend::PostgreSQL)
                return fail(u"--db names no PostgreSQL server: %1"_s.arg(options.Database));
            // One schema per company, such as demo1, lets the companies share a server.
            server->Schema = company.Id.toLower();
            setting = server->DisplayText(); // the password stays out of MOX.ini
        }
        // Connects through the same text that goes into the settings, so a text that cannot be
        // parsed stops the run here.
        std::optional<THostConnection> connection = THostConnection::Parse(setting, installation.Root(), &why);
        if (!connection)
            return fail(why);
        if (!options.Database.isEmpty()) {
            // The display text carries no password, so it is taken from the option again. That
            // text was parsed successfully above with the same root, hence no check before the
            // dereference.
            connection->Password = THostConnection::Parse(options.Database, installation.Root())->Password;
        }
        THostDatabase database;
        if (!database.Open(*connection, true, &why))
            return fail(why);
        QElapsedTimer timer;
        timer.start();
        if (!DemoSeed::CreateSchema(database, &why) || !DemoSeed::Fill(database, company, &why))
            return fail(u"%1: %2"_s.arg(company.Id, why));
        if (progress)
            progress(u"%1 (%2, %3): %4 sales lines in %5 ms"_s
                         .arg(company.Id, company.ProductType, connection->DisplayText())
                         .arg(company.Lines)
                         .arg(timer.elapsed()));
        Files::forceFolders(installation.Folder(TInstallation::LastCnd) + company.Id);
        settings.append({company.Id, setting});
    }
    installation.SetCompanies(settings);
    // The list has at least one entry, since an empty choice of companies was refused above. With
    // DEMO2 alone chosen, DEMO2 becomes the default.
    installation.SetDefaultCompany(settings.first().first);
    installation.SetDefaultUser(u"ADMIN"_s);
    // The demo company works in Traditional Chinese, whatever the machine's locale.
    installation.SetLocale(u"zh_TW"_s);
    if (!installation.Save(&why))
        return fail(why);
    CopyModules(options, installation, progress);
    return true;
}

} // namespace DemoInstallation
