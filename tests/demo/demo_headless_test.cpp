// The demo game played by the real engine and the real SDL platform under
// SDL's dummy video driver. A timer stands in for the player: whenever the
// script waits and the picture has stayed the same for a while, the frame is
// taken as the next rest and a left click is pushed into SDL's queue. The
// rests must match the expected pictures (ZUK_UPDATE_EXPECTED=1 writes them
// instead), the loose tree and the archive must look the same, and play must
// end through the script's own end.
#include <SDL.h>
#include <dirent.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/command_line.h"
#include "app/engine_main_form.h"
#include "app/game_settings.h"
#include "demo/demo_game.h"
#include "demo/png_file.h"
#include "platform/files.h"
#include "support/journal_text.h"
#include "platform/fonts/system_fonts.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/cdio/cdio_cd_audio.h"

namespace zuk {
namespace {

using testing_png::Image;

using testing_support::JournalText;

struct Play {
  std::vector<Image> rests;
  std::string journal;
  bool ended = false;
  int status = -1;
};

// One left click in the middle of the stage, as SDL would report it.
void PushClick(uint32_t windowId, int x, int y) {
  for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
}

// The waits the player ends: the script stands still until a click, a key,
// a pick or a press. The others end by themselves (the typewriter, a timed
// wait, a transition) and are never a rest, however long a slow machine
// lets their picture stand.
bool PlayerWait(int32_t wait) {
  switch (wait) {
    case WaitPageEnd:
    case WaitAutoPage:
    case WaitClick:
    case WaitClickOrTime:
    case WaitKeyOrClick:
    case WaitLayoutButton:
    case WaitChoice:
    case WaitMouseButton:
      return true;
    default:
      return false;
  }
}

// `documents` is the player's documents folder, where the save file goes.
Play PlayDemo(const std::string& root, const std::string& lockFolder, const std::string& documents) {
  Play play;
  std::string error;
  auto sdl = platform::sdl::SdlPlatform::Create({475, 314}, &error);
  if (!sdl) {
    ADD_FAILURE() << error;
    return play;
  }
  platform::Platform& p = sdl->platform();
  p.instanceLockFolder = lockFolder;
  platform::SystemFonts textFonts;  // the faces the engine program draws with
  p.textFonts = &textFonts;
  EngineStart start{ParseCommandLine({"/d", root, "/J"}), root, documents};
  EngineProcessState process;
  {
    auto form = std::make_unique<TEngineMainForm>(p, process, start);
    p.window->SetBordered(true);
    form->FormShow();
    p.loop->SetEventHandler([&form](const platform::InputEvent& e) { return form->HandleInputEvent(e); });

    // The player: every 100 ms a frame; five equal frames while the script
    // waits for the player make a rest, answered by a click. A run that
    // takes more than 90 s or 40 clicks is stuck.
    std::vector<uint32_t> last;
    platform::Size lastSize{};
    int still = 0, ticks = 0;
    const platform::TimerId player = p.loop->CreateTimer([&] {
      if (++ticks > 900 || play.rests.size() > 40) {
        ADD_FAILURE() << "the demo did not end";
        p.loop->Quit();
        return;
      }
      std::vector<uint32_t> frame;
      platform::Size size;
      if (!sdl->CaptureFrame(frame, size)) return;
      if (frame == last && size.width == lastSize.width && PlayerWait(form->script().waitState())) {
        if (++still == 5) {
          play.rests.push_back(Image{size.width, size.height, frame});
          PushClick(sdl->WindowId(), size.width / 2, size.height / 2);
          still = -3;  // let the click be seen before the next rest
        }
      } else if (still >= 0) {
        still = 0;
      }
      last = std::move(frame);
      lastSize = size;
    });
    p.loop->SetTimerInterval(player, 100);
    p.loop->SetTimerEnabled(player, true);
    if (!form->closed()) p.loop->Run();
    play.ended = form->closed() && form->tag() == 1;
  }
  play.status = process.initFailed ? 1 : 0;
  play.journal = JournalText(root);
  return play;
}

std::string RestName(size_t i) { return "rest" + std::to_string(i + 1) + ".png"; }

TEST(DemoGame, PlaysToItsEndAndEveryRestLooksAsExpected) {
  files::PrivateTempFolder dir("zukdemo");
  std::string error;
  ASSERT_TRUE(tools::WriteDemoGame(dir.path() + "/loose", false, &error)) << error;
  ASSERT_TRUE(tools::WriteDemoGame(dir.path() + "/packed", true, &error)) << error;
  const Play packed = PlayDemo(dir.path() + "/packed", dir.path(), dir.path() + "/Documents-packed");
  const Play loose = PlayDemo(dir.path() + "/loose", dir.path(), dir.path() + "/Documents-loose");

  for (const Play* play : {&packed, &loose}) {
    EXPECT_TRUE(play->ended);
    EXPECT_EQ(play->status, 0);
    for (const char* line : {"System Init. Success", "[Script Load \"GameInit\" Success]", "End"})
      EXPECT_NE(play->journal.find(std::string(line) + "\r\n"), std::string::npos) << line << "\n" << play->journal;
    // The road: twenty-eight numbered messages (twenty-one with a name line,
    // the answer to the choice and the voice's among them, and seven without).
    auto count = [&](std::string_view what) {
      size_t n = 0;
      for (size_t at = play->journal.find(what); at != std::string::npos; at = play->journal.find(what, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("{$0C:"), 28u);
    EXPECT_EQ(count("{$0A:") + count("{$0B:"), 0u);
    // The moving layers: the slide, the ripple's three commands.
    EXPECT_EQ(count("{$45:"), 1u);
    EXPECT_EQ(count("{$42:"), 3u);
    // The title's music: its CD track asked for and, with no CD track
    // playing, the BGM; the chime after the title and the masked voice:
    // sound commands played without an error (a failed load would have
    // stopped play before the end).
    EXPECT_EQ(count("{$36:"), 1u);
    EXPECT_EQ(count("{$39:"), 1u);
    EXPECT_EQ(count("{$35:"), 3u);
    // Both morphs' points: cleared, the corners, the pairs, twice.
    EXPECT_EQ(count("{$41:"), 6u);
    // The two alpha-fade patterns, each loaded once.
    EXPECT_EQ(count("{$47:"), 2u);
    // The clouds: loaded, started, stopped and set up again, and cleared
    // before the mosaics; the name mask: registered, its result, on, then
    // all deleted and off.
    EXPECT_EQ(count("{$46:"), 5u);
    EXPECT_EQ(count("{$92:"), 5u);
    // Opcode 50: the mosaic, then the flashback's grey fill, grey tint and
    // the room's blur; the thumbnails switched on and shown on the button.
    EXPECT_EQ(count("{$32:"), 4u);
    EXPECT_EQ(count("{$68:"), 2u);
    // Every command the demo gives is built: none reports a missing feature.
    EXPECT_EQ(count("not available"), 0u) << play->journal;
  }
  // The two forms of the same game look the same at every rest.
  ASSERT_EQ(packed.rests.size(), loose.rests.size());
  for (size_t i = 0; i < packed.rests.size(); ++i)
    EXPECT_TRUE(packed.rests[i].pixels == loose.rests[i].pixels) << "rest " << i + 1 << " differs";

  const std::string expected = ZUK_DEMO_EXPECTED;
  if (const char* update = std::getenv("ZUK_UPDATE_EXPECTED"); update && *update == '1') {
    files::RemoveTree(expected);
    mkdir(expected.c_str(), 0755);
    for (size_t i = 0; i < packed.rests.size(); ++i)
      ASSERT_TRUE(testing_png::WritePng(expected + "/" + RestName(i), packed.rests[i], &error)) << error;
    GTEST_SKIP() << "expected pictures written to " << expected;
  }
  size_t count = 0;
  while (files::IsRegularFile(expected + "/" + RestName(count))) ++count;
  ASSERT_EQ(packed.rests.size(), count) << "rests seen vs expected pictures";
  for (size_t i = 0; i < count; ++i) {
    Image want;
    ASSERT_TRUE(testing_png::ReadPng(expected + "/" + RestName(i), want, &error)) << error;
    ASSERT_EQ(want.width, packed.rests[i].width);
    ASSERT_EQ(want.height, packed.rests[i].height);
    size_t differing = 0;
    for (size_t k = 0; k < want.pixels.size(); ++k) differing += want.pixels[k] != packed.rests[i].pixels[k];
    EXPECT_EQ(differing, 0u) << RestName(i) << ": pixels differ from the expected picture";
  }
}

// The title's music with the player's CD alias on the demo's disc image
// (read through libcdio): track 2 loops and the BGM stays silent; without
// the alias no CD track plays and the Ogg BGM does.
TEST(DemoGame, TheTitleLoopsTheCdTrackWithTheAliasElseTheBgm) {
  files::PrivateTempFolder dir("zukdemocd");
  std::string error;
  const std::string root = dir.path() + "/loose";
  ASSERT_TRUE(tools::WriteDemoGame(root, false, &error)) << error;
  // The player's settings of this run only.
  const std::string config = dir.path() + "/config";
  const std::string registry = config + "/registry/SOFTWARE";
  for (const std::string& folder : {config, config + "/registry", registry}) mkdir(folder.c_str(), 0700);
  // One platform for both plays (a platform that ends lets its sound device
  // close on its own, which a second one in the process may not wait for).
  auto sdl = platform::sdl::SdlPlatform::Create({475, 314}, &error);
  ASSERT_TRUE(sdl) << error;
  platform::Platform& p = sdl->platform();
  p.instanceLockFolder = dir.path();
  platform::SystemFonts textFonts;
  p.textFonts = &textFonts;
  platform::CdioCdAudio cd;
  p.cdAudio = &cd;
  for (const bool alias : {true, false}) {
    SCOPED_TRACE(alias ? "alias on the image" : "no alias");
    const std::string stored = alias ? "[zukdemo]\nCD_Alias=zukdemo.cue\n" : "[zukdemo]\n";
    ASSERT_TRUE(files::AtomicWriteFile(registry + "/zukengine.ini",
                                       std::vector<uint8_t>(stored.begin(), stored.end())));
    EngineProcessState process;
    GameSettings settings(SettingsPlaces{config + "/registry", dir.path() + "/Documents", config, root});
    auto form = std::make_unique<TEngineMainForm>(p, process, EngineStart{ParseCommandLine({"/d", root}), root},
                                                  &settings);
    form->FormShow();
    ASSERT_FALSE(form->closed());
    ASSERT_TRUE(form->hasSound());
    // Up to the title's click wait (at most 20 s).
    int ticks = 0;
    const platform::TimerId waiter = p.loop->CreateTimer([&] {
      if (PlayerWait(form->script().waitState()) || ++ticks > 400) p.loop->Quit();
    });
    p.loop->SetTimerInterval(waiter, 50);
    p.loop->SetTimerEnabled(waiter, true);
    p.loop->ClearQuit();
    p.loop->Run();
    ASSERT_TRUE(PlayerWait(form->script().waitState()));
    EXPECT_EQ(form->cdAlias, alias ? "zukdemo.cue" : "");
    const CDAudio& track = *form->cdAudio();
    EXPECT_EQ(track.currentTrack(), alias ? 2 : 0);
    EXPECT_EQ(track.loopFlag(), alias);
    EXPECT_EQ(form->script().params().live.cdTrack, 2);  // remembered either way
    EXPECT_EQ(form->sound().IsSoundChannelPlaying(2), alias ? 0 : 1);
    if (!alias) {
      const ChannelFileRecord record = form->sound().Record(2);
      EXPECT_EQ(std::string(record.name, strnlen(record.name, sizeof record.name)), "title");
    }
    p.loop->DestroyTimer(waiter);
  }
}

// What a load must bring back besides the picture.
struct SceneState {
  std::vector<int32_t> variables;  // the globals, then the scenario's locals
  std::vector<std::string> messageLines;
  std::string bgm;  // channel 2's file, when it plays
  std::vector<int32_t> partAnimes;  // the data numbers bound to the four slots
  std::string alphaFade;  // the loaded alpha-fade pattern's name
  friend bool operator==(const SceneState&, const SceneState&) = default;
};

SceneState StateOf(TEngineMainForm& form) {
  SceneState s;
  ZUKScript& script = form.script();
  s.variables.assign(script.globals(), script.globals() + kGlobalCount);
  const int32_t* locals = script.scenarioContext().locals;
  s.variables.insert(s.variables.end(), locals, locals + kLocalCount);
  if (FormMessageWindow* window = form.messageWindow()) s.messageLines = window->window().currentMemo;
  if (form.hasSound() && form.sound().IsSoundChannelPlaying(2) == 1) {
    const ChannelFileRecord record = form.sound().Record(2);
    s.bgm.assign(record.name, strnlen(record.name, sizeof record.name));
  }
  if (FormPartAnime* anime = form.partAnime())
    for (const AnimeSlotBinding& b : anime->commands().bindings()) s.partAnimes.push_back(b.number);
  if (FormStage* stage = form.stage()) s.alphaFade = stage->alphaFade().rememberedName();
  return s;
}

// Every rest of the demo is saved into a slot as play goes on to the last
// rest; then each slot is loaded in turn. After a load the game comes to
// rest again at the saved place, and that rest must equal the rest at which
// the slot was saved: the same pixels, variables, message lines, music,
// part animations and alpha-fade pattern. A save stores the game's last save point (the in-memory
// save the demo takes before each message), so a rest that shares its save
// point with the rest before it (the second page of a message) comes back
// as that first rest; it is not saved again.
TEST(DemoGame, EveryRestComesBackWithALoad) {
  files::PrivateTempFolder dir("zukdemo");
  std::string error;
  const std::string root = dir.path() + "/loose";
  ASSERT_TRUE(tools::WriteDemoGame(root, false, &error)) << error;
  size_t restCount = 0;
  while (files::IsRegularFile(std::string(ZUK_DEMO_EXPECTED) + "/" + RestName(restCount))) ++restCount;
  ASSERT_GT(restCount, 1u);

  auto sdl = platform::sdl::SdlPlatform::Create({475, 314}, &error);
  ASSERT_TRUE(sdl) << error;
  platform::Platform& p = sdl->platform();
  p.instanceLockFolder = dir.path();
  platform::SystemFonts textFonts;
  p.textFonts = &textFonts;
  EngineStart start{ParseCommandLine({"/d", root}), root, dir.path() + "/Documents"};
  EngineProcessState process;
  auto form = std::make_unique<TEngineMainForm>(p, process, start);
  form->FormShow();
  ASSERT_FALSE(form->closed());
  p.loop->SetEventHandler([&form](const platform::InputEvent& e) { return form->HandleInputEvent(e); });

  struct Saved {
    size_t rest;  // the rest it was saved at, counted from 1
    int slot;
    int32_t wait;  // the same wait must come back: a button wait with its button
    std::vector<uint32_t> frame;
    SceneState state;
  };
  std::vector<Saved> saved;
  size_t rests = 0, loaded = 0, shared = 0;
  bool checking = false, busy = false;
  std::vector<uint32_t> last;
  int still = 0, ticks = 0;
  const platform::TimerId player = p.loop->CreateTimer([&] {
    if (busy) return;  // a load's transition lets the timers run
    if (++ticks > 3000) {
      ADD_FAILURE() << "stuck after " << rests << " rests and " << loaded << " loads";
      p.loop->Quit();
      return;
    }
    std::vector<uint32_t> frame;
    platform::Size size;
    if (!sdl->CaptureFrame(frame, size)) return;
    const bool same = frame == last;
    last = frame;
    if (!same || !PlayerWait(form->script().waitState())) {
      still = 0;
      return;
    }
    if (++still < 4) return;
    still = 0;
    busy = true;
    ZUKScript& script = form->script();
    save::SaveData& saves = *form->saveData();
    auto load = [&](const Saved& s) {
      const int32_t wait = saves.LoadSlot(s.slot, PackFileRef::OfKind(kKindScript), std::nullopt);
      script.setWaitState(wait);
      last.clear();
    };
    if (checking && loaded < saved.size()) {
      // The rest after a load.
      const Saved& s = saved[loaded];
      size_t differing = 0;
      for (size_t k = 0; k < frame.size() && k < s.frame.size(); ++k) differing += frame[k] != s.frame[k];
      EXPECT_TRUE(frame.size() == s.frame.size() && differing == 0)
          << "rest " << s.rest << ": " << differing << " pixels differ after its load";
      EXPECT_TRUE(StateOf(*form) == s.state) << "rest " << s.rest << ": state differs after its load";
      EXPECT_EQ(script.waitState(), s.wait) << "rest " << s.rest << ": another wait after its load";
      if (++loaded < saved.size()) load(saved[loaded]);
      else PushClick(sdl->WindowId(), size.width / 2, size.height / 2);  // play goes on to its end
    } else if (checking) {
      PushClick(sdl->WindowId(), size.width / 2, size.height / 2);
    } else {
      ++rests;
      if (script.params().memorySaveHeld && saved.size() < form->config().saveSlotCount) {
        const int slot = static_cast<int>(saved.size());
        EXPECT_TRUE(saves.SaveSlot(slot, false)) << "rest " << rests;
        saved.push_back({rests, slot, script.waitState(), frame, StateOf(*form)});
      } else {
        ++shared;
      }
      if (rests < restCount) {
        PushClick(sdl->WindowId(), size.width / 2, size.height / 2);
      } else {
        checking = true;
        load(saved[0]);
      }
    }
    busy = false;
  });
  p.loop->SetTimerInterval(player, 100);
  p.loop->SetTimerEnabled(player, true);
  p.loop->Run();
  EXPECT_TRUE(form->closed());
  EXPECT_EQ(form->tag(), 1);
  EXPECT_EQ(loaded, saved.size());
  EXPECT_EQ(saved.size() + shared, restCount);
  // Most rests are save points of their own.
  EXPECT_LT(shared, saved.size());
}

}  // namespace
}  // namespace zuk
