// Test tones for the diagnostics: a stereo 16-bit sine WAV file.
#pragma once

#include <filesystem>

namespace ToneWriter {
// Writes seconds × sampleRate frames of a sine at 0.35 of full scale, the same value on both
// channels. The file is replaced atomically; true when it was written.
bool writeTone(const std::filesystem::path& path, double seconds, double sampleRate, double frequency);
}
