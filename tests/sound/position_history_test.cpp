// The history of positions that tells which row is heard while the audio thread renders ahead:
// the newest entry whose moment has come, a jump recorded later winning over sound rendered
// ahead before it, one play's entries kept apart from another's, the ring's limit, and readers
// that never see half an entry while the writer goes on.

#include <atomic>
#include <cstdint>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sound/position_history.h"

namespace {

struct Recorded {
    std::int64_t heardFrom;
    std::uint64_t position;
    std::uint32_t play = 1;
};

struct HeardCase {
    const char* name;
    std::vector<Recorded> recorded;
    std::int64_t now;
    std::uint32_t play;
    std::optional<std::uint64_t> heard; // the position answered; none for nothing
};

// Names the case in test output.
void PrintTo(const HeardCase& c, std::ostream* out) {
    *out << c.name;
}

class PositionHistoryHeard : public testing::TestWithParam<HeardCase> {};

TEST_P(PositionHistoryHeard, AnswersTheNewestEntryWhoseMomentHasCome) {
    const HeardCase& c = GetParam();
    PositionHistory history;
    for (const Recorded& r : c.recorded)
        history.Record({r.heardFrom, r.position, 0, r.play});
    const std::optional<PositionHistory::Entry> heard = history.HeardAt(c.now, c.play);
    ASSERT_EQ(heard.has_value(), c.heard.has_value());
    if (heard) {
        EXPECT_EQ(heard->position, *c.heard);
    }
}

const std::vector<Recorded> kAhead = {{100, 1}, {200, 2}, {300, 3}};

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionHistoryHeard,
    testing::Values(
        HeardCase{"nothing_recorded", {}, 1000, 1, std::nullopt},
        HeardCase{"before_the_first_moment", kAhead, 99, 1, std::nullopt},
        HeardCase{"at_a_moment", kAhead, 200, 1, 2},
        HeardCase{"between_two_moments", kAhead, 299, 1, 2},
        HeardCase{"after_the_last", kAhead, 5000, 1, 3},
        // Rendered ahead up to 300, then a jump at 150: heard at once and from then
        // on, until something recorded after it is heard.
        HeardCase{"jump_at_once", {{100, 1}, {300, 2}, {150, 9}}, 150, 1, 9},
        HeardCase{"jump_hides_sound_rendered_before_it", {{100, 1}, {300, 2}, {150, 9}}, 400, 1, 9},
        HeardCase{
            "after_a_jump_the_next_render", {{100, 1}, {300, 2}, {150, 9}, {250, 10}}, 260, 1, 10},
        HeardCase{"another_play_is_passed_over", {{100, 1, 1}, {200, 2, 2}}, 300, 1, 1},
        HeardCase{"only_another_plays", {{100, 1, 2}}, 300, 1, std::nullopt}),
    [](const testing::TestParamInfo<HeardCase>& tested) { return std::string(tested.param.name); });

TEST(PositionHistory, KeepsTheLastSlotsEntries) {
    PositionHistory history;
    const auto total = static_cast<std::int64_t>(PositionHistory::kSlots + 10);
    for (std::int64_t i = 0; i < total; ++i)
        history.Record({i, static_cast<std::uint64_t>(i), 0, 1});
    EXPECT_FALSE(history.HeardAt(5, 1).has_value()); // written over
    EXPECT_EQ(history.HeardAt(10, 1)->position, 10u);
    EXPECT_EQ(history.HeardAt(total + 100, 1)->position, static_cast<std::uint64_t>(total - 1));
}

// One writer records as fast as it can, a reader asks all the while: every answer is one whole
// entry (its fields belong together) and answers never go back in time.
TEST(PositionHistory, ReadersNeverSeeHalfAnEntry) {
    PositionHistory history;
    std::atomic<bool> done{false};
    constexpr std::int64_t kEntries = 200000;
    std::thread writer([&] {
        for (std::int64_t i = 1; i <= kEntries; ++i) {
            history.Record(
                {i, static_cast<std::uint64_t>(i) * 3, static_cast<std::uint32_t>(i % 1000), 1});
        }
        done = true;
    });
    std::int64_t last = 0;
    bool whole = true;
    bool forward = true;
    while (!done.load()) {
        if (const auto heard = history.HeardAt(kEntries, 1)) {
            whole = whole && heard->position == static_cast<std::uint64_t>(heard->heardFrom) * 3 &&
                    heard->loops == static_cast<std::uint32_t>(heard->heardFrom % 1000);
            forward = forward && heard->heardFrom >= last;
            last = heard->heardFrom;
        }
    }
    writer.join();
    EXPECT_TRUE(whole);
    EXPECT_TRUE(forward);
    EXPECT_EQ(history.HeardAt(kEntries, 1)->heardFrom, kEntries);
}

} // namespace
