/*
 * Sends each message to the sink if one is set, otherwise to the platform's own box.
 */
#include "ui/message_box.h"

namespace vzn {

static MessageSink messageSink = nullptr;

void ShowMessageBox(const char* text, const char* caption) {
  if (messageSink != nullptr)
    messageSink(text, caption);
  else
    ShowSystemMessageBox(text, caption);
}

void SetMessageSinkForTesting(MessageSink sink) { messageSink = sink; }

}  // namespace vzn
