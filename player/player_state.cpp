/*
 * Exchanges a PlayerState with the player's globals, field by field, on construction and again on
 * destruction. A swap undoes itself, so one function serves both directions; a field missing from
 * it would leak between renderer and tracker.
 */
#include "player/player_state.h"

#include <algorithm>
#include <utility>

namespace {

// Swaps the globals with `state`.
void SwapWithGlobals(PlayerState& state) {
  std::swap(state.tickCounter, tickCounter);
  std::swap(state.currentRow, currentRow);
  std::swap(state.patternOffset, patternOffset);
  std::swap(state.songPosition, songPosition);
  std::swap_ranges(std::begin(state.voices), std::end(state.voices), std::begin(voices));
  std::swap(state.waveforms, waveforms);
  std::swap(state.audioDevice, audioDevice);
  std::swap_ranges(std::begin(state.voiceEnable), std::end(state.voiceEnable),
                   std::begin(voiceEnable));
}

}  // namespace

ScopedPlayerState::ScopedPlayerState(PlayerState& state) : state_(state) {
  SwapWithGlobals(state_);
}

// Runs on an early return or exception too; the state is held by reference and must outlive this
// object.
ScopedPlayerState::~ScopedPlayerState() { SwapWithGlobals(state_); }
