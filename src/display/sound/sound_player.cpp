// Sounds of pages: WAV through the device's audio, MIDI through the program that the device maps to it.
#include "display/sound/sound_player.h"

#include <algorithm>
#include <vector>

#include "display/sound/wav_file.h"
#include "foundation/files/file_object.h"
#include "foundation/strings/ascii.h"
#include "platform/services/programs.h"
#include "platform/services/sound_output.h"

namespace torvi {
namespace {

/// More than any page's sound needs; a larger file is not read.
constexpr uint64_t kLargestSoundFile = 32 << 20;

enum class SoundType { Midi = 0, Wav = 1, None = 2 };

/// The device's media player: it plays a WAV file through the audio output and opens any other with the program
/// mapped to its extension.
class MediaControl {
 public:
  void SetUrl(WideView path) { path_ = WideString(path); }

  Status Play() {
    if (!EndsWithIgnoreCase(path_, u".wav")) return platform::OpenDocument(ToUtf8(path_));
    platform::SoundOutput* output = platform::SoundOutput::Get();
    if (!output) return STATUS_NOT_SUPPORTED;
    FileObject file(path_);
    NarrowString bytes;
    if (!file.Exists() || file.GetLength() > kLargestSoundFile) return STATUS_ERROR;
    RETURN_IF_ERROR(file.ReadAll(bytes));
    const std::optional<WavSound> sound = ReadWav({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    if (!sound) return STATUS_ERROR;
    RETURN_IF_ERROR(output->Play(sound->format, sound->samples));
    playing_ = true;
    return STATUS_OK;
  }

  void Stop() {
    if (!std::exchange(playing_, false)) return;
    if (platform::SoundOutput* output = platform::SoundOutput::Get()) output->Stop();
  }

 private:
  WideString path_;
  bool playing_ = false;
};

class MediaSoundPlayer;
/// The players that may be sounding; at most one does.
std::vector<MediaSoundPlayer*>& Players() {
  static auto* const players = new std::vector<MediaSoundPlayer*>;
  return *players;
}

class MediaSoundPlayer final : public SoundPlayer {
 public:
  MediaSoundPlayer() { Players().push_back(this); }
  ~MediaSoundPlayer() override {
    Stop();
    std::erase(Players(), this);
  }

  Status PlayWav(WideView path) override { return Play(path, SoundType::Wav); }
  Status PlayMidi(WideView path) override { return Play(path, SoundType::Midi); }

  void Stop() override {
    control_.Stop();
    if (copied_ && !file_.empty() && type_ != SoundType::None) IgnoreStatus(FileObject(file_).Delete());
    copied_ = false;
    file_.clear();
    type_ = SoundType::None;
  }

 private:
  Status Play(WideView path, SoundType type) {
    for (MediaSoundPlayer* player : Players()) player->Stop();
    if (path.empty()) return STATUS_ERROR;
    file_ = WideString(path);
    type_ = type;
    // The player knows a sound by its extension, which a cache file lacks: it gets a copy that has one.
    const WideView extension = type == SoundType::Midi ? u".midi" : u".wav";
    if (!file_.ends_with(extension)) {
      file_ = Concat(file_, type == SoundType::Midi ? u"MIDI" : u"WAV", extension);
      FileObject copy(file_);
      if (IsError(copy.CopyContents(FileObject(path)))) {
        file_.clear();
        return STATUS_ERROR;
      }
      copied_ = true;
    }
    control_.SetUrl(file_);
    return control_.Play();
  }

  MediaControl control_;
  WideString file_;
  bool copied_ = false;
  SoundType type_ = SoundType::None;
};

}  // namespace

std::unique_ptr<SoundPlayer> SoundPlayer::Create() { return std::make_unique<MediaSoundPlayer>(); }

}  // namespace torvi
