// The use-count suppression mask through the main form: for every loader
// kind (script calls, pictures, sounds, part animations) a load while the
// kind's bit is set (opcode 73 sub 7) counts nothing, a load after the bit
// is cleared again (sub 8) counts one use, as sub 0 reads back.
#include <gtest/gtest.h>

#include "app/engine_main_form.h"
#include "archive/format_keys.h"
#include "lagtool/bmp_writer.h"
#include "packtool/config_writer.h"
#include "packtool/game_tree.h"
#include "pantool/pan_writer.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "scriptasm/script_assembler.h"
#include "support/engine_run.h"
#include "support/wav_bytes.h"

namespace zuk {
namespace {

using namespace scriptasm;

// One 8 by 8 image and one part are enough, since the test looks at the use count and not at the
// picture.
std::vector<uint8_t> Animation() {
  pantool::PanSpec spec;
  spec.width = spec.height = 8;
  spec.images.push_back(pantool::SolidImage(8, 8, 0, 0, 255, 255));
  spec.parts.push_back({0, 0, 0, {{0, 2, 2, false}}});
  return pantool::WritePan(spec);
}

struct Kind {
  const char* what;
  uint8_t kind;
  // This can differ from the name in the command: the animation is loaded as "blink" but counted
  // as "blink.PAN". Reading the count under another name would not show the use.
  const char* countedName;  // the name the loader counts the use under
  // The round is 0 for the suppressed load and 1 for the counted one; only the part animation uses
  // it, to pass 1 and then 2 as its first value.
  void (*load)(ScriptAssembler& a, int round);
};

const Kind kKinds[] = {
    {"script call", kKindScript, "Sub", [](ScriptAssembler& a, int) { a.CallScript("Sub", {}, true); }},
    {"picture", kKindImage, "bg.bmp",
     [](ScriptAssembler& a, int) {
       auto c = a.Begin(48, 16);
       c.u8(6, 1).be32(8, kKindImage);
       c.u8(7, static_cast<uint8_t>(a.InlineText("bg.bmp")));
     }},
    {"sound", kKindFolder3, "click", [](ScriptAssembler& a, int) { a.PlaySound(3, "click", kKindFolder3, Imm(1)); }},
    {"part animation", kKindAnimation, "blink.PAN",
     [](ScriptAssembler& a, int round) {
       auto c = a.Begin(46, 20, 0);
       c.value16(8, Imm(1 + round), 6, 0).value16(10, Imm(0), 6, 1).value16(12, Imm(0), 6, 2);
       c.be32(16, kKindAnimation).u8(15, static_cast<uint8_t>(a.InlineText("blink")));
     }},
};

TEST(UseCountMask, EveryLoaderKindHonoursItsSuppressionBit) {
  files::PrivateTempFolder dir("zukusecount");
  const std::string root = dir.path() + "/game";
  // The sample tree comes without its own GameInit script because the test adds one below.
  tools::GameTree tree = tools::SampleGame({.gameInit = false});
  std::string error;
  tools::SetConfigField(tree.config, "folder3", "sound", &error);
  tools::SetConfigField(tree.config, "folder5", "anime", &error);
  tree.files.push_back({kKindImage, "bg.bmp", lagtool::WriteBmp(*MakePicture(16, 16, 24))});
  tree.files.push_back({kKindFolder3, "click.wav", testing_support::SmallWav(100)});
  tree.files.push_back({kKindAnimation, "blink.PAN", Animation()});
  ScriptAssembler sub;
  sub.LeaveOrEnd();
  tree.files.push_back({kKindScript, "Sub.bsd", sub.Finish()});
  // The part-animation buffer is made when the first scenario starts.
  ScriptAssembler boot;
  boot.CallScript("Scene");
  tree.files.push_back({kKindScript, "GameInit.bsd", boot.Finish()});
  ScriptAssembler scene;
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    const Kind& k = kKinds[i];
    // Each kind has two globals of its own, 10 and 11 for the first up to 16 and 17 for the
    // fourth, well clear of the marker in 30.
    const uint16_t suppressed = static_cast<uint16_t>(10 + 2 * i), counted = static_cast<uint16_t>(11 + 2 * i);
    // The order is the point of the test: set the bit, load, read the count, clear the bit, load
    // again, read again. Each kind finishes with its bit cleared.
    scene.UseCounter(7, {}, 0, k.kind);
    k.load(scene, 0);
    scene.UseCounter(0, k.countedName, Global(suppressed), k.kind);
    scene.UseCounter(8, {}, 0, k.kind);
    k.load(scene, 1);
    scene.UseCounter(0, k.countedName, Global(counted), k.kind);
  }
  // Reached only after all kinds have run. Without this marker the zeros expected for the
  // suppressed loads would also be found if the scene had never started.
  scene.Set(Global(30), 1);
  // The endless wait keeps the scene running, so the script has not ended when the test reads the
  // globals.
  const int loop = scene.Here();
  scene.Wait(5);
  scene.Jump(loop);
  tree.files.push_back({kKindScript, "Scene.bsd", scene.Finish()});
  ASSERT_TRUE(tools::WriteLooseTree(tree, root, DefaultFormatKeys(), &error)) << error;

  test_support::EngineRun engine(dir.path(), root, dir.path() + "/Documents");
  engine.form.FormShow();
  platform::FakePlatform& fake = engine.fake;
  TEngineMainForm& form = engine.form;
  ASSERT_FALSE(form.closed());
  fake.loop.RunUntil(fake.clock.Now() + 500);
  // A message box here means that a command failed, and its text is printed as the reason.
  ASSERT_TRUE(fake.dialogs.shown().empty()) << fake.dialogs.shown()[0].text;
  ASSERT_EQ(form.script().globals()[30], 1);
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    SCOPED_TRACE(kKinds[i].what);
    EXPECT_EQ(form.script().globals()[10 + 2 * i], 0) << "counted while suppressed";
    // Exactly 1 is expected, so the suppressed load must not be counted later, once the bit is
    // cleared.
    EXPECT_EQ(form.script().globals()[11 + 2 * i], 1) << "not counted after the bit was cleared";
  }
}

}  // namespace
}  // namespace zuk
