// kvtr_make_examples: turns the readable example song sources in
// tools/examples/*.txt into song files (<name>.dat) for the data folder's
// examples/ subfolder. Run by the build (tools/CMakeLists.txt); the songs are
// written with the program's own song writer, so they load as saved songs do.
//
// A source is a list of lines; "#" starts a comment.
//   speed N                         ticks per row, 1..16
//   order P P ...                   the song positions, 1..99 of them
//   instrument I "description" wav=.. pwm=.. e2p=.. swp=.. amt=.. env=.. spd=.. arp=A,B
//                                   instrument 1..15; fields left out are 0
//   pattern P                       the rows that follow belong to pattern P
//   RR  cell | cell | cell | cell   row RR (0..31) of voices 1..4
// A cell is empty ("" or "..."), or "NOTE VOLUME INSTRUMENT" with a hex
// digit for volume and instrument. NOTE is a name with its octave ("C-2",
// "F#3"), "cut" (stop the voice), "up" or "dn" (slide for this row, the
// volume setting its speed) or "end" (the pattern ends after this row).
// Rows not given stay empty.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "song/song.h"
#include "song/song_text.h"

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

int HexDigit(const std::string& where, const std::string& token) {
  if (token.size() != 1 || !std::isxdigit(static_cast<unsigned char>(token[0])))
    Fail(where, "not a hex digit: " + token);
  return std::stoi(token, nullptr, 16);
}

int Number(const std::string& where, const std::string& token, int low, int high) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(token, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != token.size() || value < low || value > high)
    Fail(where, "expected a number " + std::to_string(low) + ".." + std::to_string(high) +
                    ", found \"" + token + "\"");
  return value;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Note character and octave digit of a note name or marker.
void NoteCell(const std::string& where, const std::string& name, char16_t* note, int* octave) {
  static const char* const kMarkers[][2] = {{"cut", "<"}, {"up", "#"}, {"dn", "+"}, {"end", "-"}};
  for (const auto& marker : kMarkers) {
    if (name == marker[0]) {
      *note = static_cast<char16_t>(marker[1][0]);
      *octave = 0;
      return;
    }
  }
  static const char* const kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                       "F#", "G-", "G#", "A-", "A#", "B-"};
  if (name.size() == 3 && std::isdigit(static_cast<unsigned char>(name[2]))) {
    for (int semitone = 0; semitone < 12; ++semitone) {
      if (name.compare(0, 2, kNames[semitone]) == 0) {
        *note = kNoteKeys[semitone];
        *octave = name[2] - '0';
        return;
      }
    }
  }
  Fail(where, "not a note: " + name);
}

void Row(const std::string& where, int pattern, const std::vector<std::string>& words,
         const std::string& line) {
  const int row = Number(where, words[0], 0, kPatternRows - 1);
  const std::vector<std::string> cells =
      Split(line.substr(line.find(words[0]) + words[0].size()), '|');
  if (cells.size() != kVoices) Fail(where, "a row has four cells separated by \"|\"");
  const int index = pattern * kPatternRows + row;
  for (int voice = 1; voice <= kVoices; ++voice) {
    const std::vector<std::string> cell = Words(cells[voice - 1]);
    if (cell.empty() || (cell.size() == 1 && cell[0] == "...")) continue;
    if (cell.size() != 3) Fail(where, "a cell is \"NOTE VOLUME INSTRUMENT\": " + cells[voice - 1]);
    char16_t note = u'.';
    int octave = 0;
    NoteCell(where, cell[0], &note, &octave);
    SetCell(noteTrack[voice], index, note);
    SetCell(volumeTrack[voice], index, static_cast<char16_t>(cell[1][0]));
    HexDigit(where, cell[1]);
    SetCell(instrumentTrack[voice], index, static_cast<char16_t>(cell[2][0]));
    HexDigit(where, cell[2]);
    SetCell(octaveTrack[voice], index, static_cast<char16_t>(u'0' + octave));
  }
}

void Instrument(const std::string& where, const std::string& line) {
  const size_t open = line.find('"'), close = line.rfind('"');
  if (open == std::string::npos || close == open)
    Fail(where, "an instrument has a \"description\"");
  const std::vector<std::string> head = Words(line.substr(0, open));
  if (head.size() != 2) Fail(where, "instrument NUMBER \"description\" fields...");
  const int instrument = Number(where, head[1], 1, 15);
  const std::string description = line.substr(open + 1, close - open - 1);
  if (description.size() > kDescriptionUnits) Fail(where, "description longer than 21 characters");
  instrumentDescriptions[instrument] =
      FromLatin1(description + std::string(kDescriptionUnits - description.size(), ' '));
  int* fields = &instrumentTable[instrument * kInstrumentFields];
  int sweep = 0, amount = 0;
  for (const std::string& field : Words(line.substr(close + 1))) {
    const size_t equals = field.find('=');
    if (equals == std::string::npos) Fail(where, "a field is name=value: " + field);
    const std::string name = field.substr(0, equals), value = field.substr(equals + 1);
    if (name == "wav")
      fields[kWavField] = Number(where, value, 1, 7);
    else if (name == "pwm")
      fields[kPwmField] = Number(where, value, 0, 15);
    else if (name == "e2p")
      fields[kE2pField] = Number(where, value, 0, 15);
    else if (name == "swp")
      sweep = Number(where, value, 0, 15);
    else if (name == "amt")
      amount = Number(where, value, 0, 15);
    else if (name == "env")
      fields[kEnvField] = Number(where, value, 1, 255);
    else if (name == "spd")
      fields[kArpSpeedField] = Number(where, value, 0, 15);
    else if (name == "arp") {
      const std::vector<std::string> steps = Split(value, ',');
      if (steps.size() != 2) Fail(where, "arp=FIRST,SECOND");
      fields[kArp1Field] = Number(where, steps[0], 0, 12);
      fields[kArp2Field] = Number(where, steps[1], 0, 12);
    } else {
      Fail(where, "unknown field " + name);
    }
  }
  if (fields[kWavField] == 0 || fields[kEnvField] == 0)
    Fail(where, "an instrument needs wav and env");
  fields[kSweepAmountField] = sweep * 16 + amount;
}

// Builds the song of one source in the song globals.
void ReadSource(const std::string& path) {
  InitSongGlobals();
  BuildBlankSong();
  std::ifstream in(path);
  if (!in) Fail(path, "cannot be read");
  int pattern = -1, positions = 0, lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    const std::string where = path + ":" + std::to_string(++lineNumber);
    const size_t comment = line.find('#');
    // "#" is also a note name's sharp: a comment starts at a "#" after a space
    // or at the start of the line.
    if (comment != std::string::npos &&
        (comment == 0 || line[comment - 1] == ' ' || line[comment - 1] == '\t'))
      line.erase(comment);
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    if (words[0] == "speed" && words.size() == 2) {
      ticksPerRow = Number(where, words[1], 1, 16);
    } else if (words[0] == "order") {
      positions = static_cast<int>(words.size()) - 1;
      if (positions < 1 || positions > 99) Fail(where, "1..99 song positions");
      for (int p = 0; p < positions; ++p) orderList[p] = Number(where, words[p + 1], 0, 255);
    } else if (words[0] == "instrument") {
      Instrument(where, line);
    } else if (words[0] == "pattern" && words.size() == 2) {
      pattern = Number(where, words[1], 0, kPatterns - 1);
    } else if (std::isdigit(static_cast<unsigned char>(words[0][0]))) {
      if (pattern < 0) Fail(where, "a row before the first \"pattern\"");
      Row(where, pattern, words, line);
    } else {
      Fail(where, "not understood: " + line);
    }
  }
  if (positions == 0) Fail(path, "no \"order\" line");
  songLengthRows = positions * kPatternRows;
}

}  // namespace

// kvtr_make_examples OUTPUT_FOLDER SOURCE.txt...
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kvtr_make_examples OUTPUT_FOLDER SOURCE.txt...\n");
    return 2;
  }
  try {
    for (int i = 2; i < argc; ++i) {
      const std::string source = argv[i];
      ReadSource(source);
      std::string name = source.substr(source.find_last_of('/') + 1);
      name = name.substr(0, name.rfind('.')) + ".dat";
      const std::string target = std::string(argv[1]) + "/" + name;
      std::ofstream out(target, std::ios::binary | std::ios::trunc);
      out << EncodeUtf8(BuildSongText());
      if (!out.flush()) Fail(target, "cannot be written");
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kvtr_make_examples: %s\n", error.what());
    return 1;
  }
  return 0;
}
