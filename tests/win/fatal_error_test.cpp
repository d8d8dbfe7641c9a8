#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string SystemText(DWORD error) {
  char* text = nullptr;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0,
                 reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = text != nullptr ? text : "";
  LocalFree(text);
  return result;
}

std::string ProbePath() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of("\\/") + 1) + FATAL_PROBE_NAME;
}

struct EnumState {
  DWORD processId;
  HWND found;
};

// The "Error" box of the given process, if it is open yet.
HWND FindErrorBox(DWORD processId) {
  EnumState state{processId, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<EnumState*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        char title[64] = {};
        GetWindowTextA(window, title, sizeof title);
        if (owner == s->processId && std::string(title) == "Error") {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&state));
  return state.found;
}

struct Outcome {
  std::string text;
  DWORD exitCode = 0xFFFFFFFF;
};

// Runs the probe, reads its message box, presses OK and collects the exit code.
Outcome RunProbe(int code, DWORD lastError) {
  Outcome outcome;
  std::string commandLine = "\"" + ProbePath() + "\" " + std::to_string(code) + " " + std::to_string(lastError);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start " << commandLine;
    return outcome;
  }
  HWND box = nullptr;
  for (int waited = 0; box == nullptr && waited < 30000; waited += 50) {
    Sleep(50);
    box = FindErrorBox(process.dwProcessId);
  }
  if (box == nullptr) {
    ADD_FAILURE() << "no \"Error\" box from code " << code;
    TerminateProcess(process.hProcess, 0xDEAD);
  } else {
    char text[1024] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message text of a message box
    outcome.text = text;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }
  WaitForSingleObject(process.hProcess, 30000);
  GetExitCodeProcess(process.hProcess, &outcome.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return outcome;
}

struct FatalCase {
  int code;
  DWORD lastError;
  std::string expectedText;
};

TEST(FatalError, ShowsItsTextUnderErrorAndExitsWithTheCode) {
  const DWORD noText = 0x2000ABCD;  // a customer-defined value: the system has no text for it
  ASSERT_EQ(SystemText(noText), "");
  const FatalCase cases[] = {
      {7, ERROR_ACCESS_DENIED, "Can't find skin! err: 7"},
      {23, 0, "Bad model.bin loaded! err: 23"},
      {12, 0, SystemText(0)},
      {1, ERROR_FILE_NOT_FOUND, SystemText(ERROR_FILE_NOT_FOUND)},
      {13, noText, ""},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.code);
    const Outcome outcome = RunProbe(c.code, c.lastError);
    // The message box shows its text without the system text's line end.
    std::string expected = c.expectedText;
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
    std::string shown = outcome.text;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(outcome.exitCode, static_cast<DWORD>(c.code));
  }
}

}  // namespace
