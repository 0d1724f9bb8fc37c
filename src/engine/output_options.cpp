/*
 * Turns the listener's stored option indexes into the sound library's rate, output-mode and filter
 * values, then sends them to the library under a player. The three lookups are pure functions.
 * ApplyOutputOptions pauses the player around the library calls and sets the volume last.
 */
#include "engine/output_options.h"

#include "engine/lp_midas_player.h"
#include "sound/sound_library.h"

#include <iterator>

int MixRateOf(int mixRateIndex) {
    static constexpr int kRates[] = {44100, 33075, 22050, 11025, 8000};
    // Index 2 gives 22050 Hz. Index 5 or -1 falls back to kRates[0], which is 44100 Hz.
    if (mixRateIndex < 0 || mixRateIndex >= static_cast<int>(std::size(kRates)))
        return kRates[0];
    return kRates[mixRateIndex];
}

int OutputModeOf(int qualityIndex) {
    switch (qualityIndex) {
    case 0:
        return MIDAS_MODE_16BIT_STEREO;
    case 1:
        return MIDAS_MODE_16BIT_MONO;
    case 2:
        return MIDAS_MODE_8BIT_STEREO;
    default:
        return MIDAS_MODE_8BIT_MONO;
    }
}

int FilterModeOf(int filterIndex) {
    switch (filterIndex) {
    case 0:
        return MIDAS_FILTER_MORE;
    case 1:
        return MIDAS_FILTER_NONE;
    default:
        return MIDAS_FILTER_LESS;
    }
}

void ApplyOutputOptions(lpMIDASPlayer& player, const OutputOptions& options) {
    SoundLibrary& library = player.GetLibrary();
    player.Pause();
    library.MIDASsetOption(MIDAS_OPTION_MIXRATE, MixRateOf(options.MixRateIndex));
    library.MIDASsetOption(MIDAS_OPTION_OUTPUTMODE, OutputModeOf(options.QualityIndex));
    library.MIDASsetOption(MIDAS_OPTION_FILTERMODE, FilterModeOf(options.FilterIndex));
    player.Resume();
    // The volume goes through the player, so it is stored there and each later Play uses it again.
    player.SetVolume(options.Volume);
}
