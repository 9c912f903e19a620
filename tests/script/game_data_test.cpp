// The loaders over the real file API: the same small game loose and packed,
// its scripts stored plain and LZSS-compressed.
#include <sys/stat.h>

#include "packtool/config_writer.h"
#include "packtool/game_tree.h"
#include "platform/files.h"
#include "script_fixture.h"

namespace zuk::testing {
namespace {

using namespace scriptasm;

// Builds one small game in memory and writes it out twice, so the test can run the same scripts
// from either form. Each script sets its own global, which shows afterwards what really ran.
class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    tools::GameTree tree;
    tree.config = tools::NewSystemConfig();
    std::string error;
    // A failed ASSERT here ends SetUp, and the test body is then not run on a half-built game.
    for (auto [name, value] : {std::pair{"stage_width", "640"}, {"stage_height", "480"}, {"folder1", "script"},
                               {"title", "Script Game"}, {"short_name", "sg"}})
      ASSERT_TRUE(tools::SetConfigField(tree.config, name, value, &error)) << error;
    auto add = [&](std::string name, ScriptAssembler& a, tools::EntryStorage storage) {
      tree.files.push_back({kKindScript, std::move(name), a.Finish(), storage});
    };
    ScriptAssembler init;
    init.Set(Global(0), 1);
    // The 3 passed here is what Chapter1 copies into global 1, so finding it there proves that the
    // argument crossed the call.
    init.CallScript("Chapter1", {Imm(3)});
    add("GameInit.bsd", init, tools::EntryStorage::kCompressed);
    ScriptAssembler chapter;
    chapter.Copy(Global(1), 0xC018);
    // Each round adds 1, so global 2 ends at 200 only if the long script was unpacked whole.
    for (int i = 0; i < 200; ++i) chapter.ArithInPlace(Global(2), 0, Imm(1));  // long enough to pack well
    // The run stops at this wait, so EndPlay is not reached while the test looks at the state.
    chapter.Wait(3);
    chapter.EndPlay();
    add("Chapter1.bsd", chapter, tools::EntryStorage::kAuto);
    ScriptAssembler menu;
    menu.MenuItem("Game");
    menu.MenuItem("Load");
    menu.Set(Global(3), 1);
    menu.LeaveHandler();
    add("GameMenu.bsd", menu, tools::EntryStorage::kPlain);
    ScriptAssembler body;
    body.BodyDeclaration(0);
    body.Set(Global(4), 1);
    body.LeaveOrEnd();
    add("GameBodyScript.bsd", body, tools::EntryStorage::kCompressed);
    ScriptAssembler handlers;
    // The number is the one the test hands to StartRoutineHandler.
    handlers.HandlerDeclaration(2);
    handlers.Set(Global(5), 1);
    handlers.LeaveOrEnd();
    add("RoutineHandle.bsd", handlers, tools::EntryStorage::kPlain);
    looseRoot_ = dir_.path() + "/loose";
    packedRoot_ = dir_.path() + "/packed";
    mkdir(looseRoot_.c_str(), 0755);
    mkdir(packedRoot_.c_str(), 0755);
    // Both forms are written with the default keys, and the test must open them with the same
    // ones.
    ASSERT_TRUE(tools::WriteLooseTree(tree, looseRoot_, DefaultFormatKeys(), &error)) << error;
    auto archive = tools::BuildArchive(tree, DefaultFormatKeys(), &error);
    ASSERT_TRUE(archive) << error;
    ASSERT_TRUE(files::AtomicWriteFile(packedRoot_ + "/ZUKDatas.pck", *archive));
  }

  files::PrivateTempFolder dir_{"zukscript"};
  std::string looseRoot_, packedRoot_;
};

TEST_F(GameDataTest, LoadsAndRunsLooseAndPacked) {
  // Everything is built anew for each root, so globals left by the loose run cannot satisfy the
  // checks on the packed one.
  for (const std::string& root : {looseRoot_, packedRoot_}) {
    SCOPED_TRACE(root);
    ZUKFile fs;
    SystemConfig config{};
    fs.CreateDataFileSystem(root + "/Top/");
    ASSERT_TRUE(fs.OpenDataFileSystem(root, config, 0, false, DefaultFormatKeys()));
    ZukFileScriptData source(fs);
    RecordingHost host;
    ZUKScript script(host.hosts(), source);
    EXPECT_EQ(script.LoadMenuScript(0), 0);
    EXPECT_EQ(script.LoadMenuScript(1), 2);
    EXPECT_EQ(script.LoadBodyScript(), 0);
    EXPECT_EQ(script.LoadRoutineHandlers(), 0);
    ASSERT_TRUE(script.LoadScript(PackFileRef::OfKind(kKindScript), "GameInit", {}, false));
    // Checked before running: a message from any of the loads above would show up here with its
    // text.
    ASSERT_TRUE(host.boxes.empty()) << host.boxes[0];
    // Runs GameInit, goes on into Chapter1 and returns once that script waits for a click.
    script.RunScript();
    EXPECT_EQ(script.waitState(), WaitClick);
    EXPECT_EQ(script.globals()[1], 3);
    EXPECT_EQ(script.globals()[2], 200);
    // The handler starts while Chapter1 is waiting. After its run global 5 is set and the wait is
    // back, so the interrupted script has kept its place.
    EXPECT_EQ(script.StartRoutineHandler(2), 1);
    script.RunScript();
    EXPECT_EQ(script.globals()[5], 1);
    EXPECT_EQ(script.waitState(), WaitClick);
    // The handler's own file must not replace the name of the scenario that is playing.
    EXPECT_EQ(script.params().scenarioFileName, "Chapter1.bsd");
  }
}

}  // namespace
}  // namespace zuk::testing
