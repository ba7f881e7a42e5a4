/*
 * Supplies the answers given when nobody is asked: install once opened, decline, keep the existing
 * file. QuietFrontEnd overrides nothing and so behaves exactly like this base class.
 * ChooseFrontEnd returns it for silent runs and wherever the platform has no front end to offer.
 */
#include "ui/front_end.h"

namespace vzn {

namespace {

class QuietFrontEnd final : public FrontEnd {};

QuietFrontEnd quietFrontEnd;

}  // namespace

void FrontEnd::RunMainWindow(const MainWindowTexts&, WindowEvents& events) {
  if (events.Opened()) events.Install();
}

bool FrontEnd::AskStartPrompt(const Question& question, int32_t) { return question.decline == nullptr; }

void FrontEnd::ShowInformation(const char*, const char*) {}

void FrontEnd::ShowSignature(const Question&) {}

bool FrontEnd::ConfirmCancel(const Question&) { return false; }

int FrontEnd::AskOverwrite(const OverwriteQuestion&) { return OVERWRITE_CHOICE_KEEP; }

bool FrontEnd::AskPassword(PasswordKind, const TextQuestion&, char*) { return false; }

bool FrontEnd::AskFolder(const TextQuestion&, char*) { return false; }

void FrontEnd::BeginProgress() {}

void FrontEnd::ShowProgress(const char*, int32_t) {}

void FrontEnd::EndProgress() {}

void FrontEnd::SetupStarting() {}

void FrontEnd::PumpMessages() {}

FrontEnd& ChooseFrontEnd(bool silent) {
  // A silent run does not even call PlatformFrontEnd, so on a console the terminal is not opened.
  FrontEnd* platform = silent ? nullptr : PlatformFrontEnd();
  return platform != nullptr ? *platform : quietFrontEnd;
}

}  // namespace vzn
