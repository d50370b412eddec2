/*
 * Shows how far a picture conversion has come and passes a cancel request on to whoever runs it.
 * The converting code calls ShowPage for a page and sets a handler with SetOnCancel; the window
 * itself stops nothing.
 */
#include "report/RPConvPicF.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

TfrmConvPic::TfrmConvPic(TComponent *owner, QWidget *parent)
    : TForm(owner, parent),
      ProgressBar(new QProgressBar(this)),
      Label1(new QLabel(u"目前頁數:"_s, this)),
      lblState(new QLabel(this)),
      btnCancel(new QPushButton(u"取消"_s, this))
{
    SetCaption(u"轉圖檔中"_s);
    SetBorderStyle(bsDialog);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    SetPosition(poScreenCenter);
    setFixedSize(232, 99);

    ProgressBar->setObjectName(u"ProgressBar"_s);
    ProgressBar->setGeometry(8, 8, 216, 18);
    ProgressBar->setTextVisible(false);
    Label1->setObjectName(u"Label1"_s);
    Label1->setGeometry(8, 36, 64, 16);
    lblState->setObjectName(u"lblState"_s);
    lblState->setGeometry(72, 36, 152, 16);
    lblState->setAlignment(Qt::AlignCenter);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setGeometry(78, 64, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(btnCancel); });
}

TfrmConvPic::~TfrmConvPic() = default;

void TfrmConvPic::ShowPage(int Page, int PageCount)
{
    // A PageCount of 0 still gives the valid range 1 to 1.
    ProgressBar->setRange(1, std::max(1, PageCount));
    ProgressBar->setValue(Page);
    lblState->setText(u"%1/%2"_s.arg(Page).arg(PageCount));
    // Paints now instead of queueing an update, which would wait until control returns to the
    // event loop.
    repaint();
}

void TfrmConvPic::btnCancelClick(QObject *)
{
    // The handler is optional; without one the click does nothing.
    if (m_onCancel)
        m_onCancel();
}
