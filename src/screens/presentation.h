// How a run is shown and asked, apart from what it asks. The screens' logic (what each
// screen asks, the rules of each answer, what it stores, the ways out) lives in the screens'
// own files and drives one of these: the cells (the 80 x 25 screens in the console's cell
// model, cell_presentation.h) or plain lines in reading order, read a whole line at a time
// (plain_presentation.h). Given the same answers, both store the same lines and end alike.
#ifndef ZELKORA_SCREENS_PRESENTATION_H_
#define ZELKORA_SCREENS_PRESENTATION_H_

#include <exception>
#include <string>
#include <string_view>

namespace zelkora {

struct CatalogueDoor;
struct Coordinator;
struct Failure;
struct PromptQuestion;
struct SetupState;

class Presentation {
 public:
  virtual ~Presentation() = default;

  // Every Ask returns the answer as read, not upper-cased. The end of input, a break and a
  // failure leave them through the ways out below, never by returning.

  // The instruction screen with its question.
  virtual std::string AskToGoOn(const Coordinator& coordinator) = 0;

  // The settings screen's title and hints, once, before the first prompt.
  virtual void ShowSettingsFrame(const SetupState& state) = 0;
  // One prompt pass: the line's current value, then the question.
  virtual std::string AskSetting(const PromptQuestion& question, std::string_view current) = 0;
  // After every pass, stored or not.
  virtual void EndSettingPass() = 0;

  // The door screen, each time the driver runs it.
  virtual void OpenDoorScreen(const SetupState& state) = 0;
  // One pass of the door screen: the doors with their marks, the instructions, the question.
  virtual std::string AskDoor(const SetupState& state) = 0;
  // One of the two details of a door being added.
  virtual std::string AskDoorDetail(std::string_view question) = 0;
  // After the first detail, and after the door's line is stored.
  virtual void EndDoorDetail() = 0;
  // The door's line and mark changed (added or removed).
  virtual void DoorToggled(const SetupState& state, const CatalogueDoor& door) = 0;

  // The answer would not read back from VELTRANE.INI: nothing is stored, and the question
  // comes again.
  virtual void RefuseAnswer(std::string_view answer) = 0;

  // The completion screen and its wait.
  virtual void ShowCompletion() = 0;

  // The ways out, each ending the program (ProgramExit). Abandon: the run is given up at a
  // question, nothing written, status 0. Finish: the end of a complete run, status 0.
  // Report: the failure's report, status 255.
  [[noreturn]] void Abandon() {
    EndAbandoned();
    std::terminate();  // the ends throw; a call cannot devirtualise to see that
  }
  [[noreturn]] void Finish() {
    EndFinished();
    std::terminate();
  }
  [[noreturn]] void Report(const Failure& failure) {
    EndReported(failure);
    std::terminate();
  }

 protected:
  virtual void EndAbandoned() = 0;
  virtual void EndFinished() = 0;
  virtual void EndReported(const Failure& failure) = 0;
};

}  // namespace zelkora

#endif  // ZELKORA_SCREENS_PRESENTATION_H_
