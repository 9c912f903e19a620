#include "archive/material_report.h"

#include <fcntl.h>
#include <unistd.h>

#include "base/cp932.h"

namespace zuk {

std::string_view StripFolder(std::string_view name) {
  size_t start = 0;
  for (size_t i = 0; i < name.size();) {
    const size_t n = cp932::CharLength(name, i);
    if (n == 1 && (name[i] == '\\' || name[i] == '/')) start = i + 1;
    i += n;
  }
  return name.substr(start);
}

MaterialReport::MaterialReport(std::string gameFolder) : gameFolder_(std::move(gameFolder)) {}

std::string MaterialReport::reportPath() const {
  std::string path = gameFolder_;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + kMaterialReportName;
}

void MaterialReport::SetMaterialCheck(bool flag, bool archiveMode) {
  materialCheck_ = flag || !archiveMode;
  if (materialCheck_) CreateMaterialReport();
}

bool MaterialReport::CreateMaterialReport() {
  // Never through a link: a report shipped as a link to another file must
  // not empty that file.
  const int fd = open(reportPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  return close(fd) == 0;
}

void MaterialReport::AppendMaterialLine(std::string_view name, std::string_view category) {
  // The name comes from a script or a game file: its control characters are
  // escaped so that one missing file is one line.
  std::string line(category);
  line.append(":\t").append(cp932::EscapeControls(name)).append("\r\n");
  const int fd = open(reportPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // One write of the whole line: O_APPEND keeps lines whole.
  [[maybe_unused]] const ssize_t n = write(fd, line.data(), line.size());
  close(fd);
}

void MaterialReport::ReportMissingMaterial(std::string_view name, std::string_view category) {
  const std::string_view bare = StripFolder(name);
  if (host_) host_->ShowMaterialError(bare, category);
  AppendMaterialLine(bare, category);
}

bool MaterialReport::ReportMissingFileOrError(std::string_view name, std::string_view category,
                                              std::string_view errorText) {
  if (materialCheck_) {
    ReportMissingMaterial(name, category);
    return true;
  }
  if (host_) host_->ShowScriptError(errorText);
  return false;
}

}  // namespace zuk
