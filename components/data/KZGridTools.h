#pragma once

class TKZCustomDBGrid;
class TKZColumn;

// What the cell button of a data grid does when its window set nothing else: a date field
// opens the date picker; a look-up field or a column with a pick list drops its list down; a
// name field that the pinyin and wubi look-up knows opens that look-up.
void DefaultGridDatePicker(TKZCustomDBGrid* grid, TKZColumn* column);
void DefaultGridLookup(TKZCustomDBGrid* grid);
