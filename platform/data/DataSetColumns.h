#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace data {

// The cells of one field of a data set. A report can hold 600 thousand rows, so a cell is a kind
// byte and eight bytes (a number, or where its text lies) instead of a QVariant, kept in blocks
// so that growing never copies them; texts live in the column's own pages, equal texts once.
// Each cell gives back the value it was given, of the same type (a null keeps its type).
class CellColumn {
public:
    CellColumn();
    ~CellColumn();
    CellColumn(CellColumn&&) noexcept;
    CellColumn& operator=(CellColumn&&) noexcept;

    qsizetype size() const { return m_size; }
    void clear();
    // Adds cells at the end: a value, empty values up to a size, or a column of a statement's
    // current row read as Qt's SQLite driver reads it.
    void append(const QVariant& v);
    void resize(qsizetype n);
    void appendFrom(sqlite3_stmt* stmt, int column);

    QVariant value(qsizetype row) const;
    void setValue(qsizetype row, const QVariant& v);
    bool isNull(qsizetype row) const;
    // Numbers as QVariant::toDouble gives them (texts converted, 0 when none).
    double number(qsizetype row) const;
    // Whether the cell holds a number (integer, real or truth value).
    bool isNumber(qsizetype row) const;
    // The text of a text cell without copying it; empty for other cells.
    QStringView textView(qsizetype row) const;
    bool isText(qsizetype row) const;
    // Orders two cells as SQLite's ORDER BY orders a column without a collation: nulls, then
    // numbers by value, texts by their characters' codes, other values last. Negative, zero or
    // positive.
    int compare(qsizetype a, qsizetype b) const;
    // What a cell holds, bit for bit: cells of one identity hold equal values (not the converse:
    // 2 and 2.0, a text kept twice).
    struct Identity {
        quint64 bits;
        quint8 tag;
        bool operator==(const Identity&) const = default;
    };
    Identity identity(qsizetype row) const { return {cell(row), tag(row)}; }

    // Bytes held (cells, texts, the look-up of equal texts).
    qsizetype memoryUsed() const;

private:
    enum Tag : quint8 { Null, Int64, Int32, Double, Bool, Text, Other };
    static constexpr qsizetype kBlockRows = 4096;
    // The first block grows by doubling up to kBlockRows (a bill's lines are a few rows), the
    // others are whole from the start. A later block keeps no cells while all of its cells are
    // the same (a column left empty, one unit throughout) and no tags while all have one kind
    // (a column of amounts, of texts): a month's report holds several such columns.
    struct Block {
        quint64* cells = nullptr;  // none: every cell is sameCell
        quint8* tags = nullptr;    // none: every tag is sameTag
        quint64 sameCell = 0;
        quint8 sameTag = Null;
        bool fresh = false;  // no cell written yet: the first one sets sameCell and sameTag
        std::shared_ptr<void> memory;  // holds the cells (the first block's tags too)
        std::shared_ptr<void> tagMemory;
    };
    // A page of texts (below).
    struct Page {
        char16_t* chars = nullptr;
        std::shared_ptr<void> memory;
    };
    quint8 tag(qsizetype row) const {
        const Block& b = m_blocks[size_t(row / kBlockRows)];
        return b.tags ? b.tags[row % kBlockRows] : b.sameTag;
    }
    quint64 cell(qsizetype row) const {
        const Block& b = m_blocks[size_t(row / kBlockRows)];
        return b.cells ? b.cells[row % kBlockRows] : b.sameCell;
    }
    void set(qsizetype row, quint8 tag, quint64 cell);
    qsizetype grow();  // one more cell at the end; its row
    void put(qsizetype row, const QVariant& v);
    quint64 storeText(QStringView text);
    Page newPage(qsizetype chars);
    QStringView textOf(quint64 cell) const;
    quint64* findText(QStringView text, size_t hash);
    void rehash();

    std::vector<Block> m_blocks;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;  // cells the blocks hold
    // Texts: pages of UTF-16; a cell holds page, offset and length. Short texts go into pages
    // that double from a small one up to a whole page, so that a few rows take little memory.
    std::vector<Page> m_pages;
    std::vector<qsizetype> m_pageSizes;
    qsizetype m_currentPage = -1;  // the page short texts go into
    qsizetype m_pageUsed = 0;
    // Equal texts kept once: an open-addressing table of text cells (0: free). Given up when
    // most texts of the column differ (bill numbers of one-line bills, remarks).
    std::vector<quint64> m_lookup;
    qsizetype m_lookupCount = 0;
    qsizetype m_textsSeen = 0;
    bool m_dedup = true;
    quint64 m_lastText = 0;
    // Values of any other type, by index.
    std::vector<QVariant> m_other;
};

}  // namespace data
