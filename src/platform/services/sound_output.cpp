/*
 * Plays a block of samples through SDL's audio queue without linking against SDL. LoadSdlAudio
 * finds the functions once, and Get hands out the single output only if that worked, so the other
 * methods use the table unchecked. Play opens a device in the sound's format, queues the samples
 * and starts it; Stop closes it. device_ is 0 while no device is open, and no lock guards it, so
 * calls must not overlap.
 */
#include "platform/services/sound_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <mutex>

namespace torvi::platform {
namespace {

/// The few calls made of SDL, found in the library once it is loaded.
struct SdlAudio {
  decltype(&SDL_InitSubSystem) init_subsystem;
  decltype(&SDL_OpenAudioDevice) open_device;
  decltype(&SDL_CloseAudioDevice) close_device;
  decltype(&SDL_QueueAudio) queue;
  decltype(&SDL_ClearQueuedAudio) clear_queue;
  decltype(&SDL_GetQueuedAudioSize) queued_size;
  decltype(&SDL_PauseAudioDevice) pause;
  decltype(&SDL_GetAudioDeviceStatus) status;
};

// The type comes from the field that is filled, so the cast matches the signature in SDL's header.
template <class Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

/// Null when SDL or its audio cannot be had.
const SdlAudio* LoadSdlAudio() {
  // Runs once, and a failure is remembered as well, so later calls do not try again. The library
  // stays loaded because the table points into it.
  static const SdlAudio* loaded = []() -> const SdlAudio* {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static SdlAudio sdl;
    const bool found =
        Find(library, "SDL_InitSubSystem", sdl.init_subsystem) &&
        Find(library, "SDL_OpenAudioDevice", sdl.open_device) &&
        Find(library, "SDL_CloseAudioDevice", sdl.close_device) && Find(library, "SDL_QueueAudio", sdl.queue) &&
        Find(library, "SDL_ClearQueuedAudio", sdl.clear_queue) &&
        Find(library, "SDL_GetQueuedAudioSize", sdl.queued_size) && Find(library, "SDL_PauseAudioDevice", sdl.pause) &&
        Find(library, "SDL_GetAudioDeviceStatus", sdl.status);
    if (!found || sdl.init_subsystem(SDL_INIT_AUDIO) != 0) return nullptr;
    return &sdl;
  }();
  return loaded;
}

}  // namespace

SoundOutput* SoundOutput::Get() {
  if (!LoadSdlAudio()) return nullptr;
  static SoundOutput output;
  return &output;
}

Status SoundOutput::Play(const SoundFormat& format, std::span<const uint8_t> samples) {
  // Comes before the format check, so a rejected format also silences the current sound.
  Stop();
  const SdlAudio& sdl = *LoadSdlAudio();
  if (format.rate <= 0 || (format.channels != 1 && format.channels != 2) || (format.bits != 8 && format.bits != 16))
    return STATUS_BAD_ARGUMENT;
  // The zeroed callback matters: SDL accepts queued samples only on a device opened without one.
  SDL_AudioSpec wanted{};
  wanted.freq = format.rate;
  wanted.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  wanted.channels = static_cast<Uint8>(format.channels);
  wanted.samples = 1024;
  SDL_AudioSpec obtained{};
  // SDL converts to what the device takes, so the samples go as they are.
  device_ = sdl.open_device(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) return STATUS_ERROR;
  if (sdl.queue(device_, samples.data(), static_cast<Uint32>(samples.size())) != 0) {
    Stop();
    return STATUS_ERROR;
  }
  // SDL opens a device paused, so it starts with its samples already in place.
  sdl.pause(device_, 0);
  return STATUS_OK;
}

void SoundOutput::Stop() {
  if (device_ == 0) return;
  const SdlAudio& sdl = *LoadSdlAudio();
  sdl.clear_queue(device_);
  sdl.close_device(device_);
  device_ = 0;
}

bool SoundOutput::IsPlaying() const {
  if (device_ == 0) return false;
  const SdlAudio& sdl = *LoadSdlAudio();
  // A device keeps its playing status after the queue has run dry, so the status alone would not
  // show the end of the sound.
  return sdl.status(device_) == SDL_AUDIO_PLAYING && sdl.queued_size(device_) > 0;
}

}  // namespace torvi::platform
