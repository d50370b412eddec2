#pragma once

#include "moxframework_export.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class QFile;
class QImage;
class TMethod;
class TRPBaseFmt;
class TfrmConvPic;

/// The output channels of a report format besides screen and printer: a file
/// of another format through the engine's export filters, one picture file
/// per page (BMP written here, JPEG and GIF through the picture library
/// "VKBmpToFile"), and e-mail or fax through the send-out library "Sendora",
/// each send recorded in the send-out log "LOG/Sendout.Log"; and the
/// preparation of the pages under a progress window that these and the
/// preview start from.
///
/// One object per report format (Of), a child of it (not one of its
/// components, so it never shows in the format's design); it holds what the
/// channels keep between their steps. The outside libraries are loaded from the
/// installation's BIN folder for one call and unloaded at once.
class MOXFRAMEWORK_EXPORT TRPOutput : public QObject
{
    Q_OBJECT

public:
    /// Export kinds.
    enum TExportKind : int { ekText = 0, ekRichText = 1, ekExcel = 2, ekHTML = 3 };
    /// Picture formats.
    enum TPictureFormat : int { pfBMP = 0, pfJPEG = 1, pfGIF = 2 };
    /// Send kinds.
    enum TSendKind : int { skEMail = 1, skFax = 2 };

    /// The resolution pictures are made at when PictureDPI is below 1.
    static constexpr int DefaultPictureDPI = 96;
    /// The longest picture file name the picture library is called with, in
    /// bytes of code page 950 (its buffer holds 256 with the extension).
    static constexpr int MaxPictureFileName = 250;

    /// The host's text of a message identifier, through the format's
    /// connector; empty when the host knows none.
    static QString MessageText(const TRPBaseFmt &Format, const QString &MessageID);
    /// Radical::ShowMessageByID for the format: the texts come from its
    /// owner's base window (an owner that is none knows no texts).
    static int ShowMessageByID(const TRPBaseFmt &Format, const QString &MessageID, const QVariantList &Args = {},
                               int Flags = 0, const QString &Caption = {});
    /// What the user is told when a report could not be printed on the
    /// printers: "沒有安裝印表機，報表無法列印！" when none is installed (and
    /// no PDF file is printed to), "報表無法列印，請檢查印表機設定！" otherwise.
    static QString NotPrintedText();

    /// The output object of a report format, made on first use.
    static TRPOutput &Of(TRPBaseFmt &Format);

    ~TRPOutput() override;

    TRPBaseFmt &Format() const { return *FFormat; }

    /// Picture resolution in dots per inch; DefaultPictureDPI while below 1.
    int PictureDPI() const { return FPictureDPI; }
    void SetPictureDPI(int DPI) { FPictureDPI = DPI; }
    /// Set by the conversion progress window's cancel button; the conversion
    /// stops after the page being written.
    bool ConvCancelled() const { return FConvCancelled; }
    void SetConvCancelled(bool Value) { FConvCancelled = Value; }
    /// The conversion progress window while a conversion runs, else nullptr.
    TfrmConvPic *ConvProgress() const;

    // ---- pages

    /// Prepares the report's pages (the engine's preview step) under a
    /// progress window with a cancel button, every other window of the
    /// program but the format's owner disabled meanwhile; the windows, the
    /// active window and the report's preview event are restored on every
    /// way out. True when the pages are finished and were not cancelled.
    bool PreparePages();
    /// True when the report has a printer object whose pages are finished.
    bool PagesReady() const;

    // ---- files of other formats

    /// The engine's display name of the export filter of an export kind;
    /// empty for another kind.
    static QString ExportFilterName(int Kind);
    /// Exports the report to FileName through the engine's filter of the kind
    /// (the first entry of the filter library with the kind's display name).
    /// No such filter: false without a message. Otherwise a message box,
    /// titled with the format's caption, says "匯出檔案" + FileName + "成功!"
    /// or "失敗!"; a failed export leaves no partial file and an existing file
    /// unchanged. Returns whether the file was written; Error (when given)
    /// then says why it was not, if known (e.g. the disk is full).
    bool ExportToFile(const QString &FileName, int Kind, QString *Error = nullptr);

    // ---- pictures

    /// One picture per page: BaseName followed by the page number (from 1)
    /// and, for BMP, ".bmp"; JPEG and GIF files get their extension from the
    /// picture library. Prepares the pages first when they are not ready (and
    /// drops them again afterwards); false without a message when that fails.
    /// The format is disabled and the progress window shown while the pages
    /// are written; a failed page or the cancel button ends the loop. Ends
    /// with "轉圖檔失敗!" or "轉圖檔成功! 共有" + count + "個圖檔" (titled with
    /// the format's caption). True only when every page was written.
    bool ConvertToPictures(const QString &BaseName, int Format);
    /// Writes page PageNumber (from 1) as a picture of the paper's size at
    /// PictureDPI: as FileName + ".bmp" for BMP (replaced only by a complete
    /// file), through the picture library otherwise. False on any failure and
    /// for a page beyond the last.
    bool SavePagePicture(const QString &FileName, int Format, int PageNumber);
    /// Calls the picture library's "BMPToFile" with the bitmap, the format,
    /// a 256-byte buffer holding FileName (code page 950) and its size, and
    /// reads the buffer back into FileName. Returns the library's result (0
    /// success); -1 for a file name longer than MaxPictureFileName bytes
    /// (silently), a missing library ("Can't found DLL file " + path, title
    /// "Error") or a missing entry; the system's error code for a library that
    /// does not load ("Load DLL Error %d", title "Error").
    int CallBmpToFile(const QImage &Bitmap, int Format, QString &FileName);

    // ---- sending

    /// Sends the report by e-mail (1) or fax (2) to the send-out list:
    /// prepares the pages when they are not ready, refuses an empty list,
    /// then opens the send-out log, calls the send-out library and closes the
    /// log. False for another kind, pages that cannot be prepared, an empty
    /// list, or when the library could not be called (a missing library file
    /// shows "Load DLL Error Sendora.dll", title "Error").
    bool SendOut(int Kind, const QStringList &SendOutList, bool SendOption);
    /// The send-out log: installation folder + "LOG/Sendout.Log", or its
    /// per-user redirection when the LOG folder is not writable; opened for
    /// appending. Any error leaves it closed.
    void OpenSendOutLog();
    void CloseSendOutLog();
    bool SendOutLogOpen() const;
    /// The file the log was opened on last; empty before.
    QString SendOutLogPath() const { return FSendOutLogPath; }
    /// Appends one line to the open log (nothing when it is closed): date and
    /// time "yyyy/mm/dd hh:nn:ss", user ID, company ID, program name and Text,
    /// separated by tabs, ended by CR LF, in code page 950. Line breaks and
    /// tabs inside Text become blanks, so a line stays one record.
    void WriteSendOutLog(const QString &Text);

    /// The send-out hooks of a report format as events bound to it: the
    /// handlers registered as "SendOutHook1" and "SendOutHook2" for its class;
    /// empty when there are none. The routine handed to the send-out library.
    static void GetSendOutHooks(QObject *ReportFormat, TMethod &Hook1, TMethod &Hook2);

private:
    explicit TRPOutput(TRPBaseFmt *Format);

    /// A folder text of the owner with a trailing separator, as a platform path.
    QString OwnerFolder(int Index) const;
    /// Shows a message box titled with the format's caption.
    void ShowResult(const QString &Text) const;
    /// Loads the send-out library and makes the send; false when it was not called.
    bool CallSendOutLibrary(int Kind, const QStringList &SendOutList, bool SendOption);

    TRPBaseFmt *FFormat;
    int FPictureDPI = 0;
    bool FConvCancelled = false;
    QPointer<TfrmConvPic> FConvProgress;
    std::unique_ptr<QFile> FSendOutLogStream;
    QString FSendOutLogPath;
};
