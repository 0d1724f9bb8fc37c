#pragma once

class lpMIDASPlayer;

// The listener's output options as the settings keep them (indexes into the choices the Options
// sheet offers) and how they reach the sound library. The settings record holds their defaults;
// a value made here starts at zero in every field.
struct OutputOptions {
    int MixRateIndex = 0; // 44100, 33075, 22050, 11025, 8000 Hz
    int QualityIndex = 0; // 16-bit stereo, 16-bit mono, 8-bit stereo, 8-bit mono
    int FilterIndex = 0;  // more, none, less
    int Volume = 0;       // 0 to 64
};

// The library's value for each index. An index outside its choices gives: the default rate
// (44100 Hz) for the rate, 8-bit mono for the quality and "less" for the filter.
int MixRateOf(int mixRateIndex);
int OutputModeOf(int qualityIndex);
int FilterModeOf(int filterIndex);

// Applies the options in the order the library needs: pause the player, send rate, output mode
// and filter to the player's library, resume, then set the player's volume.
void ApplyOutputOptions(lpMIDASPlayer& player, const OutputOptions& options);
