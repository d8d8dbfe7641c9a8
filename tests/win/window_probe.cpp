// A helper for the end-to-end tests, run under wine beside the game:
//   window_probe text TITLE   prints the message text of the top-level window TITLE
//   window_probe close TITLE  asks the window TITLE to close
// Exits 1 when no such window exists.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HWND window = FindWindowA(nullptr, argv[2]);
  if (window == nullptr) return 1;
  if (std::strcmp(argv[1], "text") == 0) {
    char text[2048] = {};
    GetDlgItemTextA(window, 0xFFFF, text, sizeof text);  // a message box's text
    std::fputs(text, stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "close") == 0) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  return 2;
}
