/*
 * Opens an OpenAL Soft device that mixes only when asked, and lends its context to the calling
 * thread. Open checks the extensions and the format before it creates the context, then hands
 * device and context to an object whose destructor closes them. Render names the device directly
 * and needs no Binding, whereas al calls such as alDistanceModel act on the current context and
 * do.
 */
#include "audio/loopback_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cmath>
#include <cstdlib>

namespace {

// The extension entry points, looked up once.
struct LoopbackCalls {
  LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
  LPALCISRENDERFORMATSUPPORTEDSOFT formatSupported = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  PFNALCSETTHREADCONTEXTPROC setThreadContext = nullptr;
  PFNALCGETTHREADCONTEXTPROC getThreadContext = nullptr;

  bool complete() const {
    return open && formatSupported && render && setThreadContext && getThreadContext;
  }
};

// The first call fills the table and later ones reuse it. If either extension is absent all
// pointers stay null, which makes Open fail and a Binding do nothing.
const LoopbackCalls& Calls() {
  static const LoopbackCalls calls = [] {
    LoopbackCalls c;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") ||
        !alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context"))
      return c;
    c.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    c.formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    c.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    c.setThreadContext = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(
        alcGetProcAddress(nullptr, "alcSetThreadContext"));
    c.getThreadContext = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(
        alcGetProcAddress(nullptr, "alcGetThreadContext"));
    return c;
  }();
  return calls;
}

// The limiter's look-ahead, which OpenAL Soft reports as the device's fixed
// latency, in frames.
int LatencyFrames(ALCdevice* device, int rate) {
  if (!alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) return 0;
  auto get =
      reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
  if (!get) return 0;
  ALCint64SOFT nanoseconds = 0;
  get(device, ALC_DEVICE_LATENCY_SOFT, 1, &nanoseconds);
  return static_cast<int>(std::lround(static_cast<double>(nanoseconds) * rate / 1e9));
}

}  // namespace

// The final 1 replaces a value already in the environment.
void LoopbackDevice::UseNoPlaybackBackends() { setenv("ALSOFT_DRIVERS", "null", 1); }

std::unique_ptr<LoopbackDevice> LoopbackDevice::Open(int rate, bool limiter, std::string* error) {
  const LoopbackCalls& calls = Calls();
  auto fail = [&](const char* reason) {
    if (error) *error = reason;
    return nullptr;
  };
  if (!calls.complete()) return fail("OpenAL Soft offers no loopback device");
  ALCdevice* device = calls.open(nullptr);
  if (!device) return fail("OpenAL Soft could not open a loopback device");
  if (!calls.formatSupported(device, rate, ALC_MONO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(device);
    return fail("OpenAL Soft cannot mix at this sample rate");
  }
  // Pairs of name and value, ended by a single 0 in the place of a name. The zeros after
  // ALC_STEREO_SOURCES and ALC_MAX_AUXILIARY_SENDS are values and do not end the list.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_MONO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               rate,
                               ALC_OUTPUT_LIMITER_SOFT,
                               limiter ? ALC_TRUE : ALC_FALSE,
                               ALC_MONO_SOURCES,
                               kSources,
                               ALC_STEREO_SOURCES,
                               0,
                               ALC_MAX_AUXILIARY_SENDS,
                               0,
                               0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context) {
    alcCloseDevice(device);
    return fail("OpenAL Soft could not create a context on the loopback device");
  }
  // From here on the destructor closes the device and context; the failures above had to close the
  // device themselves.
  std::unique_ptr<LoopbackDevice> loopback(new LoopbackDevice());
  loopback->device_ = device;
  loopback->context_ = context;
  loopback->rate_ = rate;
  loopback->latencyFrames_ = LatencyFrames(device, rate);
  {
    // The inner scope gives the previous context back before Open returns. Without a distance
    // model, a source's position sets its direction but not its loudness.
    Binding bound(*loopback);
    alDistanceModel(AL_NONE);
  }
  return loopback;
}

// The context must not be current when it is destroyed, and it has to go before its device, which
// cannot close while it still has one. Only this thread's binding is undone, so no other thread
// may still have the context bound.
LoopbackDevice::~LoopbackDevice() {
  const LoopbackCalls& calls = Calls();
  auto* context = static_cast<ALCcontext*>(context_);
  if (calls.getThreadContext() == context) calls.setThreadContext(nullptr);
  if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

LoopbackDevice::Binding::Binding(const LoopbackDevice& device) : Binding(device.context_) {}

// Without the thread-local context extension no loopback device opens, and
// an output context is the process-wide one anyway: a binding then does
// nothing.
LoopbackDevice::Binding::Binding(void* context)
    : previous_(Calls().getThreadContext ? Calls().getThreadContext() : nullptr) {
  if (Calls().setThreadContext) Calls().setThreadContext(static_cast<ALCcontext*>(context));
}

// Restoring null clears the thread's own context, and al calls then reach the process-wide one
// again. Nested bindings must end in reverse order for this to hold.
LoopbackDevice::Binding::~Binding() {
  if (Calls().setThreadContext) Calls().setThreadContext(static_cast<ALCcontext*>(previous_));
}

// With a split of 64, a call for 256 frames mixes 64 and then 192 into the same block, yet counts
// as one mix. A split not shorter than the call has no effect but is still used up; a call for no
// frames leaves it waiting.
void LoopbackDevice::Render(float* out, int frames) {
  if (frames <= 0) return;
  ++mixes_;
  if (split_ > 0 && split_ < frames) {
    Calls().render(static_cast<ALCdevice*>(device_), out, split_);
    out += split_;
    frames -= split_;
  }
  split_ = 0;
  Calls().render(static_cast<ALCdevice*>(device_), out, frames);
}
