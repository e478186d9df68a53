#include "player/live_playback.h"

#include "audio/gxtk_audio.h"

namespace {

PlayedSong& LiveSong() {
  static PlayedSong song;
  return song;
}

Player& TheLivePlayer() {
  static Player player;
  player.song = &LiveSong();
  return player;
}

}  // namespace

Player& LivePlayer() {
  Player& player = TheLivePlayer();
  if (player.audio != audioDevice) {
    // A new device (the first, or one made by a test) holds none of the old
    // one's waveforms.
    player.waveforms = Waveforms();
    player.audio = audioDevice;
  }
  return player;
}

void ResetLivePlayer() {
  Player& player = LivePlayer();
  player.ResetVoices();
  player.tickCounter = 0;
  player.currentRow = 0;
  player.patternOffset = 0;
  player.songPosition = 0;
}

void LoadLiveWaveforms() {
  Player& player = LivePlayer();
  if (!player.audio) return;
  FreeWaveforms(*player.audio, player.waveforms);
  player.waveforms = LoadWaveforms(*player.audio);
}

void PublishLiveSong() {
  if (!LiveSong().MatchesSong()) LiveSong().Take();
}

void StopAllVoices() { LivePlayer().StopAllVoices(); }
