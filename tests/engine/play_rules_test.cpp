// The rules that turn the listener's play modes and output options into the player's settings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/output_options.h"
#include "engine/play_modes.h"
#include "engine_test_support.h"

using testing::ElementsAre;

namespace {

// Play modes written as five 0/1 digits: Shuffle, Forward, Backward, Repeat 1, Repeat.
PlayModes Modes(const char* digits) {
    PlayModes m;
    m.Shuffle = digits[0] == '1';
    m.Forward = digits[1] == '1';
    m.Backward = digits[2] == '1';
    m.RepeatOne = digits[3] == '1';
    m.Repeat = digits[4] == '1';
    return m;
}

TEST(PlayRules, SettingAnOrderClearsTheOthersClearingOneLeavesThem) {
    const struct {
        const char* before;
        PlayOrder field;
        bool on;
        const char* after;
    } cases[] = {
        {"01001", PlayOrder::Backward, true, "00101"},
        {"00101", PlayOrder::Shuffle, true, "10001"},
        {"10000", PlayOrder::Forward, true, "01000"},
        {"01010", PlayOrder::Forward, true, "01010"},   // already set: stays, Repeat 1 untouched
        {"01001", PlayOrder::Forward, false, "00001"},  // no order at all afterwards
        {"11100", PlayOrder::Backward, false, "11000"}, // a damaged state is only cleared
        {"11100", PlayOrder::Backward, true, "00100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithOrder(Modes(c.before), c.field, c.on), Modes(c.after))
            << c.before << " -> " << c.after;
    }
}

TEST(PlayRules, DirectionAndWrapFollowTheModes) {
    const struct {
        const char* modes;
        AdvanceDirection direction;
        AdvanceWrap wrap;
    } cases[] = {
        {"01001", adNext, wmWrap},          {"00100", adPrevious, wmClampStop},
        {"00000", adPrevious, wmClampStop}, // no order: backwards
        {"10010", adRandom, wmClampStop},   // Shuffle outranks Repeat 1
        {"01011", adSame, wmWrap},          // Repeat 1 outranks the order
        {"11101", adRandom, wmWrap},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AutoDirectionOf(Modes(c.modes)), c.direction) << c.modes;
        EXPECT_EQ(WrapModeOf(Modes(c.modes)), c.wrap) << c.modes;
        RecordingSoundLibrary library;
        lpMIDASPlayer player(library);
        ApplyPlayModes(player, Modes(c.modes));
        EXPECT_EQ(player.GetAutoDirection(), c.direction) << c.modes;
        EXPECT_EQ(player.GetWrapMode(), c.wrap) << c.modes;
    }
}

TEST(OutputRules, IndexesMapToTheLibrarysValues) {
    const struct {
        int index;
        int rate, mode, filter;
    } cases[] = {
        {0, 44100, MIDAS_MODE_16BIT_STEREO, MIDAS_FILTER_MORE},
        {1, 33075, MIDAS_MODE_16BIT_MONO, MIDAS_FILTER_NONE},
        {2, 22050, MIDAS_MODE_8BIT_STEREO, MIDAS_FILTER_LESS},
        {3, 11025, MIDAS_MODE_8BIT_MONO, MIDAS_FILTER_LESS},
        {4, 8000, MIDAS_MODE_8BIT_MONO, MIDAS_FILTER_LESS},
        {-1, 44100, MIDAS_MODE_8BIT_MONO, MIDAS_FILTER_LESS}, // damaged indexes
        {5, 44100, MIDAS_MODE_8BIT_MONO, MIDAS_FILTER_LESS},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MixRateOf(c.index), c.rate) << c.index;
        EXPECT_EQ(OutputModeOf(c.index), c.mode) << c.index;
        EXPECT_EQ(FilterModeOf(c.index), c.filter) << c.index;
    }
}

class OutputOrderTest : public PlayerTest {};

// The library takes new options only while its output is suspended, and a resume that reopens
// the device must not lose the volume.
TEST_F(OutputOrderTest, PauseOptionsResumeThenVolume) {
    AddEntries(1);
    Player.PlayAt(0);
    const MIDASmodulePlayHandle play = Library.LastPlayHandle();
    Library.ClearCalls();
    ApplyOutputOptions(Player, OutputOptions{2, 1, 0, 40});
    const std::string volume = "MIDASsetMusicVolume(" + std::to_string(play) + ",40)";
    EXPECT_THAT(Library.Calls(),
                ElementsAre("MIDASsuspend()", "MIDASsetOption(1,22050)", "MIDASsetOption(2,9)",
                            "MIDASsetOption(10,2)", "MIDASresume()", volume));
    EXPECT_FALSE(Player.HasState(psPaused));
}

} // namespace
