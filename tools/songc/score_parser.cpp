/*
 * Turns the text score into a Score in two passes. readLines first flattens song.txt and its
 * includes into word lists tagged with file and line. parseScore then walks those lines statement
 * by statement, taking the indented lines after instrument, phrase and pattern headers as their
 * bodies. Phrases keep untransposed cells with a per-row instrument name. Patterns splice phrase
 * references into channels with transposition, repeats and a volume level, pad each channel to the
 * row count and turn instrument names into 1-based numbers. Channels, instruments and phrases must
 * therefore be defined before the patterns that use them.
 */
#include "tools/songc/score_parser.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {
// indented marks a body line belonging to the most recent block header.
struct Line {
  SourcePlace place;
  bool indented = false;
  std::vector<std::string> words;
};

[[noreturn]] void fail(const SourcePlace& place, const std::string& message) {
  throw std::runtime_error(place.file + ":" + std::to_string(place.line) + ": " + message);
}

// Splits a line into words; a double-quoted run is one word, a word starting with '#' starts a
// comment (so sharps such as C#4 stay notes).
std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    // Only a word that starts with '#' opens a comment, because a '#' inside a word is consumed by
    // the word loop below.
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '"') {
      // An unclosed quote runs to the end of the line; i then passes the end and the loop stops.
      size_t end = text.find('"', i + 1);
      if (end == std::string::npos) end = text.size();
      words.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    // A quote inside an unquoted word stays part of that word.
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') ++i;
    words.push_back(text.substr(start, i - start));
  }
  return words;
}

void readLines(const std::string& dir, const std::string& name, std::vector<Line>& out, int depth) {
  // Caps include nesting at eight levels below song.txt, which also stops a file that includes
  // itself from recursing forever.
  if (depth > 8) throw std::runtime_error(name + ": includes nested too deeply");
  // Every include name resolves against the score directory, not against the including file's
  // place.
  std::ifstream in(dir + "/" + name);
  if (!in) throw std::runtime_error("cannot open " + dir + "/" + name);
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    Line line;
    // The place records the name as written in the include, not the joined path.
    line.place = SourcePlace{name, number};
    line.words = splitWords(text);
    // Blank and comment-only lines are dropped but still counted, so later line numbers match the
    // file.
    if (line.words.empty()) continue;
    // Indentation is read from the raw text before splitting, so any leading space or tab makes a
    // body line.
    line.indented = text[0] == ' ' || text[0] == '\t';
    // include is recognised only at top level; the included lines are spliced in at this point, as
    // if written here.
    if (!line.indented && line.words[0] == "include") {
      if (line.words.size() != 2) fail(line.place, "include takes one file name");
      readLines(dir, line.words[1], out, depth + 1);
      continue;
    }
    out.push_back(line);
  }
}

int toInt(const SourcePlace& place, const std::string& text) {
  try {
    size_t used = 0;
    // std::stoi stops at the first non-digit, so "12x" would read as 12; comparing used with the
    // length rejects the trailing text.
    int value = std::stoi(text, &used, 10);
    if (used != text.size()) fail(place, "not a whole number: " + text);
    return value;
  } catch (const std::logic_error&) {
    // invalid_argument and out_of_range both derive from logic_error, so empty text and values
    // beyond int end up here.
    fail(place, "not a whole number: " + text);
  }
}

double toDouble(const SourcePlace& place, const std::string& text) {
  try {
    size_t used = 0;
    // The same whole-text test as toInt, using std::stod.
    double value = std::stod(text, &used);
    if (used != text.size()) fail(place, "not a number: " + text);
    return value;
  } catch (const std::logic_error&) {
    fail(place, "not a number: " + text);
  }
}

// Returns -1 for any other character, so callers test validity with < 0.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Splits "tick:level" into an envelope point.
EnvelopePoint parsePoint(const SourcePlace& place, const std::string& text) {
  // Splits at the first colon, so "4:64" gives tick 4 and level 64.
  size_t colon = text.find(':');
  if (colon == std::string::npos) fail(place, "envelope point must be tick:level, got " + text);
  int x = toInt(place, text.substr(0, colon));
  int y = toInt(place, text.substr(colon + 1));
  // Level tops out at 64, and the tick must fit the 16-bit field.
  if (x < 0 || x > 65535 || y < 0 || y > 64) fail(place, "envelope point out of range: " + text);
  return EnvelopePoint{uint16_t(x), uint16_t(y)};
}

// "volenv 0:0 4:64 40:32 sustain 2 loop 1 3"
Envelope parseEnvelope(const Line& line) {
  Envelope env;
  const auto& w = line.words;
  for (size_t i = 1; i < w.size(); ++i) {
    // sustain and loop count as keywords only when enough words follow; otherwise the word falls
    // to parsePoint, which fails because it has no colon.
    if (w[i] == "sustain" && i + 1 < w.size()) {
      env.sustain = toInt(line.place, w[++i]);
    } else if (w[i] == "loop" && i + 2 < w.size()) {
      env.loopStart = toInt(line.place, w[++i]);
      env.loopEnd = toInt(line.place, w[++i]);
    } else {
      env.points.push_back(parsePoint(line.place, w[i]));
    }
  }
  int count = int(env.points.size());
  // An envelope takes between 2 and 12 points.
  if (count < 2 || count > 12) fail(line.place, "an envelope needs 2 to 12 points");
  // Ticks must rise strictly, so a repeated tick is rejected.
  for (int i = 1; i < count; ++i)
    if (env.points[i].x <= env.points[i - 1].x) fail(line.place, "envelope ticks must rise");
  if (env.points[0].x != 0) fail(line.place, "an envelope starts at tick 0");
  // Sustain and loop are point indices, and -1 leaves them off; with three points, "loop 1 3"
  // fails because 3 is not below the count.
  if (env.sustain >= count || env.loopStart >= count || env.loopEnd >= count || env.loopStart > env.loopEnd)
    fail(line.place, "envelope sustain or loop point out of range");
  return env;
}

// The returned numbers 0..3 are what vibratoType stores.
int vibratoTypeByName(const SourcePlace& place, const std::string& name) {
  if (name == "sine") return 0;
  if (name == "square") return 1;
  if (name == "rampdown") return 2;
  if (name == "rampup") return 3;
  fail(place, "unknown vibrato waveform " + name);
}

void parseInstrumentLine(InstrumentDef& inst, const Line& line) {
  const auto& w = line.words;
  const std::string& key = w[0];
  // need(n) asks for at least n words after the key.
  auto need = [&](size_t n) {
    if (w.size() < n + 1) fail(line.place, key + " needs " + std::to_string(n) + " values");
  };
  if (key == "wave") {
    need(1);
    inst.wave = w[1];
    // Each word after the generator name must be name=value; a repeated name keeps the last value,
    // and the text is parsed later by the generator that reads it.
    for (size_t i = 2; i < w.size(); ++i) {
      size_t eq = w[i].find('=');
      if (eq == std::string::npos) fail(line.place, "generator parameter must be name=value: " + w[i]);
      inst.params[w[i].substr(0, eq)] = w[i].substr(eq + 1);
    }
  } else if (key == "seconds") {
    need(1);
    inst.seconds = toDouble(line.place, w[1]);
    if (inst.seconds <= 0.0 || inst.seconds > 8.0) fail(line.place, "seconds must be in (0, 8]");
  } else if (key == "base") {
    need(1);
    // parseNoteName returns 0 for anything that is not a note name, which is the test here.
    inst.baseNote = parseNoteName(w[1]);
    if (inst.baseNote == 0) fail(line.place, "base needs a note name such as C-4");
  } else if (key == "rate") {
    need(1);
    inst.rate = toDouble(line.place, w[1]);
    if (inst.rate < 2000.0 || inst.rate > 96000.0) fail(line.place, "rate must be 2000..96000");
  } else if (key == "volume") {
    need(1);
    inst.volume = toInt(line.place, w[1]);
    if (inst.volume < 0 || inst.volume > 64) fail(line.place, "volume must be 0..64");
  } else if (key == "pan") {
    need(1);
    inst.panning = toInt(line.place, w[1]);
    if (inst.panning < 0 || inst.panning > 255) fail(line.place, "pan must be 0..255");
  } else if (key == "loop") {
    need(1);
    inst.loopMode = w[1];
    // "loop none" returns at once and ignores any words after it.
    if (inst.loopMode == "none") return;
    if (inst.loopMode != "forward" && inst.loopMode != "pingpong") fail(line.place, "loop is none, forward or pingpong");
    need(3);
    inst.loopStart = toDouble(line.place, w[2]);
    inst.loopEnd = toDouble(line.place, w[3]);
    // The crossfade is read only when both "xfade" and its value are present.
    if (w.size() >= 6 && w[4] == "xfade") inst.crossfade = toDouble(line.place, w[5]);
    // Written as a negation so that a NaN bound fails as well.
    if (!(inst.loopStart >= 0.0 && inst.loopEnd > inst.loopStart)) fail(line.place, "loop end must follow its start");
  } else if (key == "volenv") {
    inst.volumeEnvelope = parseEnvelope(line);
  } else if (key == "panenv") {
    inst.panningEnvelope = parseEnvelope(line);
  } else if (key == "fadeout") {
    need(1);
    inst.fadeout = toInt(line.place, w[1]);
    if (inst.fadeout < 0 || inst.fadeout > 32767) fail(line.place, "fadeout must be 0..32767");
  } else if (key == "vibrato") {
    need(4);
    inst.vibratoType = vibratoTypeByName(line.place, w[1]);
    inst.vibratoSweep = toInt(line.place, w[2]);
    inst.vibratoDepth = toInt(line.place, w[3]);
    inst.vibratoRate = toInt(line.place, w[4]);
    if (inst.vibratoSweep < 0 || inst.vibratoSweep > 255 || inst.vibratoDepth < 0 || inst.vibratoDepth > 15 ||
        inst.vibratoRate < 0 || inst.vibratoRate > 63)
      fail(line.place, "vibrato sweep 0..255, depth 0..15, rate 0..63");
  } else {
    fail(line.place, "unknown instrument setting " + key);
  }
}

// Rounds to nearest: volume 40 at level 32 gives (1280 + 32) / 64 = 20, and level 64 leaves any
// volume unchanged.
int scaled(int volume, int level) { return (volume * level + 32) / 64; }

void scaleVolume(const Score& score, const Line& line, const std::string& ref, const std::string& instrumentName,
                 int level, Cell& cell) {
  // A set-volume already in the column is scaled in place: v48 at level 32 becomes 0x10 + 24.
  if (cell.volume >= 0x10 && cell.volume <= 0x50) {
    cell.volume = uint8_t(0x10 + scaled(cell.volume - 0x10, level));
    return;
  }
  // Only a note that carries an instrument name gets the instrument's own volume written; rests,
  // key-offs and other column commands are left as they are.
  bool struck = cell.note >= 1 && cell.note <= 96 && !instrumentName.empty();
  if (!struck) return;
  // A struck note's volume lives in its volume column; Cxx would set it again behind the fader.
  if (cell.volume != 0 || cell.effect == 12)
    fail(line.place, "a level cannot scale a note whose volume column or effect is taken: " + ref);
  // parseScore rejects duplicate instrument names, so at most one definition matches; with no
  // match the column stays 0.
  for (const InstrumentDef& inst : score.instruments)
    if (inst.name == instrumentName) cell.volume = uint8_t(0x10 + scaled(inst.volume, level));
}

// Expands "name+3:40*2" or "_16" into rows appended to `rows`.
void appendPhraseRef(const Score& score, const Line& line, const std::string& ref, std::vector<Cell>& rows,
                     std::vector<std::string>& names) {
  // The parts are split off in this order: '*' first, then ':', then the sign. "bass-2:40*3"
  // therefore reads as repeat 3, level 40 and transpose -2, and the text must follow that order.
  std::string body = ref;
  int repeat = 1;
  size_t star = body.find('*');
  if (star != std::string::npos) {
    repeat = toInt(line.place, body.substr(star + 1));
    body = body.substr(0, star);
    if (repeat < 1) fail(line.place, "repeat count must be positive: " + ref);
  }
  // "_N" adds N empty rows per repeat, each with no instrument name, so "_4*2" adds eight rows.
  if (!body.empty() && body[0] == '_') {
    int count = toInt(line.place, body.substr(1));
    for (int r = 0; r < count * repeat; ++r) {
      rows.push_back(Cell{});
      names.emplace_back();
    }
    return;
  }
  // ":LEVEL" is a fader: every volume the phrase sets, and the instrument's own volume on its
  // notes that set none, times LEVEL / 64.
  int level = -1;
  size_t colon = body.find(':');
  if (colon != std::string::npos) {
    level = toInt(line.place, body.substr(colon + 1));
    if (level < 0 || level > 64) fail(line.place, "level must be 0..64: " + ref);
    body = body.substr(0, colon);
  }
  int transpose = 0;
  // The first '+' or '-' splits the name from a semitone count, so "lead+12" plays the phrase an
  // octave up.
  size_t sign = body.find_first_of("+-");
  if (sign != std::string::npos) {
    transpose = toInt(line.place, body.substr(sign + 1));
    if (body[sign] == '-') transpose = -transpose;
    body = body.substr(0, sign);
  }
  auto found = score.phrases.find(body);
  if (found == score.phrases.end()) fail(line.place, "no phrase named " + body);
  const Phrase& phrase = found->second;
  for (int r = 0; r < repeat; ++r) {
    for (size_t i = 0; i < phrase.rows.size(); ++i) {
      Cell cell = phrase.rows[i];
      // Only real notes are transposed; empty cells and key-off (97) pass through unchanged.
      if (cell.note >= 1 && cell.note <= 96) {
        int note = cell.note + transpose;
        if (note < 1 || note > 96) fail(line.place, "transposition leaves the note range in " + ref);
        cell.note = uint8_t(note);
      }
      // The level uses this row's own instrument name from the phrase and is applied after
      // transposition on every repeat.
      if (level >= 0) scaleVolume(score, line, ref, phrase.instrumentNames[i], level, cell);
      rows.push_back(cell);
      // names stays parallel to rows, one entry per row, for parseScore to turn into instrument
      // numbers.
      names.push_back(phrase.instrumentNames[i]);
    }
  }
}
}  // namespace

// The value is octave × 12 + index in names + 1, so "C-4" gives 4 × 12 + 0 + 1 = 49 and "B-7"
// gives 96. Only uppercase letters with '-' or '#' match.
int parseNoteName(const std::string& text) {
  static const char* const names[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  if (text.size() != 3 || text[2] < '0' || text[2] > '7') return 0;
  for (int i = 0; i < 12; ++i)
    if (text.compare(0, 2, names[i]) == 0) return (text[2] - '0') * 12 + i + 1;
  return 0;
}

// Fields are separated by '/'. The first field is the note, '^' for key-off (97) or '.' for none.
// instrumentName arrives holding the default and leaves holding this row's instrument.
Cell parseCellToken(const std::string& token, std::string& instrumentName, int transpose) {
  Cell cell;
  std::vector<std::string> parts;
  std::stringstream stream(token);
  std::string part;
  while (std::getline(stream, part, '/')) parts.push_back(part);
  if (parts.empty()) throw std::runtime_error("empty cell");
  const std::string& noteText = parts[0];
  bool hasNote = false;
  if (noteText == "^") {
    cell.note = 97;
  } else if (noteText != ".") {
    int note = parseNoteName(noteText);
    if (note == 0) throw std::runtime_error("bad note '" + noteText + "' in " + token);
    // Phrases pass transpose 0; the range check applies to the note after shifting.
    note += transpose;
    if (note < 1 || note > 96) throw std::runtime_error("note out of range in " + token);
    cell.note = uint8_t(note);
    hasNote = true;
  }
  // With no struck note, the default instrument is not stamped onto rests or key-offs, though an
  // explicit @name below still sets one.
  if (!hasNote) instrumentName.clear();
  bool volumeSet = false, effectSet = false;
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p.empty()) throw std::runtime_error("empty field in " + token);
    if (p[0] == '@') {
      // "@-" clears the instrument for this row.
      instrumentName = p == "@-" ? std::string() : p.substr(1);
      continue;
    }
    // An effect is a digit or uppercase letter followed by two uppercase hex digits: "305" is
    // effect 3 with 0x05, and "A0F" is effect 10 with 0x0F. A field with lowercase hex falls to
    // the volume-column branch and fails there.
    if (p.size() == 3 && ((p[0] >= '0' && p[0] <= '9') || (p[0] >= 'A' && p[0] <= 'Z')) && hexDigit(p[1]) >= 0 &&
        hexDigit(p[2]) >= 0 && !(p[1] >= 'a' && p[1] <= 'f') && !(p[2] >= 'a' && p[2] <= 'f')) {
      if (effectSet) throw std::runtime_error("two effects in " + token);
      effectSet = true;
      // Letters map upward from 10, so 'F' is 15 and 'Z' is 35.
      cell.effect = uint8_t(p[0] <= '9' ? p[0] - '0' : p[0] - 'A' + 10);
      cell.parameter = uint8_t(hexDigit(p[1]) * 16 + hexDigit(p[2]));
      continue;
    }
    char kind = p[0];
    std::string value = p.substr(1);
    // Every other field is a volume-column command, and a cell may hold only one.
    if (volumeSet) throw std::runtime_error("two volume-column commands in " + token);
    volumeSet = true;
    if (kind == 'v') {
      int v = -1;
      try {
        size_t used = 0;
        v = std::stoi(value, &used);
        if (used != value.size()) v = -1;
      } catch (const std::logic_error&) {
      }
      if (v < 0 || v > 64) throw std::runtime_error("volume must be v0..v64 in " + token);
      // v0..v64 are stored as 0x10..0x50.
      cell.volume = uint8_t(0x10 + v);
      continue;
    }
    // Every other column command is a letter plus one hex digit added to that letter's base, so
    // "d3" stores 0x63 and "pF" stores 0xCF.
    static const std::string kinds = "dufepglr";
    static const uint8_t bases[] = {0x60, 0x70, 0x80, 0x90, 0xC0, 0xF0, 0xD0, 0xE0};
    size_t k = kinds.find(kind);
    if (k == std::string::npos || value.size() != 1 || hexDigit(value[0]) < 0)
      throw std::runtime_error("unknown field '" + p + "' in " + token);
    cell.volume = uint8_t(bases[k] + hexDigit(value[0]));
  }
  return cell;
}

Score parseScore(const std::string& scoreDir) {
  std::vector<Line> lines;
  readLines(scoreDir, "song.txt", lines, 0);
  Score score;
  std::map<std::string, size_t> patternIndex;
  size_t i = 0;
  while (i < lines.size()) {
    const Line& line = lines[i];
    // Each block header consumes its own indented lines, so an indented line reaching here has no
    // block above it.
    if (line.indented) fail(line.place, "indented line outside a block");
    const auto& w = line.words;
    const std::string& key = w[0];
    // i moves past the header first, so each body loop starts at the line below it.
    ++i;
    // Single-value statements need exactly two words; any other count falls through to the
    // unknown-statement error.
    if (key == "title" && w.size() == 2) {
      score.title = w[1];
    } else if (key == "tracker" && w.size() == 2) {
      score.trackerName = w[1];
    } else if (key == "speed" && w.size() == 2) {
      score.speed = toInt(line.place, w[1]);
    } else if (key == "bpm" && w.size() == 2) {
      score.bpm = toInt(line.place, w[1]);
    } else if (key == "restart" && w.size() == 2) {
      score.restart = toInt(line.place, w[1]);
    } else if (key == "channels") {
      score.channelNames.assign(w.begin() + 1, w.end());
      if (score.channelNames.size() != 8) fail(line.place, "the song has 8 channels");
    } else if (key == "order") {
      // Each order line appends to the list, so the order can span several lines.
      score.order.insert(score.order.end(), w.begin() + 1, w.end());
    } else if (key == "instrument" && w.size() >= 2) {
      InstrumentDef inst;
      inst.name = w[1];
      // Without a quoted title, the title is the instrument's name.
      inst.title = w.size() >= 3 ? w[2] : w[1];
      inst.place = line.place;
      for (const auto& other : score.instruments)
        if (other.name == inst.name) fail(line.place, "instrument defined twice: " + inst.name);
      while (i < lines.size() && lines[i].indented) parseInstrumentLine(inst, lines[i++]);
      // The body lines are consumed by now, and a later setting overwrites an earlier one with the
      // same key.
      if (inst.wave.empty()) fail(line.place, "instrument " + inst.name + " has no wave");
      score.instruments.push_back(inst);
    } else if (key == "phrase" && w.size() >= 2) {
      Phrase phrase;
      phrase.name = w[1];
      phrase.place = line.place;
      for (size_t k = 2; k < w.size(); ++k) {
        // Every option must be @name; when several are given, the last one is kept.
        if (w[k][0] != '@') fail(line.place, "phrase options are @instrument");
        phrase.defaultInstrument = w[k].substr(1);
      }
      if (score.phrases.count(phrase.name)) fail(line.place, "phrase defined twice: " + phrase.name);
      while (i < lines.size() && lines[i].indented) {
        const Line& body = lines[i++];
        for (const std::string& word : body.words) {
          if (word == "|") continue;
          std::string token = word;
          int repeat = 1;
          // The last '*' sets the repeat, so "C-4*4" adds four identical rows that each carry the
          // same instrument name.
          size_t star = token.rfind('*');
          if (star != std::string::npos) {
            repeat = toInt(body.place, token.substr(star + 1));
            token = token.substr(0, star);
          }
          std::string instrument = phrase.defaultInstrument;
          Cell cell;
          try {
            // Phrase cells stay untransposed; appendPhraseRef shifts them when a pattern uses the
            // phrase.
            cell = parseCellToken(token, instrument, 0);
          } catch (const std::runtime_error& e) {
            // Re-throws the token error with this body line's file and line attached.
            fail(body.place, e.what());
          }
          for (int r = 0; r < repeat; ++r) {
            phrase.rows.push_back(cell);
            phrase.instrumentNames.push_back(instrument);
          }
        }
      }
      // Phrases are stored by name; the duplicate check above guarantees this never replaces an
      // existing phrase.
      score.phrases[phrase.name] = phrase;
    } else if (key == "pattern" && w.size() >= 2) {
      PatternDef pattern;
      pattern.name = w[1];
      pattern.place = line.place;
      if (patternIndex.count(pattern.name)) fail(line.place, "pattern defined twice: " + pattern.name);
      // Body lines pick their channel by name, so the names must already be known.
      if (score.channelNames.size() != 8) fail(line.place, "channels must be named before patterns");
      std::array<std::vector<std::string>, 8> names;
      while (i < lines.size() && lines[i].indented) {
        const Line& body = lines[i++];
        int channel = -1;
        for (int c = 0; c < 8; ++c)
          if (score.channelNames[c] == body.words[0]) channel = c;
        if (channel < 0) fail(body.place, "no channel named " + body.words[0]);
        // A channel can appear on several lines, and each line's references append after the rows
        // it already has.
        for (size_t k = 1; k < body.words.size(); ++k)
          appendPhraseRef(score, body, body.words[k], pattern.channels[channel], names[channel]);
      }
      for (int c = 0; c < 8; ++c) {
        auto& rows = pattern.channels[c];
        // pattern.rows keeps its default of 64 here, so a channel may hold at most 64 rows;
        // shorter channels are padded with empty cells and empty names.
        if (int(rows.size()) > pattern.rows)
          fail(line.place, "channel " + score.channelNames[c] + " of " + pattern.name + " has " +
                               std::to_string(rows.size()) + " rows, more than " + std::to_string(pattern.rows));
        rows.resize(pattern.rows);
        names[c].resize(pattern.rows);
        for (int r = 0; r < pattern.rows; ++r) {
          if (names[c][r].empty()) continue;
          int number = 0;
          // The instrument number is the 1-based position in definition order, so an instrument
          // defined after this pattern is not found.
          for (size_t k = 0; k < score.instruments.size(); ++k)
            if (score.instruments[k].name == names[c][r]) number = int(k) + 1;
          if (number == 0) fail(line.place, "no instrument named " + names[c][r] + " (pattern " + pattern.name + ")");
          rows[r].instrument = uint8_t(number);
        }
      }
      // patternIndex serves only the duplicate check and the final order check.
      patternIndex[pattern.name] = score.patterns.size();
      score.patterns.push_back(pattern);
    } else {
      fail(line.place, "unknown statement " + key);
    }
  }
  // Order names are checked after the whole file is read, so the order line can come before the
  // patterns it names.
  for (const std::string& name : score.order)
    if (!patternIndex.count(name)) throw std::runtime_error("order names unknown pattern " + name);
  return score;
}
