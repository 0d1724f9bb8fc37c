#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

// The last positions of the play, each with the moment from which it is heard: the history that
// tells which row sounds now, while the audio thread renders ahead of the loudspeaker by the
// output's latency.
//
// A writer records (Record) the position it has just moved the play to, stamped with the moment
// its sound will start to come out; a reader asks (HeardAt) which entry was the newest one
// recorded whose moment has come. An entry recorded later wins over an earlier one even when its
// moment is earlier: a jump, stamped with the moment it happens, hides what the audio thread had
// rendered ahead before it.
//
// Threads: one writer at a time (the sound library's writers all hold its audio mutex), any
// number of readers on other threads at the same time. Neither side ever waits: entries live in
// a ring of sequence-locked slots, and a reader skips a slot the writer is rewriting while it
// reads. The ring keeps the last kSlots entries; a reader that asks about a moment older than
// all of them gets nothing.
class PositionHistory {
public:
    // Enough for about 1.5 s of output buffers of 1024 frames at 44.1 kHz: far more than any
    // output latency.
    static constexpr std::size_t kSlots = 64;

    struct Entry {
        std::int64_t heardFrom = 0; // steady-clock nanoseconds
        std::uint64_t position = 0; // as the writer packs it
        std::uint32_t loops = 0;
        std::uint32_t play = 0; // the play the position belongs to
    };

    void Record(const Entry& entry) {
        const std::uint64_t count = Count.load(std::memory_order_relaxed);
        Slot& slot = Slots[count % kSlots];
        const std::uint32_t sequence = slot.Sequence.load(std::memory_order_relaxed);
        slot.Sequence.store(sequence + 1, std::memory_order_relaxed); // odd: being written
        std::atomic_thread_fence(std::memory_order_release);
        slot.HeardFrom.store(entry.heardFrom, std::memory_order_relaxed);
        slot.Position.store(entry.position, std::memory_order_relaxed);
        slot.Loops.store(entry.loops, std::memory_order_relaxed);
        slot.Play.store(entry.play, std::memory_order_relaxed);
        slot.Sequence.store(sequence + 2, std::memory_order_release);
        Count.store(count + 1, std::memory_order_release);
    }

    // The newest entry of `play` recorded whose moment is at or before `now`; nothing when there
    // is none among the last kSlots entries.
    std::optional<Entry> HeardAt(std::int64_t now, std::uint32_t play) const {
        const std::uint64_t count = Count.load(std::memory_order_acquire);
        const std::uint64_t oldest = count > kSlots ? count - kSlots : 0;
        for (std::uint64_t index = count; index > oldest; --index) {
            const Slot& slot = Slots[(index - 1) % kSlots];
            const std::uint32_t before = slot.Sequence.load(std::memory_order_acquire);
            if (before % 2 != 0)
                continue;
            Entry entry;
            entry.heardFrom = slot.HeardFrom.load(std::memory_order_relaxed);
            entry.position = slot.Position.load(std::memory_order_relaxed);
            entry.loops = slot.Loops.load(std::memory_order_relaxed);
            entry.play = slot.Play.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (slot.Sequence.load(std::memory_order_relaxed) != before)
                continue; // rewritten meanwhile: the entry it held is older than the ring
            if (entry.play == play && entry.heardFrom <= now)
                return entry;
        }
        return std::nullopt;
    }

private:
    struct Slot {
        std::atomic<std::uint32_t> Sequence{0};
        std::atomic<std::int64_t> HeardFrom{0};
        std::atomic<std::uint64_t> Position{0};
        std::atomic<std::uint32_t> Loops{0};
        std::atomic<std::uint32_t> Play{0};
    };

    std::array<Slot, kSlots> Slots;
    std::atomic<std::uint64_t> Count{0};
};
