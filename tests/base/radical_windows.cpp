/*
 * Records the calls the base window makes to its virtual operations, while TfrmRadical still does
 * its own work in each.
 */
#include "radical_windows.h"

using namespace Qt::StringLiterals;

TfrmRadicalTest::TfrmRadicalTest(TComponent *owner) : TfrmRadical(owner) {}

bool TfrmRadicalTest::PrepareShow()
{
    // The base runs first; PrepareResult can only turn its success into a refusal.
    return TfrmRadical::PrepareShow() && PrepareResult;
}

bool TfrmRadicalTest::InitWindow()
{
    ++InitCount;
    return TfrmRadical::InitWindow();
}

void TfrmRadicalTest::KeyF2(quint16 &Key, QWidget *ActiveControl)
{
    TfrmRadical::KeyF2(Key, ActiveControl);
    // Stored after the base call, so Key is the value the base left.
    KeyCalls.append({u"F2"_s, Key, ActiveControl});
}

void TfrmRadicalTest::KeyF3(quint16 &Key, QWidget *ActiveControl)
{
    TfrmRadical::KeyF3(Key, ActiveControl);
    KeyCalls.append({u"F3"_s, Key, ActiveControl});
}

void TfrmRadicalTest::KeyF12(quint16 &Key, QWidget *ActiveControl)
{
    TfrmRadical::KeyF12(Key, ActiveControl);
    KeyCalls.append({u"F12"_s, Key, ActiveControl});
}

void TfrmRadicalTest::BeforeLookup(const QString &Name, const QString &SeqID)
{
    TfrmRadical::BeforeLookup(Name, SeqID);
    Lookups.append(Name + u'|' + SeqID);
}
