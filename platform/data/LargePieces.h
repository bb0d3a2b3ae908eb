#pragma once

#include <cstddef>
#include <memory>

namespace data {

// Memory for the cells of large row stores, cut from pieces of 2 MB that the system may back by
// huge pages: a year's report otherwise touches some twenty thousand fresh 4 KB pages, and on a
// virtual machine each first touch costs more than the rows stored in it. A huge page is
// resident whole once touched, so a load's last piece would count 2 MB however little of it is
// used: the first kPlainLoadBytes of a load come from pieces of plain pages, which count only
// the pages touched, and only a load past them gets huge pages. A piece is given back when the
// last block cut from it is freed, on whatever thread. Blocks are aligned to 64 bytes; one may
// take at most a piece. Each thread cuts from pieces of its own.
struct LargeBlock {
    void* at = nullptr;
    std::shared_ptr<void> keeps;  // frees the block's piece once no block holds it
};
LargeBlock takeLargeBlock(std::size_t bytes);
// A new load begins on this thread: its blocks come from plain pages again until it is large.
void beginLargeLoad();

// Pieces still held, and those of them backed by huge pages (for tests).
int largePiecesHeld();
int hugePiecesHeld();

constexpr std::size_t kLargePieceBytes = std::size_t(2) << 20;
// What a load takes before its pieces get huge pages: a month's report stays in plain pages,
// a year's takes huge pages for all but its first few percent.
constexpr std::size_t kPlainLoadBytes = std::size_t(16) << 20;

}  // namespace data
