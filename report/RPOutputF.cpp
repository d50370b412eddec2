/*
 * Turns the prepared pages of one report format into exported files, page pictures, e-mails or
 * faxes. Pictures and sending first ask PagesReady and, if needed, run PreparePages, which drives
 * the engine's Preview under a progress window that can be cancelled; a picture job frees the
 * pages again only if it prepared them itself. The two outside libraries are looked up through
 * ModuleFile in the BIN folder and stay loaded for the length of one call. Temporary states such
 * as disabled windows, the replaced preview event and the open log are undone by destructors of
 * local objects, so early returns and exceptions restore them too.
 */
#include "report/RPOutputF.h"

#include "base/Radical.h"
#include "base/urCommon.h"
#include "host/urDecoder.h"
#include "report/RPBaseFmtF.h"
#include "report/RPConvPicF.h"
#include "report/RPLayoutOwner.h"
#include "report/contracts/BmpToFile.h"
#include "report/contracts/SendOut.h"

#include "platform/core/Application.h"
#include "platform/core/MethodTable.h"
#include "platform/os/Big5.h"
#include "platform/os/DynamicModule.h"
#include "platform/os/Files.h"
#include "platform/reports/QRExport.h"
#include "platform/reports/QRExportFilterLibrary.h"
#include "platform/reports/QRExportHTML.h"
#include "platform/reports/QRExportRTF.h"
#include "platform/reports/QRExportText.h"
#include "platform/reports/QRExportXLS.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DisabledWindows.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QString PictureLibrary = u"VKBmpToFile.dll"_s;
const QString SendOutLibrary = u"Sendora.dll"_s;
const QString SendOutLogName = u"Sendout.Log"_s;

// Rounds to the nearest integer, an exact half to the even neighbour.
int RoundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5)
        return int(floor) + 1;
    if (fraction < 0.5)
        return int(floor);
    // Only an exact half gets here: 2.5 has the even floor 2 and gives 2, while 3.5 has the odd
    // floor 3 and gives 4.
    return std::fmod(floor, 2.0) == 0 ? int(floor) : int(floor) + 1;
}

// A file of the installation's BIN folder as the module loader looks for it.
QString ModuleFile(const QString &moduleName)
{
    const QStringList candidates = DynamicModule::platformFileNames(moduleName);
    // The first spelling that exists on disk wins. An empty result means no file was found, and
    // both callers answer it with their own message box.
    for (const QString &candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

// A text to be part of a file name: separators and control characters become "_".
QString FileNamePart(QString text)
{
    for (QChar &c : text) {
        // The title "A/B" becomes "A_B"; left alone, its slash would name a folder that need not
        // exist.
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
    }
    return text;
}

// The progress window of a preparation: the share of the records done, and a
// button that cancels the preparation. Window messages are let through while
// the pass runs.
class TPrepareProgress : public QWidget
{
public:
    explicit TPrepareProgress(const QString &title)
        : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
          m_bar(new QProgressBar),
          m_cancel(new QPushButton(u"取消"_s))
    {
        setWindowTitle(title);
        // The window that started the pass stays the active one.
        setAttribute(Qt::WA_ShowWithoutActivating);
        m_bar->setRange(0, 100);
        auto *layout = new QVBoxLayout(this);
        // The bar and the button were made without a parent. Adding them to this window's layout
        // makes them its children, so they are freed with it.
        layout->addWidget(m_bar);
        layout->addWidget(m_cancel, 0, Qt::AlignCenter);
        // The click passes the request to the printer object. Before Bind, after Unbind or once
        // the printer is gone, m_printer is null and the click does nothing.
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            if (m_printer)
                m_printer->Cancel();
        });
        resize(280, 90);
    }

    void Bind(TQRPrinter *printer)
    {
        // Drops the former connection first, so the bar follows one printer object at a time even
        // if the preview event fires more than once.
        Unbind();
        m_printer = printer;
        if (printer)
            m_connection = connect(printer, &TQRPrinter::ProgressChanged, this, [this](int percent) {
                m_bar->setValue(percent);
                // A short pass shows no window; a longer one shows it after half a second.
                if (isHidden() && m_started.elapsed() >= ShowAfterMs)
                    show();
                // The pass runs in this same thread, so a click on the cancel button is delivered
                // only when events are handled here. Without this call the window would not
                // repaint either.
                QCoreApplication::processEvents();
            });
    }

    /// Starts the clock of the delayed showing.
    void Start() { m_started.start(); }

    void Unbind()
    {
        // On the first Bind the connection is still empty, and disconnecting an empty connection
        // does nothing.
        disconnect(m_connection);
        m_printer = nullptr;
    }

private:
    static constexpr qint64 ShowAfterMs = 500;
    QElapsedTimer m_started;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    // Becomes null by itself when the printer object is destroyed, so the cancel button cannot
    // reach a freed object.
    QPointer<TQRPrinter> m_printer;
    QMetaObject::Connection m_connection;
};

// Restores a report's preview event on every way out.
class TPreviewEventScope
{
public:
    // The present handler is saved in the initializer list, before the body replaces it; the other
    // order would save the replacement.
    TPreviewEventScope(TQuickRep *report, const TMethod &replacement) : m_report(report), m_saved(report->OnPreview())
    {
        report->SetOnPreview(replacement);
    }
    ~TPreviewEventScope()
    {
        // If the report was destroyed during the preview the guarded pointer is null and there is
        // nothing left to restore.
        if (m_report)
            m_report->SetOnPreview(m_saved);
    }
    // Not copyable, because a second copy would restore the event a second time, possibly over a
    // newer handler.
    TPreviewEventScope(const TPreviewEventScope &) = delete;
    TPreviewEventScope &operator=(const TPreviewEventScope &) = delete;

private:
    QPointer<TQuickRep> m_report;
    TMethod m_saved;
};

} // namespace

// ---- the object

TRPOutput::TRPOutput(TRPBaseFmt *Format) : QObject(Format), FFormat(Format) {}

TRPOutput::~TRPOutput()
{
    CloseSendOutLog();
    // The format owns this window as well and may have freed it already; the guarded pointer is
    // then null, and deleting null does nothing.
    delete FConvProgress.data();
}

TRPOutput &TRPOutput::Of(TRPBaseFmt &Format)
{
    // Looks at direct children only, so the output object of another format nested deeper is not
    // taken for this one.
    if (auto *output = Format.findChild<TRPOutput *>(QString(), Qt::FindDirectChildrenOnly))
        return *output;
    // A child of the format, freed with it.
    return *new TRPOutput(&Format);
}

TfrmConvPic *TRPOutput::ConvProgress() const
{
    return FConvProgress;
}

QString TRPOutput::OwnerFolder(int Index) const
{
    QString folder;
    FFormat->GetOwnerText(Index, folder);
    // Callers append parts such as "BIN/" or "LOG/" directly, so the separator at the end must be
    // there.
    return Files::withTrailingSeparator(Files::toPlatformPath(folder));
}

QString TRPOutput::MessageText(const TRPBaseFmt &Format, const QString &MessageID)
{
    QString text;
    if (TurDecoder *connector = Format.Connector())
        connector->RequestMessage(MessageID, text);
    return text;
}

QString TRPOutput::NotPrintedText()
{
    return TQRPrinterSettings::PrinterNames().isEmpty() && TQRPrinterSettings::PrintToPdfFile().isEmpty()
               ? u"沒有安裝印表機，報表無法列印！"_s
               : u"報表無法列印，請檢查印表機設定！"_s;
}

int TRPOutput::ShowMessageByID(const TRPBaseFmt &Format, const QString &MessageID, const QVariantList &Args, int Flags,
                               const QString &Caption)
{
    return Radical::ShowMessageByID(dynamic_cast<TfrmRadical *>(Format.Owner()), MessageID, Args, Flags, Caption);
}

void TRPOutput::ShowResult(const QString &Text) const
{
    Dialogs::MessageBox(Text, FFormat->Caption(), MB_OK);
}

// ---- pages

bool TRPOutput::PagesReady() const
{
    const TQRPrinter *printer = FFormat->QuickRep1()->QRPrinter();
    return printer && printer->Status() == TQRPrinter::mpFinished;
}

bool TRPOutput::PreparePages()
{
    TQuickRep *report = FFormat->QuickRep1();
    const TComponent *owner = FFormat->Owner();
    TPrepareProgress progress(report->ReportTitle());
    {
        // The locals of this block go in reverse order: first the progress window is unbound and
        // hidden, then the report gets its preview event back, and last the disabled windows are
        // enabled. The owner and the progress window are passed as the exceptions, the latter so
        // that its cancel button can be clicked.
        const TDisabledWindows disabled({owner ? qobject_cast<QWidget *>(owner->Self()) : nullptr, &progress});
        // Only the address of this byte is used, as a key handed to FromCallable; its value plays
        // no part.
        static const char previewKey = 0;
        // The preview event binds the printer object to the progress window,
        // after the handler the report has.
        const TMethod handler = report->OnPreview();
        // The callable keeps a reference to progress. That is valid because progress is declared
        // outside the block and so outlives the replaced event.
        const TPreviewEventScope scope(report, TMethod::FromCallable<TNotifyEvent>(
                                                   this, &previewKey, [handler, &progress, report](QObject *Sender) {
                                                       // The report's own handler runs first, and the
                                                       // printer object is fetched only after it, at the
                                                       // time of the event.
                                                       handler.Call<TNotifyEvent>(Sender);
                                                       progress.Bind(report->QRPrinter());
                                                   }));
        struct TUnbind
        {
            TPrepareProgress &progress;
            ~TUnbind()
            {
                progress.Unbind();
                progress.hide();
            }
        } unbind{progress};
        // The half second before the window shows is counted from here, so the clock must run
        // before Preview reports any progress.
        progress.Start();
        report->Preview();
    }
    const TQRPrinter *printer = report->QRPrinter();
    // The cancel flag is asked separately, so a cancelled pass gives false even if its status
    // reads finished.
    return printer && !printer->Cancelled() && printer->Status() == TQRPrinter::mpFinished;
}

// ---- files of other formats

QString TRPOutput::ExportFilterName(int Kind)
{
    switch (Kind) {
    case ekText:
        return TQRAsciiExportFilter::DisplayName();
    case ekRichText:
        return TQRRTFExportFilter::DisplayName();
    case ekExcel:
        return TQRXLSFilter::DisplayName();
    case ekHTML:
        return TQRHTMLExportFilter::DisplayName();
    default:
        return {};
    }
}

bool TRPOutput::ExportToFile(const QString &FileName, int Kind, QString *Error)
{
    const QString name = ExportFilterName(Kind);
    const TQRExportFilterLibrary &library = TQRExportFilterLibrary::Instance();
    // A kind without a filter has an empty name, which is not looked up; it ends below with false
    // and no message box.
    const int index = name.isEmpty() ? -1 : library.IndexOf(name);
    if (index < 0)
        return false;
    bool ok = false;
    try {
        std::unique_ptr<TQRExportFilter> filter = library.CreateFilter(index, Files::toPlatformPath(FileName));
        ok = filter && QRExport::ExportReport(*FFormat->QuickRep1(), *filter, Error);
    } catch (const std::exception &e) {
        // An exception counts as a failed export: its text goes to Error, and the user gets the
        // same failure message as for a filter that returns false.
        ok = false;
        if (Error)
            *Error = QString::fromUtf8(e.what());
    }
    ShowResult(u"匯出檔案"_s + FileName + (ok ? u"成功!"_s : u"失敗!"_s));
    return ok;
}

// ---- pictures

bool TRPOutput::ConvertToPictures(const QString &BaseName, int Format)
{
    TQuickRep *report = FFormat->QuickRep1();
    // Asked before anything is prepared, because afterwards the answer would be true in both
    // cases. Pages that were there already, for instance those of an open preview, must not be
    // freed at the end.
    const bool prepareHere = !PagesReady();
    if (prepareHere && !PreparePages())
        return false;

    // This attribute marks a widget that was disabled itself. isEnabled() would also be false when
    // just a parent is disabled, and restoring that value would leave the format disabled after
    // the parent is enabled again.
    const bool wasEnabled = !FFormat->testAttribute(Qt::WA_ForceDisabled);
    // Stays false when the loop never runs, so a report with no pages is reported as a failure.
    bool ok = false;
    int pageCount = 0;
    {
        // Every way out: the pages made here go, the progress window goes,
        // the format's enabled state comes back.
        struct TRestore
        {
            TRPOutput &output;
            bool prepareHere;
            bool wasEnabled;
            ~TRestore()
            {
                if (prepareHere)
                    output.Format().QuickRep1()->FreePrinter();
                delete output.FConvProgress.data();
                output.Format().setEnabled(wasEnabled);
            }
        } restore{*this, prepareHere, wasEnabled};

        FFormat->setEnabled(false);
        // Clears a cancel left from an earlier conversion, which would otherwise stop this one
        // after its first page.
        FConvCancelled = false;
        if (!FConvProgress) {
            FConvProgress = new TfrmConvPic(FFormat);
            FConvProgress->SetOnCancel([this] { SetConvCancelled(true); });
        }
        FConvProgress->show();

        pageCount = report->QRPrinter()->PageCount();
        for (int page = 1; page <= pageCount; ++page) {
            // Messages handled at the end of the former round may have destroyed the window, so
            // the pointer is tested for each page.
            if (FConvProgress)
                FConvProgress->ShowPage(page, pageCount);
            // The number is added without padding: base name "Out" gives "Out1", "Out2" and, for
            // the tenth page, "Out10".
            ok = SavePagePicture(BaseName + QString::number(page), Format, page);
            if (!ok)
                break;
            Application()->ProcessMessages();
            // The flag is tested after the last page too, so a cancel there still makes the result
            // a failure. Files written up to then stay on disk.
            if (FConvCancelled) {
                ok = false;
                break;
            }
        }
    }
    // Shown after the block has removed the progress window and restored the format; the page
    // count is kept outside the block because the pages may be freed by now.
    ShowResult(ok ? u"轉圖檔成功! 共有"_s + QString::number(pageCount) + u"個圖檔"_s : u"轉圖檔失敗!"_s);
    return ok;
}

bool TRPOutput::SavePagePicture(const QString &FileName, int Format, int PageNumber)
{
    try {
        const TQRPrinter *printer = FFormat->QuickRep1()->QRPrinter();
        if (!printer || PageNumber < 1 || PageNumber > printer->PageCount())
            return false;
        const int dpi = FPictureDPI < 1 ? DefaultPictureDPI : FPictureDPI;
        // Dividing by 254 turns tenths of a millimetre into inches. A width of 2100 at 96 dpi
        // gives 793.7 and so 794 pixels; a length of 2970 gives 1122.5 and so 1123.
        const int width = RoundHalfEven(printer->PaperWidth() / 254.0 * dpi);
        const int height = RoundHalfEven(printer->PaperLength() / 254.0 * dpi);
        QImage bitmap(width, height, QImage::Format_RGB32);
        // The image is null when the size is not valid or its memory cannot be had.
        if (bitmap.isNull())
            return false;
        // An inch is 0.0254 metres, so 96 dpi is 3779.5, rounded to 3780 dots per metre. Programs
        // that open the picture take its printed size from this.
        const int dotsPerMeter = int(std::lround(dpi / 0.0254));
        bitmap.setDotsPerMeterX(dotsPerMeter);
        bitmap.setDotsPerMeterY(dotsPerMeter);
        // A new QImage holds undefined pixels; the white ground also shows wherever the page image
        // is transparent.
        bitmap.fill(Qt::white);
        {
            const QImage page = printer->PageImage(PageNumber, dpi);
            // The painter has to finish before the bitmap is written or handed to the library, and
            // the end of this block sees to that.
            QPainter painter(&bitmap);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // Drawing into the full rectangle scales the page image when its size differs from the
            // size worked out above.
            painter.drawImage(QRect(0, 0, width, height), page);
        }
        if (Format == pfBMP) {
            QSaveFile file(Files::toPlatformPath(FileName + u".bmp"_s));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            if (!QImageWriter(&file, "bmp").write(bitmap)) {
                file.cancelWriting();
                return false;
            }
            return Files::commit(file);
        }
        // CallBmpToFile writes the library's version of the name into its argument, so it gets a
        // copy; the changed name is not passed on.
        QString fileName = FileName;
        return CallBmpToFile(bitmap, Format, fileName) == 0;
    } catch (...) {
        // A page that fails ends the conversion; the reason is not shown.
        return false;
    }
}

int TRPOutput::CallBmpToFile(const QImage &Bitmap, int Format, QString &FileName)
{
    const QString modulePath = OwnerFolder(TRPLayoutOwner::otInstallDir) + u"BIN/"_s + PictureLibrary;
    const QByteArray name = Big5::encode(FileName);
    // The limit counts encoded bytes, not characters: 130 Chinese characters take 260 bytes and
    // are refused.
    if (name.size() > MaxPictureFileName)
        return -1;
    const QString moduleFile = ModuleFile(modulePath);
    if (moduleFile.isEmpty()) {
        Dialogs::MessageBox(u"Can't found DLL file "_s + DynamicModule::platformFileNames(modulePath).constFirst(),
                            u"Error"_s, MB_OK | MB_ICONERROR);
        return -1;
    }
    DynamicModule module;
    // A successful call need not clear errno, so it is set to 0 here; otherwise an old error could
    // be shown as the reason of this load.
    errno = 0;
    if (!module.load(moduleFile)) {
        // The loader gives no number of its own; the C library's, when it set one.
        const int code = errno != 0 ? errno : -1;
        Dialogs::MessageBox(u"Load DLL Error %1"_s.arg(code), u"Error"_s, MB_OK | MB_ICONERROR);
        // The code is never 0 here, which matters because SavePagePicture takes 0 for success.
        return code;
    }
    const auto entry = module.resolveAs<BmpToFile::TEntry>(BmpToFile::EntryName);
    if (!entry)
        return -1;
    // The buffer starts zeroed, so the copied name is terminated without copying a zero byte.
    std::array<char, BmpToFile::FileNameBufferSize> buffer{};
    std::memcpy(buffer.data(), name.constData(), size_t(name.size()));
    const int result = entry(&Bitmap, Format, buffer.data(), int(buffer.size()));
    // The library may have filled the buffer to its last byte; strlen needs a zero to stop at.
    buffer.back() = '\0';
    // The name is read back whatever the result was, so FileName may change on a failure as well.
    FileName = Big5::decode(QByteArrayView(buffer.data(), qsizetype(std::strlen(buffer.data()))));
    return result;
}

// ---- sending

bool TRPOutput::SendOut(int Kind, const QStringList &SendOutList, bool SendOption)
{
    if (Kind != skEMail && Kind != skFax)
        return false;
    // SendOutList has to stay a reference: handlers that run during the preparation can still fill
    // the caller's list, while a copy would keep its earlier content.
    if (!PagesReady() && !PreparePages())
        return false;
    if (!PagesReady())
        return false;
    // The list is filled while the pages are prepared: read it only now.
    if (SendOutList.isEmpty())
        return false;
    // Opened only after the checks above, so a refused send does not touch the log file.
    OpenSendOutLog();
    struct TCloseLog
    {
        TRPOutput &output;
        ~TCloseLog() { output.CloseSendOutLog(); }
    } closeLog{*this};
    return CallSendOutLibrary(Kind, SendOutList, SendOption);
}

void TRPOutput::GetSendOutHooks(QObject *ReportFormat, TMethod &Hook1, TMethod &Hook2)
{
    Hook1 = MethodTable::FindMethod(ReportFormat, u"SendOutHook1");
    Hook2 = MethodTable::FindMethod(ReportFormat, u"SendOutHook2");
}

// True means the library's send routine was called and returned, not that the report arrived; what
// the library tells about the send goes to the log.
bool TRPOutput::CallSendOutLibrary(int Kind, const QStringList &SendOutList, bool SendOption)
{
    const QString modulePath = OwnerFolder(TRPLayoutOwner::otInstallDir) + u"BIN/"_s + SendOutLibrary;
    const QString moduleFile = ModuleFile(modulePath);
    if (moduleFile.isEmpty()) {
        Dialogs::MessageBox(u"Load DLL Error Sendora.dll"_s, u"Error"_s, MB_OK | MB_ICONERROR);
        return false;
    }
    DynamicModule module;
    // Unlike a missing file, a library that is there but does not load ends the call without a
    // message box.
    if (!module.load(moduleFile))
        return false;
    const auto entry = module.resolveAs<SendOut::TEntry>(SendOut::EntryName);
    if (!entry)
        return false;
    // Declared after the module: the object goes before the module is unloaded.
    const std::unique_ptr<TSendOutComp> object(entry());
    // The interface is used only while the object lives and is not freed on its own.
    ISendOut *sendOut = object ? object->QueryInterface(SendOut::InterfaceId) : nullptr;
    if (!sendOut)
        return false;

    TQuickRep *report = FFormat->QuickRep1();
    const QString title = report->ReportTitle();
    const QString temp =
        Files::withTrailingSeparator(Files::toPlatformPath(FFormat->ContextValue(TurDecoder::PathInfo, u"Temp"_s)));
    std::unique_ptr<TQRExportFilter> htmlFilter;
    // Only e-mail gets a page filter; for a fax the pointer passed on is null. A title "A/B"
    // becomes the file "A_B.HTM" in the temporary folder.
    if (Kind == skEMail)
        htmlFilter = std::make_unique<TgtQRHTMLExportFilter>(temp + FileNamePart(title) + u".HTM"_s);
    QString programName;
    FFormat->GetOwnerText(TRPLayoutOwner::otProgramName, programName);
    QString logText;
    // Declared after logText and so destroyed before it, which lets the destructor still read the
    // text. A text filled in before an exception is logged too.
    struct TWriteLog
    {
        TRPOutput &output;
        QString &text;
        ~TWriteLog()
        {
            if (!text.isEmpty())
                output.WriteSendOutLog(text);
        }
    } writeLog{*this, logText};
    sendOut->SendOut(report, title, SendOutList, Kind == skFax, temp, std::move(htmlFilter), FFormat,
                     &TRPOutput::GetSendOutHooks, programName, SendOption, logText);
    return true;
}

void TRPOutput::OpenSendOutLog()
{
    CloseSendOutLog();
    const QString folder = OwnerFolder(TRPLayoutOwner::otInstallDir) + u"LOG/"_s;
    QString path = folder + SendOutLogName;
    {
        // Whether the folder can be written to is found out by creating a small file there and
        // removing it. A missing LOG folder fails the same way, since opening a file creates no
        // folder.
        QFile test(folder + u"Test_##_.Tes"_s);
        if (test.open(QIODevice::WriteOnly)) {
            test.close();
            test.remove();
        } else {
            path = urCommon::VirtualStorePath(path, false);
        }
    }
    // Set before the log is opened, so it names the file that was tried even if opening fails.
    FSendOutLogPath = path;
    auto log = std::make_unique<QFile>(path);
    // Opening for reading and writing keeps the present content, which WriteOnly alone would cut
    // off; the seek then puts new lines behind the old ones. If either step fails, the stream
    // stays null and WriteSendOutLog does nothing.
    if (!log->open(QIODevice::ReadWrite) || !log->seek(log->size()))
        return;
    FSendOutLogStream = std::move(log);
}

void TRPOutput::CloseSendOutLog()
{
    FSendOutLogStream.reset();
}

bool TRPOutput::SendOutLogOpen() const
{
    return FSendOutLogStream != nullptr;
}

void TRPOutput::WriteSendOutLog(const QString &Text)
{
    if (!FSendOutLogStream)
        return;
    QString userId;
    QString companyId;
    QString programName;
    FFormat->GetOwnerText(TRPLayoutOwner::otUserID, userId);
    FFormat->GetOwnerText(TRPLayoutOwner::otCompanyID, companyId);
    FFormat->GetOwnerText(TRPLayoutOwner::otProgramName, programName);
    QString text = Text;
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    const QString line = QDateTime::currentDateTime().toString(u"yyyy/MM/dd HH:mm:ss"_s) + u'\t' + userId + u'\t'
                         + companyId + u'\t' + programName + u'\t' + text + u"\r\n"_s;
    FSendOutLogStream->write(Big5::encode(line));
    // Hands each record to the system at once, so it does not wait in the program's buffer until
    // the log is closed.
    FSendOutLogStream->flush();
}
