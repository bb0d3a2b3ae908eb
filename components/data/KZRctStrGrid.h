#pragma once

#include <QList>
#include <QString>

class TKZCustomDBGrid;
class TKZRctStr;
struct TMstSection;
namespace db {
class Connection;
}

// A data grid laid out from the sections of a bill structure: one column per visible section
// whose field the grid's data set has, captions, widths, read-only columns, required fields
// (navy titles), look-up buttons and the sequence column; a section whose protected field the
// user may not see gets no column, and a section without a field says so.
void BuildGridColumns(TKZCustomDBGrid* grid, const QList<TMstSection>& sections);

// The grid's column order, widths and (after the user confirmed) hidden columns back into the
// structure, which is then stored under code.
void SaveGridLayout(TKZCustomDBGrid* grid, TKZRctStr& structure, const db::Connection& sys,
                    const QString& code, bool saving);
