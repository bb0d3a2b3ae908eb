#pragma once

#include "stock/BillKinds.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace db {
class Connection;
}

namespace stock {

// What the bill finder's fields hold. Every text is matched as typed: quotes, % and _ are plain
// characters.
struct BillSearch {
    QDate start;
    QDate end;
    QString billNo;       // a part of the number
    QString goodsText;    // a goods code typed
    QString goodsCode;    // a goods item chosen in the picker
    QString partnerText;  // a part of the partner's code or name typed
    QString partnerCode;  // a partner chosen in the picker
};

// The finder's list of a kind: Dates, BillNo, Name (supplier, client or employee) and Sums (the
// lines' amounts), newest number first. One statement text per kind; the values are bound.
struct BillFinderQuery {
    QString sql;
    QVariantList values;
};
BillFinderQuery billFinderQuery(const db::Connection& conn, const BillKind& kind,
                                const BillSearch& search);

// What every finder matches on a master aliased a, each adding its values in the order of its
// "?": an empty field matches every bill.
// A finder field's text: trimmed, '' when empty (a null text would bind as NULL and match nothing).
QString finderText(const QString& typed);
// A part of the number in a.<column>.
QString numberMatch(const QString& column, const QString& typed, QVariantList& values);
// The partner or employee in a.<column> (b its table): the code chosen, or a part of the code or
// of b.Name typed. Without a column only an empty field matches.
QString objectMatch(const QString& column, const QString& typed, const QString& code,
                    QVariantList& values);

// The master's partner column: Supplier for the supplier kinds, Client for the client kinds,
// empty for the others.
QString partnerColumn(const QString& masterTable);

}  // namespace stock
