/*
 * Lets the user replace, save, copy or clear a picture in a modal dialog. The dialog works on its
 * own FPicture: SetPicture fills it, the toolbar methods change it or hand it out, and Picture
 * returns it. After a change ShowPicture has to run, since the label holds just a scaled copy. OK
 * and Cancel set the modal result and nothing else, so it is up to the caller to take the picture
 * over or drop it.
 */
#include "designer/LoadPictureF.h"

#include "platform/ui/Dialogs.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmPicture::TfrmPicture(TComponent *owner, QWidget *parent) : TForm(owner, parent)
{
    SetName(u"frmPicture"_s);
    SetCaption(u"圖片"_s);
    SetPosition(poScreenCenter);
    auto *toolbar = new QHBoxLayout;
    const struct
    {
        // Points at the member that receives the new button, so one table both builds the toolbar
        // and fills the public button pointers.
        QToolButton **button;
        const char16_t *name;
        const char16_t *hint;
        QStyle::StandardPixmap icon;
        void (TfrmPicture::*click)();
    } buttons[] = {
        {&OpenButton, u"OpenButton", u"Open", QStyle::SP_DialogOpenButton, &TfrmPicture::OpenButtonClick},
        {&SaveButton, u"SaveButton", u"Save", QStyle::SP_DialogSaveButton, &TfrmPicture::SaveButtonClick},
        {&CopyButton, u"CopyButton", u"Copy", QStyle::SP_FileDialogDetailedView, &TfrmPicture::CopyButtonClick},
        {&PasteButton, u"PasteButton", u"Paste", QStyle::SP_FileDialogContentsView, &TfrmPicture::PasteButtonClick},
        {&ClearButton, u"ClearButton", u"Clear", QStyle::SP_DialogResetButton, &TfrmPicture::ClearButtonClick},
    };
    for (const auto &b : buttons) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromUtf16(b.name));
        button->setToolTip(QString::fromUtf16(b.hint));
        button->setIcon(style()->standardIcon(b.icon));
        button->setAutoRaise(true);
        // The click handlers are member function pointers from the table, bound to this dialog.
        connect(button, &QToolButton::clicked, this, b.click);
        toolbar->addWidget(button);
        *b.button = button;
    }
    toolbar->addStretch();
    Image = new QLabel(this);
    Image->setObjectName(u"Image"_s);
    Image->setAlignment(Qt::AlignCenter);
    Image->setMinimumSize(64, 64);
    Image->setFrameShape(QFrame::StyledPanel);
    OkBut = new QPushButton(u"Ok"_s, this);
    OkBut->setObjectName(u"OkBut"_s);
    OkBut->setDefault(true);
    CancelBut = new QPushButton(u"Cancel"_s, this);
    CancelBut->setObjectName(u"CancelBut"_s);
    connect(OkBut, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(CancelBut, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(OkBut);
    bottom->addWidget(CancelBut);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    // The stretch factor gives the picture area the height left over when the dialog grows.
    layout->addWidget(Image, 1);
    layout->addLayout(bottom);
    resize(354, 353);
}

TfrmPicture::~TfrmPicture() = default;

// Label and pattern list alternate, separated by "|"; patterns within one entry are separated by
// ";".
QString TfrmPicture::PictureFilter()
{
    return u"All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf|"
           u"JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
           u"Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"_s;
}

void TfrmPicture::SetPicture(const TPicture &Picture)
{
    FPicture.Assign(&Picture);
    ShowPicture();
}

// Scales from FPicture each time and not from the pixmap on show, so repeated resizing does not
// add up losses.
void TfrmPicture::ShowPicture()
{
    // Stretched into the area, keeping its proportions, and centred.
    if (FPicture.IsEmpty()) {
        Image->setPixmap(QPixmap());
        return;
    }
    const QSize area = Image->contentsRect().size();
    // In an area of 300 x 200 a picture of 600 x 300 becomes 300 x 150, and one of 100 x 100 is
    // enlarged to 200 x 200.
    Image->setPixmap(QPixmap::fromImage(FPicture.Image().scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmPicture::resizeEvent(QResizeEvent *event)
{
    TForm::resizeEvent(event);
    ShowPicture();
}

void TfrmPicture::OpenButtonClick()
{
    TFileDialogRequest request;
    request.Filter = PictureFilter();
    const QString file = Dialogs::GetOpenFileName(request);
    // No file name means that no file was chosen, so the picture stays.
    if (file.isEmpty())
        return;
    if (!FPicture.LoadFromFile(file)) {
        Dialogs::MessageBox(u"無法載入圖片檔 %1"_s.arg(QFileInfo(file).fileName()), Caption(), MB_OK | MB_ICONERROR);
        return;
    }
    ShowPicture();
}

void TfrmPicture::SaveButtonClick()
{
    if (FPicture.IsEmpty())
        return;
    TFileDialogRequest request;
    request.Filter = PictureFilter();
    // A bitmap or an icon is offered just its own file type; for other kinds the full filter set
    // above remains.
    const QString kind = FPicture.GraphicClass();
    if (kind == u"TBitmap"_s) {
        request.DefaultExt = u"bmp"_s;
        request.FileName = u"*.bmp"_s;
        request.Filter = u"Bitmaps (*.bmp)|*.bmp"_s;
    } else if (kind == u"TIcon"_s) {
        request.DefaultExt = u"ico"_s;
        request.FileName = u"*.ico"_s;
        request.Filter = u"Icons (*.ico)|*.ico"_s;
    }
    const QString file = Dialogs::GetSaveFileName(request);
    if (file.isEmpty())
        return;
    // QImage picks the file format from the suffix of the name, and false covers an unknown suffix
    // as well as a failed write.
    if (!FPicture.Image().save(file))
        Dialogs::MessageBox(u"無法儲存圖片檔 %1"_s.arg(QFileInfo(file).fileName()), Caption(), MB_OK | MB_ICONERROR);
}

void TfrmPicture::CopyButtonClick()
{
    // An empty picture leaves the clipboard's present contents alone.
    if (!FPicture.IsEmpty())
        QGuiApplication::clipboard()->setImage(FPicture.Image());
}

void TfrmPicture::PasteButtonClick()
{
    const QImage image = QGuiApplication::clipboard()->image();
    // A clipboard without an image gives a null QImage, and the picture is kept.
    if (image.isNull())
        return;
    // The clipboard delivers a decoded image while LoadFromBytes takes the bytes of a picture, so
    // the image is first written as BMP into memory.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    FPicture.LoadFromBytes(bytes);
    ShowPicture();
}

void TfrmPicture::ClearButtonClick()
{
    FPicture.Clear();
    ShowPicture();
}
