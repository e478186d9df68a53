// The X display the end-to-end tests drive: a private Xvfb (1280 x 1024,
// 24 bits, unless a scenario asks for another screen size) started on first
// use and ended with the test process, so that no other window takes the
// keyboard focus from the tracker and typed keys never land on a person's
// desktop. Set KVTR_E2E_DISPLAY (for example to ":0") to run the scenarios
// on an existing display instead and watch them.
#pragma once

#include <string>

constexpr char kDefaultScreenSize[] = "1280x1024";

// Makes DISPLAY name the display to use, starting a private server with a
// screen of `screenSize` ("WIDTHxHEIGHT") on the first call for that size.
// Returns false (with the reason in `error`) when there is none.
bool UsePrivateDisplay(std::string* error, const std::string& screenSize = kDefaultScreenSize);
