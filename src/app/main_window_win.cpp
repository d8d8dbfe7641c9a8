#include "app/main_window_win.hpp"

#include <commctrl.h>

#include <atomic>
#include <string>

#include "app/app_state.hpp"
#include "base/ids.h"
#include "base/fatal_error.hpp"
#include "credits/credits_win.hpp"
#include "game/cell_buttons_win.hpp"
#include "game/game_platform_win.hpp"
#include "game/uncover.hpp"
#include "plugins/plugin_host_win.hpp"
#include "settings/settings_win.hpp"
#include "skin/skin_win.hpp"

namespace {

constexpr const char* MainWindowClass = "Quorbix";
constexpr const char* MainWindowTitle = "Quorbix 1.5.7";
constexpr DWORD MainWindowStyle = 0x90080840;  // popup, visible, system menu and the low bits 0x840


// How long start-up waits for its warm-up chooser to open.
constexpr DWORD ChooserWaitLimitMs = 5000;

HANDLE animationThread;
std::atomic<int32_t> logoFrame{0};

void WarmUpChooser() {
  CreateThread(nullptr, 0, StartupChooserThread, nullptr, 0, nullptr);
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ChooserWaitLimitMs) {
    if (HWND chooser = FindWindowA(nullptr, "Select skin..")) {
      SendMessageA(chooser, WM_CLOSE, 0, 0);
      return;
    }
    Sleep(5);
  }
}

void OpenPopupMenu(HWND window) {
  POINT pointer;
  GetCursorPos(&pointer);
  UpdateMusicMenu(popupMenu);
  TrackPopupMenu(popupMenu, 0, pointer.x, pointer.y, 0, window, nullptr);
}

void ChooseMusic(HWND window) {
  std::string path;
  if (ChooseFile(window, "Select Music..", "all", ChooserMode::Music, &path) != 0) LoadMusic(path.c_str());
}

void HandleCommand(HWND window, WPARAM command) {
  // The whole parameter is compared: only the click notification (code 0) counts.
  switch (command) {
    case MenuButtonId: OpenPopupMenu(window); return;
    case MinimizeButtonId: ShowWindow(window, SW_MINIMIZE); return;
    case CloseButtonId: PostMessageA(window, WM_CLOSE, 0, 0); return;
    case NewGameButtonId: NewField(window); return;
    // The scene disables this window, so the menu cannot ask twice; a
    // forged command still finds the scene open and does nothing.
    case CommandCredits: OpenCreditsScene(); return;
    case CommandOptions: OpenOptionsDialog(window); return;
    case CommandSkin: ChooseFile(window, "Select skin..", "skin.dat", ChooserMode::Skin, nullptr); return;
    case CommandLoadMusic: ChooseMusic(window); return;
    case CommandPause: ToggleMusicPause(); return;
    case CommandStop: StopMusic(); return;
    default: break;
  }
  if (command >= FirstCellId && command <= 9999) UncoverCell(game, static_cast<int32_t>(LOWORD(command)));
}

void HandleHotKey(HWND window, WPARAM id) {
  if (id == HotKeyCredits) OpenCreditsScene();
  if (id == HotKeyNewField) NewField(window);
  if (id == HotKeyOptions && optionsOpen == 0) OpenOptionsDialog(window);
}

void CreateMainWindowContents(HWND window) {
  mainWindow = window;
  InstallWin32GamePlatform(window);
  SetFatalErrorOwner(window);
  RegisterHotKey(window, HotKeyCredits, 0, VK_F1);
  RegisterHotKey(window, HotKeyNewField, 0, VK_F2);
  RegisterHotKey(window, HotKeyOptions, 0, VK_F3);
  SetActiveWindow(window);
  DiscoverPlugins();
  LoadSkin(window);
  NewField(window);
  CreateThread(nullptr, 0, RepaintLoop, nullptr, 0, nullptr);
}

void DestroyMainWindowContents(HWND window) {
  ReleasePlugins();
  DeleteObject(BackgroundBrush);
  DeleteObject(FieldBrush);
  KillTimer(window, ClockTimerId);
  TerminateThread(animationThread, 0);
  DestroyMenu(popupMenu);
  PostQuitMessage(0);
}

}  // namespace

int32_t LogoFrameNow() { return logoFrame.load(std::memory_order_relaxed); }

int RunGame(HINSTANCE instance) {
  WarmUpChooser();

  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_GRAYTEXT + 1));
  windowClass.lpszClassName = MainWindowClass;
  RegisterClassExA(&windowClass);

  HWND window = CreateWindowExA(0, MainWindowClass, MainWindowTitle, MainWindowStyle, 0, 0, 50, 50, nullptr, nullptr,
                                instance, nullptr);
  if (window == nullptr) FatalError(FatalCode::MainWindowNotCreated);
  ShowWindow(mainWindow, SW_RESTORE);
  UpdateWindow(mainWindow);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateMainWindowContents(window);
      return 1;
    case WM_HOTKEY:
      HandleHotKey(window, wParam);
      return 1;
    case WM_COMMAND:
      HandleCommand(window, wParam);
      return 1;
    case WM_LBUTTONDOWN:
      // No caption: a press on the frame drags the window as if by one.
      PostMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
      return 1;
    case ChordRequest:
      if (wParam == ChordRequestTag) ChordCell(game, static_cast<int32_t>(lParam));
      return 1;
    case WM_DESTROY:
      DestroyMainWindowContents(window);
      return 1;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

DWORD WINAPI RepaintLoop(LPVOID) {
  for (;;) {
    PaintFrame(mainWindow);
    Sleep(100);
  }
}

void StartLogoAnimation() {
  animationThread = CreateThread(nullptr, 0, LogoAnimationLoop, nullptr, 0, nullptr);
  SetThreadPriority(animationThread, THREAD_PRIORITY_HIGHEST);
  SetThreadPriorityBoost(animationThread, TRUE);
}

DWORD WINAPI LogoAnimationLoop(LPVOID) {
  // A skin that asks for animation with no frames keeps showing frame 1.
  const int32_t frames = skinMetrics.logoFrames >= 1 && skinMetrics.logoFrames <= 0x7FFFFFFF
                             ? static_cast<int32_t>(skinMetrics.logoFrames)
                             : 1;
  for (;;) {
    logoFrame = 1;
    for (int32_t i = 1; i < frames; ++i) {
      Sleep(200);
      logoFrame += 1;
    }
    Sleep(200);
  }
}
