#include "archive/material_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/files.h"

namespace zuk {
namespace {

struct RecordingHost : MaterialReportHost {
  std::vector<std::string> panel, errors;
  void ShowMaterialError(std::string_view name, std::string_view category) override {
    panel.push_back(std::string(category) + " " + std::string(name));
  }
  void ShowScriptError(std::string_view text) override { errors.emplace_back(text); }
};

std::string ReadText(const std::string& path) {
  auto bytes = files::ReadWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
}

TEST(MaterialReport, SwitchesOnForFlagOrLooseFiles) {
  struct Case {
    bool flag, archive, on;
  } cases[] = {{false, true, false}, {true, true, true}, {false, false, true}, {true, false, true}};
  for (const auto& c : cases) {
    files::PrivateTempFolder dir("zukmat");
    MaterialReport report(dir.path());
    report.SetMaterialCheck(c.flag, c.archive);
    EXPECT_EQ(report.materialCheck(), c.on);
    EXPECT_EQ(files::IsRegularFile(report.reportPath()), c.on);
  }
}

TEST(MaterialReport, LinesInLoadOrderWithoutFolders) {
  files::PrivateTempFolder dir("zukmat");
  files::AtomicWriteFile(dir.path() + "/NotFoundMaterial.txt", std::vector<uint8_t>{'o', 'l', 'd'});
  MaterialReport report(dir.path());
  RecordingHost host;
  report.SetHost(&host);
  report.SetMaterialCheck(true, true);  // empties the old report
  report.ReportMissingMaterial("graph\\bg01.lag", "GRAPH");
  report.ReportMissingMaterial("\x83\x5C\x83\x5C.wav", "SOUND");  // 0x5C trail bytes are not folders
  EXPECT_TRUE(report.ReportMissingFileOrError("x/anim.PAN", "ANIME", "error"));
  EXPECT_EQ(ReadText(report.reportPath()),
            "GRAPH:\tbg01.lag\r\nSOUND:\t\x83\x5C\x83\x5C.wav\r\nANIME:\tanim.PAN\r\n");
  EXPECT_EQ(host.panel,
            (std::vector<std::string>{"GRAPH bg01.lag", "SOUND \x83\x5C\x83\x5C.wav", "ANIME anim.PAN"}));
  // A report deleted while the game runs is made again: no line is lost.
  files::RemoveTree(report.reportPath());
  report.AppendMaterialLine("t.tsf", "TELOP");
  EXPECT_EQ(ReadText(report.reportPath()), "TELOP:\tt.tsf\r\n");
}

TEST(MaterialReport, OneLinePerNameAndNeverThroughALink) {
  files::PrivateTempFolder dir("zukmat");
  MaterialReport report(dir.path());
  report.SetMaterialCheck(true, true);
  // A name from a script with line breaks and a tab cannot add lines.
  report.ReportMissingMaterial("a\nPWNED-LINE\r\nb\t.bmp", "GRAPH");
  EXPECT_EQ(ReadText(report.reportPath()), "GRAPH:\ta\\nPWNED-LINE\\x0D\\nb\\x09.bmp\r\n");
  // The report shipped as a link to a file of the player's: the file keeps
  // its bytes at the start and at every line.
  const std::string outside = dir.path() + "/players_file.txt";
  ASSERT_TRUE(files::AtomicWriteFile(outside, std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  ASSERT_TRUE(files::RemoveTree(report.reportPath()));
  ASSERT_EQ(symlink(outside.c_str(), report.reportPath().c_str()), 0);
  report.SetMaterialCheck(true, true);
  report.ReportMissingMaterial("bg.bmp", "GRAPH");
  EXPECT_EQ(ReadText(outside), "keep");
}

TEST(MaterialReport, OffMeansAnErrorBox) {
  files::PrivateTempFolder dir("zukmat");
  MaterialReport report(dir.path());
  RecordingHost host;
  report.SetHost(&host);
  report.SetMaterialCheck(false, true);
  EXPECT_FALSE(report.ReportMissingFileOrError("a.tsf", "TELOP", "no telop"));
  EXPECT_EQ(host.errors, std::vector<std::string>{"no telop"});
  EXPECT_FALSE(files::IsRegularFile(report.reportPath()));
}

}  // namespace
}  // namespace zuk
