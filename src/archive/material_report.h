// The missing-material report of material-check mode: instead of stopping
// play with an error box, a loader that cannot find its file names it on the
// main window's panel and appends it to "NotFoundMaterial.txt" in the game
// folder, and play goes on.
#pragma once

#include <string>
#include <string_view>

namespace zuk {

inline constexpr char kMaterialReportName[] = "NotFoundMaterial.txt";

// What the report needs of the main window and the interpreter.
class MaterialReportHost {
 public:
  virtual ~MaterialReportHost() = default;
  // Shows a missing file's name and its category word ("GRAPH", "SOUND",
  // ...) on the red panel (it stays for 5000 ms).
  virtual void ShowMaterialError(std::string_view cp932Name, std::string_view category) = 0;
  // The script error box, for loaders when material checking is off.
  virtual void ShowScriptError(std::string_view cp932Text) = 0;
};

class MaterialReport {
 public:
  // `gameFolder` is where the report file lives.
  explicit MaterialReport(std::string gameFolder = ".");

  void SetHost(MaterialReportHost* host) { host_ = host; }

  // Material checking becomes on when `flag` is set or when the data are
  // loose files; the report file is then created anew, empty.
  void SetMaterialCheck(bool flag, bool archiveMode);
  bool materialCheck() const { return materialCheck_; }

  // Creates or truncates the report file. False when it cannot be made.
  bool CreateMaterialReport();

  // Strips any folder from the name, shows it on the panel and appends the
  // line "CATEGORY:\tname\r\n".
  void ReportMissingMaterial(std::string_view name, std::string_view category);

  // Appends one line. The file is opened for appending (created if it went
  // missing), so no line is lost; write errors are ignored.
  void AppendMaterialLine(std::string_view name, std::string_view category);

  // With material checking on: ReportMissingMaterial and true (play goes on).
  // Off: the error text in the script error box and false.
  bool ReportMissingFileOrError(std::string_view name, std::string_view category, std::string_view errorText);

  std::string reportPath() const;

 private:
  std::string gameFolder_;
  MaterialReportHost* host_ = nullptr;
  bool materialCheck_ = false;
};

// The file name without any folder ('\' or '/'; a '\' that is the second
// byte of a double-byte character is not a separator).
std::string_view StripFolder(std::string_view cp932Name);

}  // namespace zuk
