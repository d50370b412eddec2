#pragma once

#include "moxframework_export.h"

#include "host/LibXML.h"

#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/core/Persistent.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class IniFile;

/// A source of matching rules: sections of "ident=value" lines.
class TurCostomMatcher : public TPersistent
{
    Q_OBJECT

public:
    explicit TurCostomMatcher(QObject *parent = nullptr);
    ~TurCostomMatcher() override;

    /// Replaces the rules with the file's; a missing file gives no rules.
    virtual void LoadFromFile(const QString &fileName) = 0;
    /// Fills list with "value<TAB>ident" for each line of the section, in file
    /// order. With no rules loaded the list is left unchanged.
    virtual void ReadSection(const QString &section, QStringList &list) = 0;
    /// The value of ident in the section; empty when missing.
    virtual QString ReadString(const QString &section, const QString &ident) = 0;
};

/// Matching rules held in an in-memory ini file (case-insensitive sections
/// and keys, a line split at its first "=").
class MOXFRAMEWORK_EXPORT TurIniMatcher : public TurCostomMatcher
{
    Q_OBJECT

public:
    explicit TurIniMatcher(QObject *parent = nullptr);
    ~TurIniMatcher() override;

    void LoadFromFile(const QString &fileName) override;
    void ReadSection(const QString &section, QStringList &list) override;
    QString ReadString(const QString &section, const QString &ident) override;

private:
    std::unique_ptr<IniFile> FIniFile;
};

/// The host connector and holder of the context document, one per base window
/// (its owner).
///
/// Host side: on construction the handlers of the event properties
/// "OnLoadData", "OnLoadForm" and "onAppExcep" are taken from the host's main
/// form (the application's main form unless that is the owner; the owner when
/// there is no main form). Requests go to them as XML packets, synchronously;
/// exceptions of the handlers propagate. A request without a bound handler
/// leaves its result empty.
///
/// Document side: the context document (root MOX, one element per section,
/// sections addressed by index), read and written by section and key, the
/// values passed by an opening program (section Recive), the matching rules of
/// "Match.ini" and the product ini file.
class MOXFRAMEWORK_EXPORT TurDecoder : public TComponentObject
{
    Q_OBJECT

public:
    /// Section indices of the context document.
    enum TSection : int {
        ConnectInfo = 0,
        UsrInfo = 1,
        CompanyInfo = 2,
        PathInfo = 3,
        AppInfo = 5,
        Recive = 6,
        CommonInfo = 7,
        Response = 8,
    };

    /// Binds the host's handlers and loads the default document.
    explicit TurDecoder(TComponent *owner);
    ~TurDecoder() override;

    /// The element name of a section index; empty for an index without section.
    static QString SectionName(int section);

    // --- host side ------------------------------------------------------------

    /// Calls "OnLoadData" with the owner as Sender. result is emptied first.
    void SendRequest(int kind, const QString &request, QString &result);
    /// Sends the SQL packet of the statement (kind 0). readOnly marks SQL a
    /// user typed: the host runs it in a read-only transaction
    /// (HostEvents::ReadOnlyAttribute).
    void RequestSql(const QString &sql, int maxRows, QString &result, bool readOnly = false);
    /// The filter packet of a data request; nothing is sent.
    QString BuildFilterPacket(const QString &filter, const QString &orderBy, int maxRows) const;
    /// Sends the code packet (kind 1) for the code table name and identifier,
    /// with the values numbered from 1 and, when not empty, the filter.
    void RequestCode(const QString &tableName, const QString &id, QString &result, int maxRows = -1,
                     const QString &orderBy = {}, const QStringList &values = {}, const QString &filter = {});
    /// Asks for the descriptive text of a program (kind 8).
    void RequestVersionText(const QString &programName, QString &result);
    /// Asks for the text of a nine-digit message identifier (kind 9).
    void RequestMessage(const QString &messageId, QString &result);
    /// Appends a parameter element to the block of the next form request;
    /// startNew empties the block first.
    void AddParam(const QString &name, const QString &value, bool startNew);
    /// The parameter block built so far. It lives until the next AddParam with startNew.
    QString Params() const { return FParams; }
    /// Calls "OnLoadForm" with the form name, the owner, the parameter block
    /// and mode 1. result is emptied first.
    void OpenForm(const QString &formName, QString &result);

    /// The component whose event properties were bound, or nullptr.
    QObject *HostForm() const { return FHostForm.data(); }
    TMethod OnLoadData() const { return FOnLoadData; }
    TMethod OnLoadForm() const { return FOnLoadForm; }
    /// The host's handler of unhandled exceptions (installed by the base window).
    TMethod OnAppExcep() const { return FOnAppExcep; }

    // --- document side ----------------------------------------------------------

    /// Replaces the document by the parsed text; empty text loads the default
    /// document. Raises EXmlError when the text does not parse; the previous
    /// document stays.
    void LoadContext(const QString &text);
    /// The value of key in the section; empty when the section is missing.
    /// A key held neither as attribute nor as CDATA child leaves an empty child
    /// element of that name in the section.
    QString GetValue(int section, const QString &key);
    /// With clear set the section is emptied (created at the end when missing).
    /// Unless clear is set with an empty value, the value is written as the
    /// attribute key; a missing section is not created for that.
    void SetValue(int section, const QString &key, bool clear, const QString &value);
    /// Replaces the section element by an empty one at the end of the root.
    void ClearSection(int section);
    /// Replaces the section element by one with the inner XML text, appended
    /// at the end of the root. Raises EXmlError when the text does not parse;
    /// the document is then unchanged.
    void ReplaceSection(int section, const QString &inner);
    /// The whole document as XML text.
    QString GetContextXml() const;
    /// The CDATA value passed by the opening program under Recive (created when missing).
    QString GetReciveValue(const QString &name);
    /// Loads "Match.ini" from the custom folder, else from the system folder;
    /// when neither exists the rules stay as they were.
    void LoadMatchRules();
    /// The matching rule of ident in the section; empty when missing.
    virtual QString MatchValue(const QString &section, const QString &ident);
    /// Opens the product ini file (the product type's ".ini" in the custom,
    /// else the system folder); none when neither exists or it cannot be read.
    void OpenProductIni();
    /// The product ini file, or nullptr.
    IniFile *ProductIni() const { return FProductIni.get(); }
    bool HasMatcher() const { return FMatcher != nullptr; }
    TurCostomMatcher *Matcher() const { return FMatcher.get(); }
    /// The context document (never empty).
    TXmlDocument Document() const { return FDocument; }

private:
    static TXmlDocument DefaultDocument();
    pugi::xml_node SectionNode(int section) const;
    QString FolderValue(const QString &key);

    QPointer<QObject> FHostForm;
    TMethod FOnLoadData;
    TMethod FOnLoadForm;
    TMethod FOnAppExcep;
    QString FParams;

    TXmlDocument FDocument;
    std::unique_ptr<TurIniMatcher> FMatcher;
    std::unique_ptr<IniFile> FProductIni;
};
