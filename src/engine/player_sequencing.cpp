/*
 * Picks the next playlist entry from a direction and a wrap mode and makes it current. It plays
 * that entry unless clamping at an end stopped it. Poll calls it when a song loops.
 */
#include "engine/lp_midas_player.h"

#include <cstdlib>

void lpMIDASPlayer::Advance(AdvanceDirection direction, AdvanceWrap wrapMode) {
    const int count = GetCount();
    if (count < 1) {
        Current = nullptr;
        return;
    }
    const lpDMM* const old = Current;
    // A current entry that is no longer in the list counts as no entry.
    int index = Current == nullptr ? -1 : IndexOf(Current);
    if (index < 0)
        index = NoEntryIndex;

    switch (direction) {
    case adNext:
        index = index == NoEntryIndex ? 0 : index + 1;
        break;
    case adPrevious:
        index = index == NoEntryIndex ? count - 1 : index - 1;
        break;
    case adRandom:
        // Shuffle can pick the same index again.
        index = std::rand() % count;
        break;
    default: // adSame: the index stays, NoEntryIndex included
        break;
    }

    // NoEntryIndex lies beyond the last entry, so it is corrected like any index past the end.
    bool play = true;
    // With 5 entries, next from index 4 gives 5. Under wmWrap that becomes 0. Under wmClampStop it
    // becomes 4 with play false. Previous from no entry gives 4.
    if (wrapMode == wmWrap) {
        if (index < 0)
            index = count - 1;
        if (index > count - 1)
            index = 0;
    } else {
        if (index < 0) {
            index = 0;
            if (wrapMode == wmClampStop)
                play = false;
        }
        if (index > count - 1) {
            index = count - 1;
            if (wrapMode == wmClampStop)
                play = false;
        }
    }

    Current = EntryAt(index);
    // The same entry keeps its loaded module. A new entry is loaded even when it will not be
    // played.
    if (Current != old)
        LoadCurrent();
    if (play)
        Play(0);
}
