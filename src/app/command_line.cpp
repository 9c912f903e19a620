/*
 * Reads the program's parameters, checks them for mistakes and examines the game folder they lead
 * to. Parsing and checking are separate passes that share FindCmdLineSwitch: the parser skips what
 * it does not know, and only the checker puts it into words. ResolveFolder works on text alone,
 * while GameFolderProblem asks the file system and returns an empty string for success.
 */
#include "app/command_line.h"

#include "archive/zuk_file.h"
#include "base/cp932.h"
#include "platform/files.h"

namespace zuk {

// The length test comes first, so p[0] is not read from an empty parameter, and "/MF" does not
// match "M".
bool FindCmdLineSwitch(const std::vector<std::string>& params, std::string_view name) {
  for (const std::string& p : params)
    if (p.size() == name.size() + 1 && p[0] == '/' && cp932::EqualsIgnoreCase(std::string_view(p).substr(1), name))
      return true;
  return false;
}

CommandLine ParseCommandLine(const std::vector<std::string>& params) {
  CommandLine out;
  if (params.size() > 1 && FindCmdLineSwitch(params, "D")) {
    for (size_t i = 0; i + 1 < params.size(); ++i)
      if (cp932::EqualsIgnoreCase(params[i], "/d")) out.dataFolder = params[i + 1];
  }
  size_t count = params.size();
  // "/d" and its folder account for two parameters. {"/d", "/G"} leaves none, so "/G" is only a
  // folder name; {"/d", "x", "/J"} leaves one, so the journal switch is found.
  if (count > 1 && !out.dataFolder.empty()) count -= 2;
  if (count > 0) {
    out.archiveSwitch = FindCmdLineSwitch(params, "G");
    out.journalSwitch = FindCmdLineSwitch(params, "J");
    out.materialForced = FindCmdLineSwitch(params, "MF");
    out.materialCheck = out.materialForced || FindCmdLineSwitch(params, "M");
  }
  return out;
}

const char kCommandLineUsage[] =
    "usage: zukengine [/d FOLDER] [/G] [/J] [/MF | /M]\n"
    "  /d FOLDER  the game's data folder (default: the program's folder)\n"
    "  /G         archive or \"Top\" only (no \"Inst_Top\")\n"
    "  /J         write the debug journal into the game folder\n"
    "  /MF        material check: missing files are listed in \"NotFoundMaterial.txt\"\n"
    "             and shown on a panel instead of stopping play\n"
    "  /M         the material check for loose files only\n"
    "  -h, --help this text\n"
    "Switches are written with a slash, in any case.\n";

CommandLineCheck CheckCommandLine(const std::vector<std::string>& params) {
  CommandLineCheck out;
  for (size_t i = 0; i < params.size(); ++i) {
    const std::string& p = params[i];
    if (p == "--help" || p == "-h") {
      out.help = true;
      continue;
    }
    // The first error is kept, but the loop goes on so that a later help switch is still noticed.
    if (!out.error.empty()) continue;
    if (cp932::EqualsIgnoreCase(p, "/d")) {
      if (i + 1 >= params.size()) out.error = "\"/d\" needs a folder after it";
      ++i;  // the folder is not looked at as a switch
      continue;
    }
    bool known = false;
    for (const char* name : {"G", "J", "MF", "M"})
      if (FindCmdLineSwitch({p}, name)) known = true;
    if (known) continue;
    // Length tells a mistyped switch from a path: "/X" is called an unknown switch, while "/games"
    // has more than four characters and gets the hint about "/d".
    if (!p.empty() && (p[0] == '-' || p[0] == '/') && p.size() <= 4)
      out.error = "unknown switch \"" + p + "\"";
    else
      out.error = "unexpected parameter \"" + p + "\" (a game folder goes after \"/d\")";
  }
  return out;
}

// Against "/home/p", both "./game/" and "game" give "/home/p/game", and "." gives "/home/p". A
// ".." is kept as written.
std::string ResolveFolder(const std::string& folder, const std::string& currentFolder) {
  if (folder.empty() || folder[0] == '/' || currentFolder.empty()) return folder;
  std::string out = currentFolder;
  if (out.back() != '/') out += '/';
  // "./game" and "game" name the same folder.
  std::string_view rest = folder;
  while (rest.size() >= 2 && rest.substr(0, 2) == "./") rest.remove_prefix(2);
  if (rest == ".") rest = {};
  out += rest;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string GameFolderProblem(const std::string& folder) {
  const std::string quoted = "\"" + folder + "\"";
  if (!files::IsDirectory(folder)) {
    if (files::IsRegularFile(folder)) return quoted + " is a file, not a game folder";
    return "there is no folder " + quoted;
  }
  if (files::FindInFolder(folder, kDefaultArchiveName)) return {};
  // A "Top" that is not a folder falls through to the general message below.
  if (auto top = files::FindInFolder(folder, "Top"); top && files::IsDirectory(*top)) {
    if (files::FindInFolder(*top, "Config.bin")) return {};
    return "the folder " + quoted + " has a \"Top\" folder without \"Config.bin\"";
  }
  return "the folder " + quoted + " holds no game: neither \"" + std::string(kDefaultArchiveName) +
         "\" nor a \"Top\" folder with \"Config.bin\"";
}

}  // namespace zuk
