/*
 * Supplies the fixed Traditional Chinese captions of six master tables as rows of table, column
 * and text, built afresh on each call.
 */
#include "demo/DemoCaptions.h"

using namespace Qt::StringLiterals;

namespace DemoCaptions {

// The names must match the tables defined in demo/DemoSchema.cpp, so a column added or renamed
// there needs its row changed here. The audit columns, such as DDA901, have no caption.
QList<TCaption> Captions()
{
    // Each table's own row, the one with the empty column, comes ahead of the rows of its columns.
    // A pair of table and column stands here once, which suits the two-column primary key of
    // MOXBFA.
    return {
        {u"MOXDDA"_s, u""_s, u"倉庫資料"_s},       {u"MOXDDA"_s, u"DDA001"_s, u"倉庫代號"_s},
        {u"MOXDDA"_s, u"DDA002"_s, u"倉庫簡稱"_s}, {u"MOXDDA"_s, u"DDA003"_s, u"倉庫名稱"_s},
        {u"MOXDDA"_s, u"DDA004"_s, u"倉庫地址"_s}, {u"MOXDIA"_s, u""_s, u"簽核資料"_s},
        {u"MOXDIA"_s, u"DIA001"_s, u"簽核代號"_s}, {u"MOXDIA"_s, u"DIA002"_s, u"簽核名稱"_s},
        {u"MOXDIA"_s, u"DIA003"_s, u"簽核欄一"_s}, {u"MOXDIA"_s, u"DIA004"_s, u"簽核欄二"_s},
        {u"MOXDIA"_s, u"DIA005"_s, u"簽核欄三"_s}, {u"MOXDIA"_s, u"DIA006"_s, u"簽核欄四"_s},
        {u"MOXDIA"_s, u"DIA007"_s, u"簽核欄五"_s}, {u"MOXDJA"_s, u""_s, u"註記資料"_s},
        {u"MOXDJA"_s, u"DJA001"_s, u"註記代號"_s}, {u"MOXDJA"_s, u"DJA002"_s, u"註記一"_s},
        {u"MOXDJA"_s, u"DJA003"_s, u"註記二"_s},   {u"MOXDJA"_s, u"DJA004"_s, u"註記三"_s},
        {u"MOXDJA"_s, u"DJA005"_s, u"註記名稱"_s}, {u"MOXDEA"_s, u""_s, u"商品資料"_s},
        {u"MOXDEA"_s, u"DEA001"_s, u"商品代號"_s}, {u"MOXDEA"_s, u"DEA002"_s, u"商品名稱"_s},
        {u"MOXDEA"_s, u"DEA003"_s, u"規格"_s},     {u"MOXDEA"_s, u"DEA004"_s, u"單位"_s},
        {u"MOXDEA"_s, u"DEA005"_s, u"售價"_s},     {u"MOXDEA"_s, u"DEA006"_s, u"成本"_s},
        {u"MOXDFA"_s, u""_s, u"客戶資料"_s},       {u"MOXDFA"_s, u"DFA001"_s, u"客戶代號"_s},
        {u"MOXDFA"_s, u"DFA002"_s, u"客戶簡稱"_s}, {u"MOXDFA"_s, u"DFA003"_s, u"客戶全名"_s},
        {u"MOXDFA"_s, u"DFA004"_s, u"統一編號"_s}, {u"MOXDFA"_s, u"DFA005"_s, u"電話"_s},
        {u"MOXDFA"_s, u"DFA006"_s, u"地址"_s},     {u"MOXDFA"_s, u"DFA007"_s, u"業務員"_s},
        {u"MOXDBA"_s, u""_s, u"員工資料"_s},       {u"MOXDBA"_s, u"DBA001"_s, u"員工代號"_s},
        {u"MOXDBA"_s, u"DBA002"_s, u"姓名"_s},     {u"MOXDBA"_s, u"DBA003"_s, u"部門"_s},
        {u"MOXDBA"_s, u"DBA004"_s, u"職稱"_s},
    };
}

} // namespace DemoCaptions
