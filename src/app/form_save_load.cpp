#include "app/form_save_load.h"

#include <cstring>
#include <string>

#include "app/engine_main_form.h"

namespace zuk {

void FormSceneKeeper::PrepareLoad() { form_.ClearMessageWindow(); }

int FormSceneKeeper::RestoreScene(const ScenarioState&) {
  if (!form_.hasSound()) return 0;
  SoundChannels& sound = form_.sound();
  // Music first, then voice and effects. A one-shot sound (loop byte 1) is
  // over in the saved game and does not play again.
  for (const int c : {2, 1, 3, 4}) {
    const ChannelFileRecord record = sound.Record(c);
    const uint8_t loop = sound.RecordLoop(c);
    const std::string name(record.name, strnlen(record.name, sizeof record.name));
    if (!name.empty() && loop != 1) {
      const int32_t r = sound.PlaySoundChannel(PackFileRef::FromBytes(record.ref), name, 0, loop, true, true, c);
      if (r != 0 && r != 1) return -2;
    } else if (sound.IsSoundChannelPlaying(c)) {
      sound.StopSoundChannel(c, 0, false);
    }
  }
  return 0;
}

}  // namespace zuk
