#include "radical_windows.h"

TfrmRadicalTest::TfrmRadicalTest(TComponent *owner) : TfrmRadical(owner) {}

bool TfrmRadicalTest::PrepareShow()
{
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
    KeyCalls.append({QStringLiteral("F2"), Key, ActiveControl});
}

void TfrmRadicalTest::KeyF3(quint16 &Key, QWidget *ActiveControl)
{
    TfrmRadical::KeyF3(Key, ActiveControl);
    KeyCalls.append({QStringLiteral("F3"), Key, ActiveControl});
}

void TfrmRadicalTest::KeyF12(quint16 &Key, QWidget *ActiveControl)
{
    TfrmRadical::KeyF12(Key, ActiveControl);
    KeyCalls.append({QStringLiteral("F12"), Key, ActiveControl});
}

void TfrmRadicalTest::BeforeLookup(const QString &Name, const QString &SeqID)
{
    TfrmRadical::BeforeLookup(Name, SeqID);
    Lookups.append(Name + u'|' + SeqID);
}
