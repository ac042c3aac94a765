// SoundgenTest.cpp - the sound synthesiser: each sound is written at its length, audible and within full
// scale, music loops last exactly their beats, and a faulty description fails naming the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "TempDir.h"

namespace {

// Runs the synthesiser as a separate process on JSON descriptions written to a temporary folder,
// then judges it by exit status, printed text and the files it leaves. The good description is
// read back through readWav, which yields the rate and samples to measure. The faulty ones need
// only a non-zero status and output naming both the sound and the fault.
struct Wav {
  int rate = 0;
  std::vector<int16_t> samples;
};

Wav readWav(const std::string& path) {
  Wav wav;
  const std::string bytes = readRawFile(path);
  // A file that is missing its RIFF/WAVE marks or is too short keeps rate 0, so the caller's rate
  // check stops the test before it divides by the rate.
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wav;
  std::memcpy(&wav.rate, bytes.data() + 24, 4);
  // Takes everything after a 44-byte header as 16-bit samples; an odd last byte is dropped.
  wav.samples.resize((bytes.size() - 44) / 2);
  std::memcpy(wav.samples.data(), bytes.data() + 44, wav.samples.size() * 2);
  return wav;
}

int runSoundgen(const std::string& args, std::string& output) {
  // Joins stderr to stdout, so error messages reach the output too.
  FILE* pipe = popen((std::string(VOQ_SOUNDGEN_EXE) + " " + args + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // This is a wait status, not the plain exit code: compare it only with 0.
  return pclose(pipe);
}

TEST(Soundgen, WritesEachSoundAtItsLengthAudibleAndWithinFullScale) {
  TempDir dir;
  writeRawFile(dir.sub("sounds.json"), R"({ "sounds": {
    "sound/blip.wav": { "seconds": 0.25, "voices": [ { "wave": "sine", "length": 0.2, "freq": [600, 900] } ] },
    "sound/loop.mp3": { "bpm": 120, "beats": 8, "tracks": [
      { "wave": "triangle", "step": 0.5, "notes": "C4 E4 G4+C5 ." }, { "wave": "noise", "step": 1, "notes": "x" } ] }
  } })");
  std::string output;
  // Without an MP3 folder the .mp3 name holds the WAV itself.
  ASSERT_EQ(runSoundgen(dir.sub("sounds.json") + " --out " + dir.str(), output), 0) << output;
  struct Case {
    const char* file;
    double seconds;
  };
  // The loop's 8 beats at 120 per minute last 8 * 60 / 120 = 4 seconds.
  for (const Case& c : {Case{"sound/blip.wav", 0.25}, Case{"sound/loop.mp3", 4.0}}) {
    SCOPED_TRACE(c.file);
    const Wav wav = readWav(dir.sub(c.file));
    ASSERT_EQ(wav.rate, 44100);
    // The tolerance is about 44 samples at 44100 Hz.
    EXPECT_NEAR(static_cast<double>(wav.samples.size()) / wav.rate, c.seconds, 0.001);
    int peak = 0;
    for (int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 32768 * 0.3);
    // A single sample at either 16-bit limit fails here.
    EXPECT_LT(peak, 32767);
  }
}

TEST(Soundgen, AFaultyDescriptionFailsNamingTheSound) {
  struct Case {
    const char* what;
    const char* sound;
    const char* message;
  };
  const Case cases[] = {
      {"an unknown wave", R"({ "seconds": 0.1, "voices": [ { "wave": "organ" } ] })", "organ"},
      {"an unknown note", R"({ "bpm": 100, "beats": 4, "tracks": [ { "notes": "C4 H9" } ] })", "H9"},
      {"no voices", R"({ "seconds": 0.1 })", "voices"},
      {"a zero frequency", R"({ "seconds": 0.1, "voices": [ { "freq": 0 } ] })", "frequencies"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeRawFile(dir.sub("bad.json"), std::string(R"({ "sounds": { "sound/faulty.wav": )") + c.sound + "} }");
    std::string output;
    // A failed launch (-1) also passes this line, but its empty output fails the next two.
    EXPECT_NE(runSoundgen(dir.sub("bad.json") + " --out " + dir.str(), output), 0);
    EXPECT_NE(output.find("sound/faulty.wav"), std::string::npos) << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
}

}  // namespace
