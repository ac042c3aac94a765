// soundgen - synthesises the game's sound effects and music loops from Resources/art/sounds/*.json into
// 16-bit PCM WAV files (44.1 kHz mono). The build turns the ones named .mp3 into real MP3 with lame.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns a JSON description into WAV files, one per sound. For each entry main calls synthesise,
// which mixes voices into a buffer of doubles through render: an effect lists its voices directly,
// while music goes through renderTrack, which makes a voice of each note. Voices add up in the
// shared buffer without a limit, and wavBytes sets the final level once the mix is complete.
// Random waves draw from a generator seeded per voice, so a description renders the same way on
// each run. A sound that fails is reported and skipped while the rest go on, and the exit code
// tells of it.
constexpr int kRate = 44100;

// The initial values are what a description gets for keys it leaves out. Since wavBytes rescales
// the whole mix, `gain` matters relative to the other voices of the same sound.
struct Voice {
  std::string wave = "sine";  // sine, triangle, square, saw, noise, crackle
  double start = 0, length = 0.2;
  double from = 440, to = 440;                       // Hz, an exponential glide from the one to the other
  double attack = 0.005, decay = 0, release = 0.02;  // decay: time constant of the fall after the attack
  double gain = 0.5;
  double lowpass = 0;                        // Hz of a one-pole low-pass; 0 leaves the voice as it is
  double vibratoRate = 0, vibratoDepth = 0;  // Hz, and a share of the frequency
  uint32_t seed = 1;
};

// `phase` counts cycles, not radians, and just its fraction matters. A name that matches no branch
// gives noise, which ignores the phase.
double waveAt(const std::string& wave, double phase, std::mt19937& rng) {
  const double p = phase - std::floor(phase);
  if (wave == "sine") return std::sin(2 * M_PI * p);
  if (wave == "triangle") return 4 * std::fabs(p - 0.5) - 1;
  if (wave == "square") return p < 0.5 ? 0.7 : -0.7;
  if (wave == "saw") return 2 * p - 1;
  return std::uniform_real_distribution<double>(-1, 1)(rng);
}

// Adds the voice to what `out` already holds, lengthening the buffer where the voice runs past its
// end: a start of 0.5 s and a length of 0.2 s need 22050 + 8820 = 30870 samples.
void render(const Voice& v, std::vector<double>& out) {
  std::mt19937 rng(v.seed);
  const int first = static_cast<int>(v.start * kRate);
  const int count = static_cast<int>(v.length * kRate);
  if (first + count > static_cast<int>(out.size())) out.resize(first + count, 0.0);
  double phase = 0, filtered = 0;
  // Share of the gap to the input that the filter closes per sample: about 0.13 for 1000 Hz. With
  // 1 the filter output equals the input.
  const double alpha = v.lowpass > 0 ? 1 - std::exp(-2 * M_PI * v.lowpass / kRate) : 1;
  // Crackle: sparse short pops of noise at random moments.
  double popLeft = 0;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double k = v.length > 0 ? t / v.length : 0;
    // Equal times give equal ratios: from 440 to 880 Hz the midpoint is about 622 Hz, not 660.
    // Both ends must be positive, which readVoice checks.
    double f = v.from * std::pow(v.to / v.from, k);
    if (v.vibratoRate > 0) f *= 1 + v.vibratoDepth * std::sin(2 * M_PI * v.vibratoRate * t);
    // The phase is summed sample by sample, because computing it as f * t would make the wave jump
    // while the frequency changes.
    phase += f / kRate;
    double s;
    if (v.wave == "crackle") {
      // While no pop sounds, a new one starts with a chance of 18 / 44100 per sample, about 18 a
      // second. Each lasts 4 to 14 ms.
      if (popLeft <= 0 && std::uniform_real_distribution<double>(0, 1)(rng) < 18.0 / kRate)
        popLeft = 0.004 + std::uniform_real_distribution<double>(0, 0.01)(rng);
      s = popLeft > 0 ? std::uniform_real_distribution<double>(-1, 1)(rng) : 0;
      popLeft -= 1.0 / kRate;
    } else {
      s = waveAt(v.wave, phase, rng);
    }
    filtered += alpha * (s - filtered);
    double env = v.attack > 0 ? std::min(1.0, t / v.attack) : 1.0;
    // The fall starts when the attack ends; `decay` seconds later the level is at about 37%.
    if (v.decay > 0 && t > v.attack) env *= std::exp(-(t - v.attack) / v.decay);
    const double left = v.length - t;
    // The release lies inside the length and does not extend it: with a length of 0.2 and a
    // release of 0.02, the level is halved at 0.19 s.
    if (v.release > 0 && left < v.release) env *= std::max(0.0, left / v.release);
    out[first + i] += v.gain * env * filtered;
  }
}

// "C4", "F#5", "Bb3" into Hz; false for anything else.
bool noteHz(const std::string& name, double& hz) {
  // Semitones from the A of the same octave. Octave numbers change at C, so C to G lie below A and
  // B above it.
  static const std::map<char, int> kSemis = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                             {'G', -2}, {'A', 0},  {'B', 2}};
  if (name.size() < 2 || !kSemis.count(name[0])) return false;
  int semis = kSemis.at(name[0]);
  size_t i = 1;
  if (name[i] == '#')
    semis += 1, ++i;
  else if (name[i] == 'b')
    semis -= 1, ++i;
  // stoi throws when it finds no digits, so a digit is required first.
  if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  const int octave = std::stoi(name.substr(i));
  // A4 is 440 Hz. "Bb3" gives 2 - 1 + 12 * (3 - 4) = -11 semitones, about 233.1 Hz.
  hz = 440.0 * std::pow(2.0, (semis + 12 * (octave - 4)) / 12.0);
  return true;
}

// A value of the wrong type is treated like a missing key: the fallback is used and no error is
// raised.
double number(const rapidjson::Value& o, const char* key, double fallback) {
  const auto m = o.FindMember(key);
  return m != o.MemberEnd() && m->value.IsNumber() ? m->value.GetDouble() : fallback;
}

std::string text(const rapidjson::Value& o, const char* key, const std::string& fallback) {
  const auto m = o.FindMember(key);
  return m != o.MemberEnd() && m->value.IsString() ? m->value.GetString() : fallback;
}

// Keys that are absent leave the value already in `v`. On false, `error` is set and `v` may be
// half filled, so callers drop it.
bool readVoice(const rapidjson::Value& o, Voice& v, std::string& error) {
  if (!o.IsObject()) {
    error = "a voice is an object";
    return false;
  }
  v.wave = text(o, "wave", v.wave);
  static const char* kWaves[] = {"sine", "triangle", "square", "saw", "noise", "crackle"};
  if (std::find(std::begin(kWaves), std::end(kWaves), v.wave) == std::end(kWaves)) {
    error = "unknown wave \"" + v.wave + "\"";
    return false;
  }
  v.start = number(o, "start", v.start);
  v.length = number(o, "length", v.length);
  if (const auto f = o.FindMember("freq"); f != o.MemberEnd()) {
    if (f->value.IsNumber()) {
      // One number holds the pitch steady; a pair makes it glide.
      v.from = v.to = f->value.GetDouble();
    } else if (f->value.IsArray() && f->value.Size() == 2 && f->value[0].IsNumber() &&
               f->value[1].IsNumber()) {
      v.from = f->value[0].GetDouble();
      v.to = f->value[1].GetDouble();
    } else {
      error = "\"freq\" is Hz or [from, to]";
      return false;
    }
  }
  v.attack = number(o, "attack", v.attack);
  v.decay = number(o, "decay", v.decay);
  v.release = number(o, "release", v.release);
  v.gain = number(o, "gain", v.gain);
  v.lowpass = number(o, "lowpass", v.lowpass);
  v.vibratoRate = number(o, "vibratoRate", 0);
  v.vibratoDepth = number(o, "vibratoDepth", 0);
  v.seed = static_cast<uint32_t>(number(o, "seed", 1));
  // render relies on these limits: positive frequencies keep to / from defined, and a start of at
  // least 0 keeps its first index from going negative.
  if (v.length <= 0 || v.length > 120 || v.from <= 0 || v.to <= 0 || v.start < 0) {
    error = "a voice needs a length of up to 120 s, a start >= 0 and frequencies > 0";
    return false;
  }
  return true;
}

// A music track: note tokens ("C4", "C4+E4+G4", "." a rest, "x" a hit for noise), each `step` beats,
// repeated until the song's length.
bool renderTrack(const rapidjson::Value& o, double beatSeconds, double songSeconds, std::vector<double>& out,
                 std::string& error) {
  // The track object doubles as the voice for its notes. Its start and length are replaced for
  // each note, but must still pass readVoice.
  Voice base;
  if (!readVoice(o, base, error)) return false;
  // From beats to seconds: at 120 bpm a beat is 0.5 s, so a step of 0.5 is 0.25 s, and a hold of
  // 0.9 sounds for 0.225 s of it.
  const double step = number(o, "step", 1) * beatSeconds;
  const double hold = number(o, "hold", 0.9);
  std::vector<std::string> tokens;
  std::istringstream in(text(o, "notes", ""));
  for (std::string t; in >> t;) tokens.push_back(t);
  if (tokens.empty() || step <= 0) {
    error = "a track has \"notes\" and a positive \"step\"";
    return false;
  }
  uint32_t seed = base.seed;
  size_t index = 0;
  // The margin keeps rounding in the summed `at` from starting one more note at the very end. A
  // rest's `continue` still advances both time and index.
  for (double at = 0; at + 1e-9 < songSeconds; at += step, ++index) {
    const std::string& token = tokens[index % tokens.size()];
    if (token == ".") continue;
    std::istringstream chord(token);
    // The notes of a chord become separate voices with the same start: "C4+E4+G4" renders three.
    for (std::string note; std::getline(chord, note, '+');) {
      Voice v = base;
      v.start = at;
      // The last note is cut at the song's end, so that nothing rings past the loop point.
      v.length = std::min(step * hold, songSeconds - at);
      // Each note takes the next seed, so repeated noise hits differ from one another.
      v.seed = seed++;
      // A hit keeps the track's own frequencies.
      if (note != "x") {
        double hz = 0;
        if (!noteHz(note, hz)) {
          error = "unknown note \"" + note + "\"";
          return false;
        }
        v.from = v.to = hz;
      }
      render(v, out);
    }
  }
  return true;
}

// Peak-normalised, softly limited, as 16-bit PCM.
std::string wavBytes(std::vector<double> samples, double peak) {
  // Starts just above zero so that an all-silent buffer does not divide by zero below.
  double top = 1e-9;
  for (double s : samples) top = std::max(top, std::fabs(s));
  std::string out;
  auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36.
  u32(36 + bytes);
  out += "WAVEfmt ";
  // Chunk size 16, PCM, one channel, sample rate, bytes per second, 2 bytes per frame, 16 bits.
  u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
  out += "data";
  u32(bytes);
  for (double s : samples) {
    // tanh bends loud samples more than quiet ones. With a peak of 0.7 the loudest sample becomes
    // tanh(0.84) / tanh(1.2), about 0.82, or roughly 26300 after scaling.
    const double v = std::tanh(1.2 * s * peak / top) / std::tanh(1.2);
    // A peak above 1 can push the value past 1, hence the clamp. Full scale here is 32000, a
    // little under the 16-bit limit of 32767.
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000))));
  }
  return out;
}

bool synthesise(const std::string& name, const rapidjson::Value& o, std::vector<double>& out,
                std::string& error) {
  if (!o.IsObject()) {
    error = "a sound is an object";
    return false;
  }
  const double seconds = number(o, "seconds", 0);
  // "tracks" decides that a sound is music; "voices", "seconds" and "echo" are then not used.
  if (const auto tracks = o.FindMember("tracks"); tracks != o.MemberEnd()) {
    const double bpm = number(o, "bpm", 100);
    const double beats = number(o, "beats", 64);
    if (!tracks->value.IsArray() || bpm <= 0 || beats <= 0) {
      error = "music has \"bpm\", \"beats\" and an array of \"tracks\"";
      return false;
    }
    // The defaults of 64 beats at 100 bpm make 38.4 s.
    const double song = beats * 60.0 / bpm;
    out.assign(static_cast<size_t>(song * kRate), 0.0);
    for (const auto& t : tracks->value.GetArray()) {
      if (!renderTrack(t, 60.0 / bpm, song, out, error)) return false;
    }
    out.resize(static_cast<size_t>(song * kRate));  // exactly whole bars, so the loop joins cleanly
    return true;
  }
  const auto voices = o.FindMember("voices");
  if (voices == o.MemberEnd() || !voices->value.IsArray() || voices->value.Empty()) {
    error = "an effect has \"voices\", music has \"tracks\"";
    return false;
  }
  // "seconds" is a minimum for an effect, since render lengthens the buffer for voices that run
  // longer.
  out.assign(static_cast<size_t>(seconds * kRate), 0.0);
  for (const auto& v : voices->value.GetArray()) {
    Voice voice;
    if (!readVoice(v, voice, error)) return false;
    render(voice, out);
  }
  // A simple echo where asked: a few fading repeats.
  if (const auto echo = o.FindMember("echo"); echo != o.MemberEnd() && echo->value.IsObject()) {
    const int delay = static_cast<int>(number(echo->value, "delay", 0.12) * kRate);
    const double feedback = number(echo->value, "feedback", 0.3);
    if (delay > 0) {
      // Room for three repeats after the last voice: a delay of 0.12 s is 5292 samples, so 15876
      // are added.
      out.resize(out.size() + delay * 3, 0.0);
      // Going forward in place matters: out[i - delay] already contains its own echo, so a
      // feedback of 0.3 gives repeats of 0.3, 0.09 and 0.027.
      for (size_t i = delay; i < out.size(); ++i) out[i] += feedback * out[i - delay];
    }
  }
  if (out.empty()) {
    error = name + ": silent";
    return false;
  }
  return true;
}

int usage() {
  std::cerr << "usage: soundgen SOUNDS.json --out DIR [--mp3-wav-dir DIR]\n"
               "Writes every sound the description names under --out. Names ending in .mp3 are written as\n"
               "WAV under --mp3-wav-dir (for the build's MP3 encoder), or under --out as they are named\n"
               "when no such folder is given (the mixer tells WAV from MP3 by content).\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string json, outDir, mp3WavDir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last, without its value, fails this test and falls through to the usage
    // text.
    if ((arg == "--out" || arg == "--mp3-wav-dir") && i + 1 < argc) {
      (arg == "--out" ? outDir : mp3WavDir) = argv[++i];
    } else if (arg.rfind("--", 0) == 0 || !json.empty()) {
      return usage();
    } else {
      json = arg;
    }
  }
  if (json.empty() || outDir.empty()) return usage();
  std::ifstream in(json, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), {});
  rapidjson::Document doc;
  doc.Parse(content.c_str(), content.size());
  // Reading through the buffer iterators leaves the stream's state alone, so `!in` tells of a file
  // that did not open.
  if (!in || doc.HasParseError() || !doc.IsObject() || !doc.HasMember("sounds") ||
      !doc["sounds"].IsObject()) {
    std::cerr << "soundgen: " << json << ": not a description with \"sounds\""
              << (doc.HasParseError()
                      ? std::string(" (") + rapidjson::GetParseError_En(doc.GetParseError()) + ")"
                      : "")
              << "\n";
    return 1;
  }
  int failures = 0;
  for (auto it = doc["sounds"].MemberBegin(); it != doc["sounds"].MemberEnd(); ++it) {
    const std::string name = it->name.GetString();
    std::vector<double> samples;
    std::string error;
    if (!synthesise(name, it->value, samples, error)) {
      std::cerr << "soundgen: " << json << ": " << name << ": " << error << "\n";
      ++failures;
      continue;
    }
    const bool mp3 = name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0;
    // With a WAV folder given, "a.mp3" becomes "a.mp3.wav" there.
    const fs::path path =
        mp3 && !mp3WavDir.empty() ? fs::path(mp3WavDir) / (name + ".wav") : fs::path(outDir) / name;
    std::error_code ec;
    // The result is not tested here: rename resets `ec`, and a folder that could not be made shows
    // up as a failed rename.
    fs::create_directories(path.parent_path(), ec);
    const fs::path temp = path.string() + ".tmp";
    // The unnamed stream is closed at the end of this statement, so the data is flushed before the
    // rename puts the file under its final name.
    std::ofstream(temp, std::ios::binary) << wavBytes(samples, number(it->value, "peak", 0.7));
    fs::rename(temp, path, ec);
    if (ec) {
      std::cerr << "soundgen: cannot write " << path << "\n";
      ++failures;
    }
  }
  // 1 if any sound failed, even though the others were written; 2 is kept for wrong usage.
  return failures == 0 ? 0 : 1;
}
