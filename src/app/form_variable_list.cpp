/*
 * Keeps the variable-list window in step with the script's variables. The model holds the row
 * names and reads the values; the window gets the rows through PushRows and asks for each value by
 * callback. A change of script replaces the local rows, and a clicked row leads to EditRow.
 */
#include "app/form_variable_list.h"

#include "app/engine_main_form.h"
#include "base/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "script/journal.h"
#include "script/zuk_script.h"

namespace zuk {

namespace {
// "変数の値を変更できます" (CP932).
constexpr char kEditPrompt[] = "\x95\xCF\x90\x94\x82\xCC\x92\x6C\x82\xF0\x95\xCF\x8D\x58\x82\xC5\x82\xAB\x82\xDC\x82\xB7";
// Starts with a slash because it is appended straight to the game folder.
constexpr char kValueTableName[] = "/valuetable.vtb";
}  // namespace

FormVariableList::FormVariableList(TEngineMainForm& form, platform::VariableListWindow* window)
    : form_(form), window_(window) {
  if (!window_) return;
  // A row without a value shows as empty text.
  window_->valueOf = [this](bool local, size_t row) {
    const auto v = model_.ValueOf(form_.script(), local ? VariableListModel::Which::Locals
                                                        : VariableListModel::Which::Globals, row);
    return v ? std::to_string(*v) : std::string();
  };
  window_->rowClicked = [this](bool local, size_t row) { EditRow(local, row); };
  // The close button switches the listing off, as Pause does.
  window_->closed = [this] {
    form_.varListWatch = false;
    Hide();
  };
}

// The window is not owned here, and its callbacks capture this, so they are cleared before the
// object goes.
FormVariableList::~FormVariableList() {
  if (!window_) return;
  window_->Hide();
  window_->valueOf = nullptr;
  window_->rowClicked = nullptr;
  window_->closed = nullptr;
}

void FormVariableList::ListGlobalVariables() {
  model_.ListGlobalVariables(files::ReadWholeFile(form_.gameFolder() + kValueTableName));
  PushRows();
}

void FormVariableList::RefreshListing(std::string_view scriptName, uint32_t nameSerial) {
  if (!window_) {
    ReportNotAvailable("variable list window");
    return;
  }
  if (!window_->shown()) window_->Show();
  // Before the first listing nameSerial_ is empty and differs from any number, so the first call
  // gets past this test.
  if (nameSerial_ != nameSerial) {
    nameSerial_ = nameSerial;
    if (model_.ScriptChanged(scriptName)) ListLocals(scriptName);
  }
  window_->Refresh();
}

void FormVariableList::ListLocals(std::string_view scriptName) {
  std::vector<uint8_t> bytes;
  std::string name(scriptName);
  // The last extension is replaced: "a.b.txt" becomes "a.b.bsd", and a name without a dot just
  // gets ".bsd" added.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  name += ".bsd";
  std::optional<std::vector<uint8_t>> file;
  // When the read fails, file stays empty and the model is still told of the new script, so the
  // old script's rows are not simply kept.
  if (form_.scriptData().ReadDataBytes(kKindScript, nullptr, name, kScriptReadLimit, bytes) == kReadOk)
    file = std::move(bytes);
  model_.ListLocals(scriptName, file);
  PushRows();
}

void FormVariableList::Hide() {
  if (window_) window_->Hide();
}

void FormVariableList::EditRow(bool local, size_t row) {
  const VariableListModel::Which which = local ? VariableListModel::Which::Locals : VariableListModel::Which::Globals;
  const VariableListModel::Grid& grid = model_.grid(which);
  // The row comes from the window, so it is checked against the current names before it is used as
  // an index.
  if (!grid.enabled || row >= grid.names.size()) return;
  const auto value = model_.ValueOf(form_.script(), which, row);
  if (!value) return;
  const std::string caption = cp932::FromUtf8(grid.names[row]).value_or(std::string());
  // The earlier state is put back afterwards, so an engine that already stood still does not start
  // running through an edit.
  const bool running = form_.EngineRunning();
  form_.SetEngineRunning(false);
  const std::optional<std::string> reply = form_.platform().dialogs->AskText(caption, kEditPrompt, std::to_string(*value));
  // No reply leaves the value as it was.
  if (reply) model_.Edit(form_.script(), which, row, *reply);
  form_.SetEngineRunning(running);
  if (window_) window_->Refresh();
}

void FormVariableList::PushRows() {
  if (!window_) return;
  // A script name that cannot be converted to UTF-8 is passed on unconverted.
  window_->SetRows(platform::VariableGridView{model_.locals().enabled, model_.locals().names},
                   platform::VariableGridView{model_.globals().enabled, model_.globals().names},
                   cp932::ToUtf8(model_.scriptName()).value_or(model_.scriptName()));
}

}  // namespace zuk
