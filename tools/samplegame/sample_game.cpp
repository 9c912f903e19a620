#include "samplegame/sample_game.h"

#include <sys/stat.h>

#include "archive/format_keys.h"
#include "packtool/config_writer.h"
#include "platform/files.h"
#include "scriptasm/script_assembler.h"

namespace zuk::tools {

using namespace scriptasm;

GameTree SampleGame(const SampleGameOptions& o) {
  GameTree tree;
  tree.config = NewSystemConfig();
  std::string error;
  const std::pair<const char*, const char*> fields[] = {
      {"stage_width", "640"},  {"stage_height", "480"},   {"title", "\x83\x54\x83\x93\x83\x76\x83\x8B"},  // "サンプル"
      {"short_name", "sample"}, {"maker", "zukengine"}, {"folder1", "script"}, {"folder2", "graph"},
      {"save_slots", "10"},
  };
  for (auto [name, value] : fields) SetConfigField(tree.config, name, value, &error);
  for (int i = 0; i < o.fontCount; ++i) SetConfigField(tree.config, "font" + std::to_string(i), "missing.ttf", &error);
  tree.config.ignoreFontFailure = o.ignoreFontFailure;
  tree.startupText = "Sample";
  auto add = [&](const char* name, ScriptAssembler& a) { tree.files.push_back({1, name, a.Finish()}); };
  if (o.gameMenu) {
    ScriptAssembler menu;
    menu.MenuItem("Game");
    menu.MenuItem("End");
    menu.EndPlay();
    add("GameMenu.bsd", menu);
  }
  ScriptAssembler body;
  if (o.closeHandler) {
    body.SpecialBodyDeclaration(0);
    body.EndPlay();
  }
  body.BodyDeclaration(1);
  body.LeaveOrEnd();
  add("GameBodyScript.bsd", body);
  if (o.routineHandlers) {
    ScriptAssembler handlers;
    handlers.HandlerDeclaration(2);
    handlers.LeaveOrEnd();
    add("RoutineHandle.bsd", handlers);
  }
  if (o.gameInit) {
    ScriptAssembler init;
    init.Set(Global(0), 1);
    init.Message(false, "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD");  // "こんにちは"
    init.Message(true, "Guide|Hello from the sample game.");
    if (o.waitForClose) {
      const int loop = init.NewLabel();
      init.Bind(loop);
      init.WaitTimed(Global(1), Imm(1));
      init.Jump(loop);
    } else {
      init.EndPlay();
    }
    add("GameInit.bsd", init);
  }
  if (!o.configBin) tree.config.mark = 0;
  return tree;
}

bool WriteSampleGame(const std::string& root, bool packed, const SampleGameOptions& options, std::string* error) {
  const GameTree tree = SampleGame(options);
  mkdir(root.c_str(), 0755);
  if (!packed) {
    if (!WriteLooseTree(tree, root, DefaultFormatKeys(), error)) return false;
    if (!options.configBin) files::RemoveTree(root + "/Top/Config.bin");
    return true;
  }
  auto archive = BuildArchive(tree, DefaultFormatKeys(), error);
  if (!archive) return false;
  if (!options.configBin) {
    if (error) *error = "a packed sample always carries Config.bin";
    return false;
  }
  return files::AtomicWriteFile(root + "/ZUKDatas.pck", *archive);
}

}  // namespace zuk::tools
