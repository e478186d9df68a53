// libFuzzer entry for the song loader and the text decoder: any bytes are
// decoded and loaded as a song; the song is then saved as text, encoded,
// decoded and loaded again, and every stored field must come back. A second
// check reads the input as 16-bit units and requires the UTF-8 encoder and
// the decoder to be inverses.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "song/song.h"
#include "song/song_text.h"
#include "storage/text_decoder.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

struct Snapshot {
  String columns[kColumns];
  int order[kOrderLength];
  int instruments[kStoredInstrumentEntries];
  String descriptions[kDescriptionCount];
  int length, speed;

  Snapshot() {
    for (int c = 0; c < kColumns; ++c) columns[c] = ColumnString(c);
    for (int k = 0; k < kOrderLength; ++k) order[k] = orderList[k];
    for (int k = 0; k < kStoredInstrumentEntries; ++k) instruments[k] = instrumentTable[k];
    for (int l = 0; l < kDescriptionCount; ++l) descriptions[l] = instrumentDescriptions[l];
    length = songLengthRows;
    speed = ticksPerRow;
  }
};

void CheckSongRoundTrip() {
  Snapshot first;
  const size_t stored = static_cast<size_t>(StoredPatternCount()) * kPatternRows;
  String encodedText = BuildSongText();
  String decoded = DecodeText(EncodeUtf8(encodedText));
  Require(SameText(decoded, encodedText));
  Require(LoadSongFromText(decoded));
  for (int c = 0; c < kColumns; ++c) {
    // The stored cells come back, and fill after them up to the full length.
    static const String kNoteFill(kColumnLength, ColumnFill(0));
    static const String kDigitFill(kColumnLength, ColumnFill(kVoices));
    const String& fill = c < kVoices ? kNoteFill : kDigitFill;
    const String& loaded = ColumnString(c);
    const size_t kept = std::min(stored, first.columns[c].size());
    Require(loaded.size() == static_cast<size_t>(kColumnLength));
    Require(std::memcmp(loaded.data(), first.columns[c].data(), kept * sizeof(char16_t)) == 0);
    Require(std::memcmp(loaded.data() + kept, fill.data(),
                        (kColumnLength - kept) * sizeof(char16_t)) == 0);
  }
  for (int k = 0; k < kOrderLength; ++k) Require(orderList[k] == first.order[k]);
  for (int k = 0; k < kStoredInstrumentEntries; ++k)
    Require(instrumentTable[k] == first.instruments[k]);
  for (int l = 1; l < kDescriptionCount; ++l) {
    String expected = first.descriptions[l];
    expected.resize(kDescriptionUnits, u' ');
    Require(SameText(instrumentDescriptions[l], expected));
  }
  Require(songLengthRows == first.length && ticksPerRow == first.speed);
}

void CheckEncoderInverse(const uint8_t* data, size_t size) {
  String units;
  for (size_t i = 0; i + 1 < size; i += 2)
    units.push_back(static_cast<char16_t>(data[i] << 8 | data[i + 1]));
  String back = DecodeText(EncodeUtf8(units));
  if (!units.empty() && units[0] == 0xFEFF) units.erase(0, 1);
  Require(SameText(back, units));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitSongGlobals();
  String text = DecodeText(data, size);
  Require(LoadSongFromText(text) == HasSongMagic(text));
  for (int c = 0; c < kColumns; ++c)
    Require(ColumnString(c).size() <= static_cast<size_t>(kColumnLength));
  if (HasSongMagic(text)) CheckSongRoundTrip();
  CheckEncoderInverse(data, size);
  return 0;
}
