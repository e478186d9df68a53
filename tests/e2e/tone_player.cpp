// A stand-in sound source for checking the capture path of the end-to-end
// harness without the tracker: plays a 64-sample looping saw at the given
// pitch multiplier for the given time through the default OpenAL device.
// Usage: e2e_tone_player <sample rate of the loop> <pitch> <milliseconds>
#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  int loopRate = std::atoi(argv[1]);
  float pitch = static_cast<float>(std::atof(argv[2]));
  int millis = std::atoi(argv[3]);
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return 3;
  ALCcontext* context = alcCreateContext(device, nullptr);
  alcMakeContextCurrent(context);
  std::vector<int16_t> saw(64);
  for (int i = 0; i < 64; ++i) saw[i] = static_cast<int16_t>(-16000 + 500 * i);
  ALuint buffer = 0, source = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, saw.data(), 128, loopRate);
  alGenSources(1, &source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(source, AL_LOOPING, AL_TRUE);
  alSourcef(source, AL_PITCH, pitch);
  alSourcePlay(source);
  std::this_thread::sleep_for(std::chrono::milliseconds(millis));
  alSourceStop(source);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  alDeleteSources(1, &source);
  alDeleteBuffers(1, &buffer);
  bool ok = alGetError() == AL_NO_ERROR;
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
  return ok ? 0 : 4;
}
