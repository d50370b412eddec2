#pragma once

#include "moxplatform_export.h"

#include <QListView>
#include <QPointer>

class TQRPrinter;

/// A strip of page thumbnails beside a page viewer: one small picture per
/// page of a printer object, drawn when it first scrolls into view, with the
/// page number under it. It follows the pages as a preparation makes them.
/// Choosing a thumbnail (click, or the arrow keys in the strip) reports the
/// page; the window showing both moves the viewer there.
class MOXPLATFORM_EXPORT TQRPageStrip : public QListView
{
    Q_OBJECT

public:
    /// The width of a thumbnail in pixels.
    static constexpr int ThumbnailWidth = 96;

    explicit TQRPageStrip(QWidget *parent = nullptr);
    ~TQRPageStrip() override;

    /// Shows the pages of a printer object (nullptr: none).
    void SetQRPrinter(TQRPrinter *printer);
    /// Selects the page's thumbnail (from 1) and scrolls it into view,
    /// without reporting it.
    void SetCurrentPage(int page);
    /// The selected page, from 1; 0 without one.
    int CurrentPage() const;

Q_SIGNALS:
    /// The user chose the page (from 1).
    void PageChosen(int page);

private:
    class TModel;
    TModel *m_model;
    bool m_settingPage = false;
};
