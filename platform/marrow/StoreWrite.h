#pragma once
// Proof that the caller runs as a command of the store's writer (StoreWriter): every change of the mail
// store takes one, so a change made anywhere else does not compile. Only the writer makes one, for each
// command it runs, and the store itself, for its schema steps while it opens (before any writer runs).
// Handed on as const StoreWrite&; it cannot be copied, moved or kept.
class StoreWrite {
public:
    StoreWrite(const StoreWrite&) = delete;
    StoreWrite& operator=(const StoreWrite&) = delete;
    StoreWrite(StoreWrite&&) = delete;
    StoreWrite& operator=(StoreWrite&&) = delete;
    ~StoreWrite() = default;

private:
    // User-provided (not defaulted): a defaulted one would let StoreWrite{} be made anywhere.
    StoreWrite() {}
    friend class StoreWriter;
    friend class MailStore;
};
