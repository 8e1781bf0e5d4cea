// The screens as they have always been: 80 x 25 cells in the console's model, each answer
// read by the line editor at the cursor, every wait a wait for a key.
#ifndef ZELKORA_SCREENS_CELL_PRESENTATION_H_
#define ZELKORA_SCREENS_CELL_PRESENTATION_H_

#include "screens/presentation.h"

namespace zelkora {

class Console;

class CellPresentation final : public Presentation {
 public:
  explicit CellPresentation(Console& console) : console_(console) {}

  std::string AskToGoOn(const Coordinator& coordinator) override;
  void ShowSettingsFrame(const SetupState& state) override;
  std::string AskSetting(const PromptQuestion& question, std::string_view current) override;
  void EndSettingPass() override;
  void OpenDoorScreen(const SetupState& state) override;
  std::string AskDoor(const SetupState& state) override;
  std::string AskDoorDetail(std::string_view question) override;
  void EndDoorDetail() override;
  void DoorToggled(const SetupState& state, const CatalogueDoor& door) override;
  void RefuseAnswer(std::string_view answer) override;
  void ShowCompletion() override;

 protected:
  void EndAbandoned() override;
  void EndFinished() override;
  void EndReported(const Failure& failure) override;

 private:
  Console& console_;
};

}  // namespace zelkora

#endif  // ZELKORA_SCREENS_CELL_PRESENTATION_H_
