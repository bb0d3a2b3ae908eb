#pragma once

#include <QString>
#include <QtGlobal>

// Bounds on what an outside file may make a reading hold, the same for every kind of file.
namespace office {

// The rows below the header row that an import takes (blank rows not counted).
inline constexpr int kMaxImportRows = 1'000'000;
inline constexpr int kMaxImportColumns = 16384;  // Excel's widest sheet (XFD)

// What holding one cell read from a file costs beside its text's characters (two bytes each):
// its place in the table read (a map's node with the cell, or a list's slot) and its text's own
// allocation, as the allocator rounds them.
inline constexpr qsizetype kHeldCellBytes = 120;
// What the cells (and the parts read whole) of one file may cost in all. The table the import
// fills from them takes about as much again, so that a desktop's memory holds both.
inline constexpr qsizetype kMaxHeldBytes = 1536LL * 1024 * 1024;

constexpr qsizetype heldCellBytes(qsizetype characters) {
    return kHeldCellBytes + 2 * characters;
}

// Why a file whose cells would take more memory than bound is not read, and the way out.
inline QString tooMuchToHold(qsizetype bound) {
    const QString size = bound >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(bound / (1024 * 1024))
                                              : QStringLiteral("%1 KB").arg(bound / 1024);
    return QStringLiteral(
               "单元格太多：读入要占用的内存超过%1（太大），没有读取。"
               "请分成几个文件导入，或删去不导入的列。")
        .arg(size);
}

// Why a file of more rows below its header than an import takes is not read, and the way out;
// records: a dBase table's, which has no header row.
inline QString tooManyRows(bool records = false) {
    return (records
                ? QStringLiteral("的记录超过%1条，没有读取。请分成几个文件导入。")
                : QStringLiteral("的数据超过%1行（标题行以下），没有读取。请分成几个文件导入。"))
        .arg(kMaxImportRows);
}

}  // namespace office
