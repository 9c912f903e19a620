// The main form's variable-list window: made at start when the game runs
// from loose files, switched on and off by Pause, refreshed after every
// command while on. A click on a row asks for the new value while the engine
// stands still.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/input_host.h"
#include "app/variable_list.h"
#include "platform/variable_list_window.h"

namespace zuk {

class TEngineMainForm;

class FormVariableList final : public InputVariableListHost {
 public:
  // `window` may be absent: the listing is then reported as not available.
  FormVariableList(TEngineMainForm& form, platform::VariableListWindow* window);
  ~FormVariableList();
  FormVariableList(const FormVariableList&) = delete;
  FormVariableList& operator=(const FormVariableList&) = delete;

  // The global rows from the game folder's "valuetable.vtb".
  void ListGlobalVariables();
  // After a command while the listing is on: shows the window, lists the
  // locals again when the script changed, and has the values drawn anew.
  // `nameSerial`: the interpreter's count of namings; the name is compared
  // only when it moved.
  void Refresh(std::string_view scriptName, uint32_t nameSerial) {
    // The common case, after every command: shown, the same script.
    if (window_ && nameSerial_ == nameSerial && window_->shown()) window_->Refresh();
    else RefreshListing(scriptName, nameSerial);
  }
  void Hide();
  void HideVariableList() override { Hide(); }
  // Asks for a row's new value (the engine paused meanwhile) and sets it.
  void EditRow(bool local, size_t row);

  const VariableListModel& model() const { return model_; }

 private:
  void PushRows();
  void RefreshListing(std::string_view scriptName, uint32_t nameSerial);
  // The locals of `scriptName` from its file, read once per change.
  void ListLocals(std::string_view scriptName);

  TEngineMainForm& form_;
  platform::VariableListWindow* window_;
  VariableListModel model_;
  std::optional<uint32_t> nameSerial_;  // none: nothing listed yet
};

}  // namespace zuk
