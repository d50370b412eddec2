/*
 * Sets up a report over an in-memory data set and reads back the pages it printed. The constructor
 * defines the fields, creates the data set and ties it to the report; a test then adds bands, puts
 * controls on them, appends rows and prepares the report. The reading helpers go through the
 * printer's document, so they come after that step. Pages are counted from 1 here, while the
 * document's own index starts at 0.
 */
#pragma once

#include "platform/data/ADODataSet.h"
#include "platform/data/Field.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Forms.h"

#include <QStringList>

#include <memory>

// A layout form with a report over an in-memory data set (DEPT, DOC, NAME,
// QTY), and helpers to add bands and controls and to read the pages back.
struct TReportFixture
{
    // Owner of the data set, the report and the controls made below, which are held as plain
    // pointers and must not be used once the form is gone. Its initialiser runs before the
    // constructor body, which needs it.
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TADODataSet *Data = nullptr;
    TQuickRep *Report = nullptr;

    TReportFixture()
    {
        using namespace Qt::StringLiterals;
        Data = new TADODataSet(Form.get());
        Data->SetName(u"Data"_s);
        Data->FieldDefs().Add(u"DEPT"_s, ftString, 10);
        Data->FieldDefs().Add(u"DOC"_s, ftString, 10);
        Data->FieldDefs().Add(u"NAME"_s, ftString, 40);
        Data->FieldDefs().Add(u"QTY"_s, ftFloat);
        // The data set is created from the field definitions, so they have to be complete by now.
        Data->CreateDataSet();
        Report = new TQuickRep(Form.get(), Form.get());
        Report->SetName(u"Report"_s);
        Report->SetDataSet(Data);
    }

    void AddRow(const QString &dept, const QString &doc, const QString &name, double qty)
    {
        Data->Append();
        Data->FieldByName(u"DEPT")->SetAsString(dept);
        Data->FieldByName(u"DOC")->SetAsString(doc);
        Data->FieldByName(u"NAME")->SetAsString(name);
        Data->FieldByName(u"QTY")->SetAsFloat(qty);
        Data->Post();
    }

    // T is any band class built from an owner and a parent; AddGroup uses this to make a TQRGroup
    // by the same steps.
    template <class T = TQRBand>
    T *AddBand(const QString &name, TQRCustomBand::TQRBandType type, int height)
    {
        auto *band = new T(Form.get(), Report);
        band->SetName(name);
        band->SetBandType(type);
        band->SetHeight(height);
        return band;
    }

    // The footer is passed in, so the caller adds that band before the group.
    TQRGroup *AddGroup(const QString &name, const QString &expression, TQRCustomBand *footer, int height = 20)
    {
        auto *group = AddBand<TQRGroup>(name, TQRCustomBand::rbGroupHeader, height);
        group->SetExpression(expression);
        group->SetFooterBand(footer);
        return group;
    }

    TQRLabel *AddLabel(QWidget *band, const QString &name, const QString &caption, int left = 0, int top = 0)
    {
        auto *label = new TQRLabel(Form.get(), band);
        label->SetName(name);
        label->SetLeft(left);
        label->SetTop(top);
        label->SetCaption(caption);
        return label;
    }

    // Starts at 120 by 17; a caller that needs another width sets it afterwards.
    TQRExpr *AddExpr(QWidget *band, const QString &name, const QString &expression, int left = 0, int top = 0)
    {
        auto *expr = new TQRExpr(Form.get(), band);
        expr->SetName(name);
        expr->SetBounds(left, top, 120, 17);
        expr->SetExpression(expression);
        return expr;
    }

    TQRDBText *AddField(QWidget *band, const QString &name, const QString &field, int left = 0, int top = 0)
    {
        auto *text = new TQRDBText(Form.get(), band);
        text->SetName(name);
        text->SetBounds(left, top, 120, 17);
        text->SetDataField(field);
        return text;
    }

    // Needs the report's printer to exist, so it is called on a prepared report.
    const TQRDocument &Document() const { return Report->QRPrinter()->Document(); }
    // Without a printer this is 0, so AllTexts returns an empty list and never reaches Document().
    int PageCount() const { return Report->QRPrinter() ? Report->QRPrinter()->PageCount() : 0; }

    // The text items of a page (from 1), in drawing order.
    QList<const TQRPageItem *> TextItems(int page) const
    {
        // The pointers lead into the page's own item list, so they hold only while the document's
        // pages stay unchanged.
        QList<const TQRPageItem *> items;
        for (const TQRPageItem &item : Document().Page(page - 1).Items) {
            if (item.Kind == TQRItemKind::Text && !item.Text().isEmpty())
                items.append(&item);
        }
        return items;
    }

    QStringList Texts(int page) const
    {
        QStringList texts;
        for (const TQRPageItem *item : TextItems(page))
            texts.append(item->Text());
        return texts;
    }

    // All pages' texts, each page's introduced by "#n".
    QStringList AllTexts() const
    {
        using namespace Qt::StringLiterals;
        QStringList texts;
        // Two pages with the texts A, B and C give "#1", "A", "B", "#2", "C" if C is on the second
        // page.
        for (int page = 1; page <= PageCount(); ++page) {
            texts.append(u"#%1"_s.arg(page));
            texts.append(Texts(page));
        }
        return texts;
    }

    // Wants the whole text to match and returns the first hit in drawing order, or nullptr when
    // the page has none.
    const TQRPageItem *FindText(int page, const QString &text) const
    {
        for (const TQRPageItem *item : TextItems(page)) {
            if (item->Text() == text)
                return item;
        }
        return nullptr;
    }
};
