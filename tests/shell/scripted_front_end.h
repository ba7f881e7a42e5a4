#pragma once
// A front end that answers from scripts and records what it was shown, in
// place of the platform's in a test's installation.
#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "fs/file.h"
#include "ui/front_end.h"

namespace vzn::testing {

class ScriptedFrontEnd final : public FrontEnd {
 public:
  enum class Action { Install, Cancel, Info };

  ScriptedFrontEnd() = default;
  ScriptedFrontEnd(const ScriptedFrontEnd&) = delete;
  ScriptedFrontEnd& operator=(const ScriptedFrontEnd&) = delete;

  // What the user does in the main window, in turn; a Cancel that does not
  // close it goes on to the next action. Used up: the window closes.
  std::vector<Action> actions = {Action::Install};
  bool startPromptAnswer = true;
  bool confirmCancelAnswer = true;
  std::deque<std::string> passwords;  // declined when used up
  std::deque<std::string> folders;    // declined when used up
  std::deque<int> overwriteChoices;   // the existing file is kept when used up
  // Called at every pump with the pump's number (from 1).
  std::function<void(int)> onPump;

  // What was shown, one line per call: "kind: text".
  std::vector<std::string> shown;
  std::vector<OverwriteQuestion> overwriteQuestions;
  std::vector<std::string> overwriteDetails;  // existing and new details of each question
  std::vector<std::string> proposedFolders;
  std::vector<int32_t> percents;
  int pumps = 0;

  std::vector<std::string> Shown(const std::string& kind) const {
    std::vector<std::string> texts;
    for (const std::string& line : shown)
      if (line.compare(0, kind.size() + 2, kind + ": ") == 0) texts.push_back(line.substr(kind.size() + 2));
    return texts;
  }

  void RunMainWindow(const MainWindowTexts& texts, WindowEvents& events) override {
    events_ = &events;
    shown.push_back(std::string("window: ") + texts.title + " | " + texts.welcome + " | " +
                    texts.install + " " + texts.cancel + " " + texts.info);
    if (events.Opened()) {
      for (Action action : actions) {
        if (action == Action::Install) {
          events.Install();
          break;
        }
        if (action == Action::Info) events.Info();
        if (action == Action::Cancel && events.Cancel()) break;
      }
    }
    events_ = nullptr;
  }
  bool AskStartPrompt(const Question& question, int32_t style) override {
    shown.push_back(std::string("start prompt: ") + question.caption + " | " + question.text + " | " +
                    question.accept + " " + (question.decline != nullptr ? question.decline : "-") +
                    " | " + std::to_string(style));
    return startPromptAnswer;
  }
  void ShowInformation(const char* caption, const char* text) override {
    shown.push_back(std::string("information: ") + caption + " | " + text);
  }
  void ShowSignature(const Question& question) override {
    shown.push_back(std::string("signature: ") + question.caption + " | " + question.text);
  }
  bool ConfirmCancel(const Question& question) override {
    shown.push_back(std::string("confirm: ") + question.caption + " | " + question.text);
    return confirmCancelAnswer;
  }
  int AskOverwrite(const OverwriteQuestion& question) override {
    overwriteQuestions.push_back(question);
    overwriteDetails.push_back(std::string(question.existingDetails) + " | " + question.newDetails);
    shown.push_back(std::string("overwrite: ") + question.headline);
    if (overwriteChoices.empty()) return OVERWRITE_CHOICE_KEEP;
    const int choice = overwriteChoices.front();
    overwriteChoices.pop_front();
    return choice;
  }
  bool AskPassword(PasswordKind kind, const TextQuestion& question, char* answer) override {
    shown.push_back(std::string(kind == PasswordKind::File ? "password: " : "directory password: ") +
                    question.text);
    return Answer(passwords, answer);
  }
  bool AskFolder(const TextQuestion& question, char* answer) override {
    shown.push_back(std::string("folder: ") + question.text);
    proposedFolders.push_back(answer);
    return Answer(folders, answer);
  }
  void BeginProgress() override { shown.push_back("progress: begin"); }
  void ShowProgress(const char* entryName, int32_t percent) override {
    if (percent == 0) shown.push_back(std::string("progress: ") + entryName);
    percents.push_back(percent);
  }
  void EndProgress() override { shown.push_back("progress: end"); }
  void PumpMessages() override {
    ++pumps;
    if (onPump) onPump(pumps);
  }

  // The main window's Cancel, as the user would press it while the run is busy.
  bool PressCancel() { return events_ != nullptr && events_->Cancel(); }

 private:
  static bool Answer(std::deque<std::string>& script, char* answer) {
    if (script.empty()) return false;
    const std::string text = script.front().substr(0, PATH_CAPACITY);
    script.pop_front();
    std::copy(text.begin(), text.end(), answer);
    answer[text.size()] = '\0';
    return true;
  }

  WindowEvents* events_ = nullptr;
};

}  // namespace vzn::testing
