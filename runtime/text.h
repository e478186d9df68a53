// Text of the framework: every String is a sequence of 16-bit code units.
// Helpers here convert between Strings and the 8-bit texts the C library and
// the platform want. Code units are never paired: each unit is one character.
#pragma once

#include <string>

using String = std::u16string;

// One unit per byte of an ASCII or Latin-1 text ("abc" -> u"abc").
String FromLatin1(const std::string& text);

// Each unit becomes one to three UTF-8 bytes; surrogates are encoded one by one.
std::string EncodeUtf8(const String& text);

// The same units: memcmp, a word at a time, where String's own comparison
// goes unit by unit (columns of 8 192 cells are compared many times a second).
bool SameText(const String& a, const String& b);

// Each unit keeps its low byte.
std::string Narrow(const String& text);

// Decodes UTF-8 into units. Sequences of up to three bytes decode to one unit;
// a four-byte sequence becomes its UTF-16 surrogate pair; a stray byte becomes one unit.
String DecodeUtf8(const std::string& bytes);

// The substring of one unit at index, or "" past either end.
String CharAt(const String& text, int index);
