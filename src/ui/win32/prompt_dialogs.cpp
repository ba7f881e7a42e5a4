/*
 * Runs the modal prompts. Each public function fills a DialogContext on its own stack and blocks
 * in RunDialog until the dialog's procedure ends it. The context's address arrives with
 * WM_INITDIALOG, where Open stores it in the dialog's user slot for later messages to fetch
 * through Context. The button's id passed to EndDialog comes back as RunDialog's result, while
 * typed text goes straight into the caller's answer buffer.
 */
#include "ui/win32/prompt_dialogs.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "sys/system_library_win32.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/window_placement.h"

namespace vzn {

namespace {

// The shell library's own icon, which replaces the question mark of the
// overwrite question where the library has it.
constexpr int SHELL_OVERWRITE_ICON = 146;

// What a dialog shows, over which window, and where its answer goes;
// reaches the procedure as the parameter of its opening.
struct DialogContext {
  HWND owner;
  // Untyped because the dialogs take different question structures; the procedure casts it back
  // through QuestionOf, so the caller must pair each procedure with the type it expects.
  const void* question;
  // Null for the dialogs that take no text.
  char* answer;
  HICON fileTypeIcon;  // destroyed with the dialog
};

// Returns the value given to EndDialog. If the dialog cannot be opened the result is -1 or 0,
// neither of which is IDOK, so the password and folder prompts report that as declined.
INT_PTR RunDialog(int id, DLGPROC procedure, DialogContext& context) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), context.owner, procedure,
                         reinterpret_cast<LPARAM>(&context));
}

// Keeps the context with the dialog and centres it over its owner.
DialogContext& Open(HWND dialog, LPARAM parameter) {
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  DialogContext& context = *reinterpret_cast<DialogContext*>(parameter);
  CentreWindow(dialog, context.owner);
  return context;
}

// Valid only once Open has run: a dialog receives some messages before WM_INITDIALOG, and the slot
// is still zero then. The procedures therefore test the message before they come here.
DialogContext& Context(HWND dialog) {
  return *reinterpret_cast<DialogContext*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

template <typename QuestionType>
const QuestionType& QuestionOf(const DialogContext& context) {
  return *static_cast<const QuestionType*>(context.question);
}

// The control only displays the icon; destroying it remains the business of whoever created it.
void SetIcon(HWND dialog, int control, HICON icon) {
  SendDlgItemMessageA(dialog, control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

// The field's text (at most ANSWER_CAPACITY characters) becomes the answer.
void TakeAnswer(HWND dialog, int field) {
  // The size counts the terminating null, so the answer buffer must hold at least ANSWER_CAPACITY
  // + 1 bytes.
  GetDlgItemTextA(dialog, field, Context(dialog).answer, ANSWER_CAPACITY + 1);
}

INT_PTR CALLBACK SignatureProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const Question& question = QuestionOf<Question>(Open(dialog, lParam));
    SetWindowTextA(dialog, question.caption);
    SetDlgItemTextA(dialog, IDOK, question.accept);
    SetDlgItemTextA(dialog, ID_SIGNATURE_TEXT, question.text);
    return FALSE;  // the focus stays where the platform puts it
  }
  // Escape and the close box arrive as IDCANCEL too. Either id just closes the dialog, as
  // ShowSignatureDialog ignores the result.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

void ShowTextQuestion(HWND dialog, LPARAM parameter, int textControl) {
  const TextQuestion& question = QuestionOf<TextQuestion>(Open(dialog, parameter));
  SetWindowTextA(dialog, question.caption);
  SetDlgItemTextA(dialog, IDOK, question.ok);
  SetDlgItemTextA(dialog, IDCANCEL, question.cancel);
  SetDlgItemTextA(dialog, textControl, question.text);
}

// One procedure for the dialogs that end with a line of text: OK takes the
// field, Cancel declines.
INT_PTR EndWithAnswer(HWND dialog, WPARAM wParam, int field) {
  if (LOWORD(wParam) == IDOK) {
    // The field is read while the dialog still exists. Cancel skips this, so the caller's buffer
    // then keeps what it held before.
    TakeAnswer(dialog, field);
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  // The edit field's own notifications also come as WM_COMMAND, with the field's id in the low
  // word, and are left to the default handling.
  return FALSE;
}

INT_PTR CALLBACK PasswordProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Has to come first: it calls Open, without which Context on the next line would find no
    // record.
    ShowTextQuestion(dialog, lParam, ID_PASSWORD_QUESTION);
    SetDlgItemTextA(dialog, ID_PASSWORD_LABEL, QuestionOf<TextQuestion>(Context(dialog)).label);
    // Limits typing to what TakeAnswer can copy, so an answer is not cut short when it is taken.
    SendDlgItemMessageA(dialog, ID_PASSWORD_FIELD, EM_LIMITTEXT, ANSWER_CAPACITY, 0);
    return TRUE;
  }
  return message == WM_COMMAND ? EndWithAnswer(dialog, wParam, ID_PASSWORD_FIELD) : FALSE;
}

INT_PTR CALLBACK FolderProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ShowTextQuestion(dialog, lParam, ID_VOLUME_REQUEST);
    // The buffer serves as input as well as output here, so it must hold a terminated string
    // before the dialog opens.
    SetDlgItemTextA(dialog, ID_VOLUME_FOLDER, Context(dialog).answer);
    SendDlgItemMessageA(dialog, ID_VOLUME_FOLDER, EM_LIMITTEXT, ANSWER_CAPACITY, 0);
    return TRUE;
  }
  return message == WM_COMMAND ? EndWithAnswer(dialog, wParam, ID_VOLUME_FOLDER) : FALSE;
}

// The icon of the file's type, found by its name alone (the file is not read).
HICON FileTypeIcon(const char* fileName) {
  SHFILEINFOA info = {};
  if (SHGetFileInfoA(fileName, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES) == 0)
    return nullptr;
  return info.hIcon;
}

void ShowShellOverwriteIcon(HWND dialog) {
  const HMODULE shell = LoadSystemLibrary("shell32.dll");
  if (shell == nullptr) return;
  // LoadIconA yields a shared icon, which is not to be destroyed, unlike the one from
  // FileTypeIcon.
  const HICON icon = LoadIconA(shell, MAKEINTRESOURCEA(SHELL_OVERWRITE_ICON));
  if (icon != nullptr) SetIcon(dialog, ID_OVERWRITE_ICON, icon);
  FreeLibrary(shell);
}

void ShowOverwriteQuestion(HWND dialog, LPARAM parameter) {
  DialogContext& context = Open(dialog, parameter);
  const OverwriteQuestion& question = QuestionOf<OverwriteQuestion>(context);
  SetWindowTextA(dialog, question.caption);
  SetDlgItemTextA(dialog, IDOK, question.replace);
  SetDlgItemTextA(dialog, ID_OVERWRITE_KEEP, question.keep);
  SetDlgItemTextA(dialog, IDCANCEL, question.cancel);
  SetDlgItemTextA(dialog, ID_OVERWRITE_ALL, question.replaceAll);
  SetDlgItemTextA(dialog, ID_OVERWRITE_EXISTING_LINE, question.existingLine);
  SetDlgItemTextA(dialog, ID_OVERWRITE_NEW_LINE, question.newLine);
  // Kept in the context so that AskOverwriteDialog can destroy it later. Both controls show this
  // one handle, so it is destroyed once; if there is none, they stay as the dialog template made
  // them.
  context.fileTypeIcon = FileTypeIcon(question.fileName);
  if (context.fileTypeIcon != nullptr) {
    SetIcon(dialog, ID_OVERWRITE_EXISTING_ICON, context.fileTypeIcon);
    SetIcon(dialog, ID_OVERWRITE_NEW_ICON, context.fileTypeIcon);
  }
  SetDlgItemTextA(dialog, ID_OVERWRITE_HEADLINE, question.headline);
  SetDlgItemTextA(dialog, ID_OVERWRITE_EXISTING_DETAILS, question.existingDetails);
  SetDlgItemTextA(dialog, ID_OVERWRITE_NEW_DETAILS, question.newDetails);
  ShowShellOverwriteIcon(dialog);
}

INT_PTR CALLBACK OverwriteProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ShowOverwriteQuestion(dialog, lParam);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  // The id of the pressed button is itself the answer, so the OVERWRITE_CHOICE_* values must agree
  // with the button ids in the dialog resource.
  if (id != OVERWRITE_CHOICE_REPLACE && id != OVERWRITE_CHOICE_REPLACE_ALL && id != OVERWRITE_CHOICE_KEEP &&
      id != OVERWRITE_CHOICE_CANCEL)
    return FALSE;
  EndDialog(dialog, id);
  return TRUE;
}

}  // namespace

void ShowSignatureDialog(HWND owner, const Question& question) {
  DialogContext context = {owner, &question, nullptr, nullptr};
  RunDialog(DIALOG_SIGNATURE, SignatureProcedure, context);
}

bool AskPasswordDialog(HWND owner, PasswordKind kind, const TextQuestion& question, char* answer) {
  DialogContext context = {owner, &question, answer, nullptr};
  // Both templates run under PasswordProcedure, so they must use the same ids for the question,
  // label and field.
  const int id = kind == PasswordKind::File ? DIALOG_FILE_PASSWORD : DIALOG_DIRECTORY_PASSWORD;
  return RunDialog(id, PasswordProcedure, context) == IDOK;
}

bool AskFolderDialog(HWND owner, const TextQuestion& question, char* answer) {
  DialogContext context = {owner, &question, answer, nullptr};
  return RunDialog(DIALOG_NEXT_VOLUME, FolderProcedure, context) == IDOK;
}

int AskOverwriteDialog(HWND owner, const OverwriteQuestion& question) {
  DialogContext context = {owner, &question, nullptr, nullptr};
  const INT_PTR choice = RunDialog(DIALOG_OVERWRITE, OverwriteProcedure, context);
  // RunDialog returns only after the dialog is gone, so no control still shows the icon.
  if (context.fileTypeIcon != nullptr) DestroyIcon(context.fileTypeIcon);
  return static_cast<int>(choice);
}

}  // namespace vzn
