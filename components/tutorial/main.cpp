// demo32: the tutorial player of the sample installation. The viewer's
// Tutorial command and its home movie's "tutorial" button start it with one
// topic file of the program folder:
//
//   demo32.exe "<program folder>hlpart.dbd"
//
// It shows the topic (QVTopicFile.h) in a window until the reader closes it.
// Exit codes: 0 closed, 1 bad arguments, 2 the topic file cannot be read or
// is not a topic, 3 the window cannot be made.

#include <cstdio>
#include <string>
#include <utility>

#include "QVTopicFile.h"
#include "QVTutorialWindow.h"
#include "dialogs/msgbox.h"
#include "kernel/processapi.h"
#include "kernel/settings.h"
#include "kernel/winbase.h"
#include "user/winuser.h"

namespace {

// The file's bytes; false when it cannot be read or is too large.
bool ReadTopicFile(const char* path, std::string& text) {
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(f, nullptr);
  bool ok = size != INVALID_FILE_SIZE && size <= qv::tutorial::kMaxFileSize;
  if (ok) {
    text.resize(size);
    DWORD read = 0;
    ok = size == 0 || (ReadFile(f, text.data(), size, &read, nullptr) && read == size);
  }
  CloseHandle(f);
  return ok;
}

int Refuse(const std::string& message, int code) {
  std::fprintf(stderr, "demo32: %s\n", message.c_str());
  MessageBoxA(nullptr, message.c_str(), "Didacticiel", MB_OK | MB_ICONSTOP);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  qv::process::set_command_line(argc, argv);
  qv::settings::apply_clock_setting();
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo32 <topic file>.dbd\n");
    return 1;
  }
  std::string text;
  if (!ReadTopicFile(argv[1], text))
    return Refuse(std::string("Le fichier du didacticiel \xAB ") + argv[1] + " \xBB ne peut pas \xEAtre lu.", 2);
  qv::tutorial::Topic topic;
  qv::tutorial::TopicError error;
  if (!qv::tutorial::ParseTopic(text, topic, &error)) {
    std::string where = error.line ? " (ligne " + std::to_string(error.line) + ")" : std::string();
    return Refuse(std::string("Le fichier \xAB ") + argv[1] + " \xBB n'est pas un didacticiel" + where + " : " +
                      error.message + ".",
                  2);
  }
  qv::tutorial::TutorialWindow window(std::move(topic));
  window.SetQuitOnClose(true);
  if (!window.Create()) return Refuse("La fen\xEAtre du didacticiel ne peut pas \xEAtre cr\xE9\xE9" "e.", 3);
  ShowWindow(window.Handle(), SW_SHOW);
  UpdateWindow(window.Handle());
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
