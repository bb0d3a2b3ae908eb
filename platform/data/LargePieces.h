#pragma once

#include <cstddef>
#include <memory>

namespace data {

// Memory for the cells of large row stores, cut from pieces of 2 MB that the system may back by
// huge pages: a year's report otherwise touches some twenty thousand fresh 4 KB pages, and on a
// virtual machine each first touch costs more than the rows stored in it. A piece is given back
// when the last block cut from it is freed, on whatever thread. Blocks are aligned to 64 bytes;
// one may take at most a piece. Each thread cuts from pieces of its own.
struct LargeBlock {
    void* at = nullptr;
    std::shared_ptr<void> keeps;  // frees the block's piece once no block holds it
};
LargeBlock takeLargeBlock(std::size_t bytes);

// Pieces still held (for tests).
int largePiecesHeld();

constexpr std::size_t kLargePieceBytes = std::size_t(2) << 20;

}  // namespace data
