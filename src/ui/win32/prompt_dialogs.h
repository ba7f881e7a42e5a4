#pragma once
// The installer's prompt dialogs, from the resources 5010 to 5014. Each is
// modal over the main window (or has no owner when there is none) and is
// centred over it; every caption and label comes from the question.
#include <windows.h>

#include "ui/front_end.h"

namespace vzn {

// owner: the main window, or null.
void ShowSignatureDialog(HWND owner, const Question& question);
// answer: a path buffer. False when declined.
bool AskPasswordDialog(HWND owner, PasswordKind kind, const TextQuestion& question, char* answer);
// answer: a path buffer holding the proposed folder; the user's text on return.
bool AskFolderDialog(HWND owner, const TextQuestion& question, char* answer);
// An OVERWRITE_CHOICE_*, or whatever else ended the dialog.
int AskOverwriteDialog(HWND owner, const OverwriteQuestion& question);

}  // namespace vzn
