// The interpreter's calls into the main form's run control: the pass loop's
// flags, the waits of opcode 130 the form ends, handlers' routine scenes and
// the system variables the form keeps. Answered by the main form.
#pragma once

#include <cstdint>
#include <string>

namespace zuk {

class ZUKScript;

class ScriptRunHost {
 public:
  virtual ~ScriptRunHost() = default;
  virtual void SetEngineRunning(bool running) = 0;
  virtual bool EngineRunning() = 0;
  virtual void EndPlay() = 0;
  // Runs once before the first script call (the main form's first-scenario
  // preparation, which also calls ZUKScript::AllocScriptWorkBuffer); false
  // stops play.
  virtual bool PrepareFirstScenario() = 0;
  // Arms the wait timer whose tick ends a timed wait.
  virtual void StartWaitTimer(uint32_t milliseconds) = 0;
  virtual void ShowScriptWaitIcon() = 0;
  virtual void TickFrameAnimation() = 0;

  // Around handlers: the layout layer's scene is marked on entry and rolled
  // back when the handler leaves (a scenario loaded over it) or returns.
  virtual void EnterRoutineScene() = 0;
  virtual void LeaveRoutineScene() = 0;
  virtual void RestoreRoutineScene() = 0;

  // Waits of opcode 130 that the form ends; each gives the wait code.
  virtual int32_t AutoModeWait(bool force) = 0;
  virtual int32_t WaitButtonClick(ZUKScript& script, uint16_t destination) = 0;
  virtual int32_t WaitSeconds(uint16_t seconds) = 0;

  // System variables that live in other subsystems: reads of codes the
  // interpreter does not own, and the side effects of writes it stores.
  virtual int32_t ReadHostVariable(uint16_t code) = 0;
  // Called after a write of a code with a side effect (full screen, the
  // message window, volumes, layers ...); the result is the writer's result.
  virtual int32_t SystemVariableWritten(uint16_t code, int32_t stored) = 0;

  // Texts of the configuration record: the game title and short name.
  virtual std::string GameTitle() = 0;
  virtual std::string GameShortName() = 0;
};

}  // namespace zuk
