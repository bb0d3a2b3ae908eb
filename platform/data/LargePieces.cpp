#include "platform/data/LargePieces.h"

#include <atomic>
#include <cstdint>
#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define JXC_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define JXC_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define JXC_POISON(at, bytes) ((void)(at), (void)(bytes))
#define JXC_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace data {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kGap = 64;  // left poisoned after each block, so that overruns are caught
#else
constexpr std::size_t kGap = 0;
#endif

struct Piece {
    void* base = nullptr;
    bool mapped = false;
    Piece();
    ~Piece();
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;
};

std::atomic<int> g_held = 0;  // pieces of every thread
thread_local std::weak_ptr<Piece> t_current;
thread_local std::size_t t_used = 0;

Piece::Piece() {
#ifdef __linux__
    // Twice the size, so that a 2 MB boundary lies inside; the rest goes back at once.
    const std::size_t span = 2 * kLargePieceBytes;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
        const auto start = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t aligned = (start + kLargePieceBytes - 1) & ~(kLargePieceBytes - 1);
        if (aligned > start)
            munmap(p, aligned - start);
        if (const std::uintptr_t end = aligned + kLargePieceBytes; end < start + span)
            munmap(reinterpret_cast<void*>(end), start + span - end);
        base = reinterpret_cast<void*>(aligned);
        mapped = true;
        // Refused (no huge pages here), the piece is plain memory.
        madvise(base, kLargePieceBytes, MADV_HUGEPAGE);
    }
#endif
    if (!base)
        base = ::operator new(kLargePieceBytes, std::align_val_t(64));
    JXC_POISON(base, kLargePieceBytes);
    ++g_held;
}

Piece::~Piece() {
    --g_held;
    JXC_UNPOISON(base, kLargePieceBytes);
#ifdef __linux__
    if (mapped) {
        munmap(base, kLargePieceBytes);
        return;
    }
#endif
    ::operator delete(base, std::align_val_t(64));
}

}  // namespace

LargeBlock takeLargeBlock(std::size_t bytes) {
    bytes = (bytes + 63) & ~std::size_t(63);
    if (bytes > kLargePieceBytes)
        throw std::bad_alloc();
    std::shared_ptr<Piece> piece = t_current.lock();
    if (!piece || t_used + bytes > kLargePieceBytes) {
        piece = std::make_shared<Piece>();
        t_current = piece;
        t_used = 0;
    }
    void* at = static_cast<char*>(piece->base) + t_used;
    t_used += bytes + kGap;
    JXC_UNPOISON(at, bytes);
    // A block freed is poisoned again while the rest of its piece lives on.
    return {at, std::shared_ptr<void>(
                    at, [piece = std::move(piece), bytes](void* p) { JXC_POISON(p, bytes); })};
}

int largePiecesHeld() {
    return g_held;
}

}  // namespace data
