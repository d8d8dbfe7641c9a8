#include "app/main_window_win.hpp"

#include <commctrl.h>

#include <atomic>
#include <string>

#include "base/ids.h"
#include "base/fatal_error.hpp"
#include "base/version.h"
#include "credits/credits_win.hpp"
#include "game/cell_buttons_win.hpp"
#include "game/game_platform_win.hpp"
#include "game/random.hpp"
#include "game/uncover.hpp"
#include "plugins/plugin_host_win.hpp"
#include "settings/settings.hpp"
#include "settings/settings_win.hpp"
#include "skin/skin_win.hpp"

namespace {

constexpr const char* MainWindowClass = "Quorbix";
constexpr const char* MainWindowTitle = "Quorbix " QUORBIX_VERSION;
constexpr DWORD MainWindowStyle = 0x90080840;  // popup, visible, system menu and the low bits 0x840

// The shell's own handles. Set on the user-interface thread before the
// threads that read them start.
HINSTANCE instanceHandle;
HWND mainWindow;
HMENU popupMenu;
HANDLE animationThread;
// The logo frame to show: 0 until the animation runs, then 1..logoFrames.
std::atomic<int32_t> logoFrame{0};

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
    case CommandCredits: OpenCreditsScene(mainWindow, instanceHandle); return;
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
  if (id == HotKeyCredits) OpenCreditsScene(mainWindow, instanceHandle);
  if (id == HotKeyNewField) NewField(window);
  if (id == HotKeyOptions && settings.optionsOpen == 0) OpenOptionsDialog(window);
}

// F1-F3 act only while the game is the application in front, so they are
// no system-wide hot keys (those take the keys from every other program,
// and one copy of the game from another). A keyboard hook on this thread
// sees exactly the keys the system hands this thread, which it does only
// while the main window or one of the game's dialogs or message boxes is
// active, whichever loop (the main one, a dialog's, a menu's) takes them;
// it works alike on Windows and under wine. Hot keys registered on
// activation and dropped on deactivation would not: activation is told per
// thread, so the scene's window, on a thread of its own, would drop them
// while the game is still in front. The scene's window forwards F2 itself.
HHOOK keyHook;

HotKeyId HotKeyFor(WPARAM key) {
  switch (key) {
    case VK_F1: return HotKeyCredits;
    case VK_F2: return HotKeyNewField;
    case VK_F3: return HotKeyOptions;
    default: return HotKeyNone;
  }
}

// The bare key only: with a modifier held the key is the focused window's.
bool ModifierHeld(LPARAM flags) {
  if ((HIWORD(flags) & KF_ALTDOWN) != 0) return true;
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN}) {
    if (GetKeyState(key) < 0) return true;
  }
  return false;
}

LRESULT CALLBACK HotKeyHook(int code, WPARAM key, LPARAM flags) {
  // Only a key being taken from the queue: a look that leaves it there
  // comes back as HC_ACTION when it is taken.
  const HotKeyId id = code == HC_ACTION ? HotKeyFor(key) : HotKeyNone;
  if (id == HotKeyNone || ModifierHeld(flags)) return CallNextHookEx(keyHook, code, key, flags);
  // Posted, as the system posts a hot key: the game acts from the loop,
  // never inside the hook. Like a hot key, the key itself reaches no window.
  if ((HIWORD(flags) & KF_UP) == 0) PostMessageA(mainWindow, WM_HOTKEY, static_cast<WPARAM>(id), 0);
  return 1;
}

void CALLBACK ClockTimerProc(HWND, UINT, UINT_PTR, DWORD) { ClockTick(game); }

HMENU BuildPopupMenu() {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, CommandCredits, "High Scores/Credits");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, CommandOptions, "Options");
  AppendMenuA(menu, MF_STRING, CommandSkin, "Skin");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, CommandLoadMusic, "Load music");
  AppendMenuA(menu, MF_STRING, CommandPause, "Pause");
  AppendMenuA(menu, MF_STRING, CommandStop, "Stop");
  return menu;
}

// Everything the game sets up before its first field, in this order: the
// settings name the skin folder and the field, the generator is seeded
// before any mine is laid, the skin sizes the window, and only then do the
// clock, the logo, the menu and the keys start.
void StartGame(HWND window) {
  mainWindow = window;
  InstallWin32GamePlatform(window);
  SetFatalErrorOwner(window);
  SetSettingsOwner(window);
  SetActiveWindow(window);
  DiscoverPlugins();
  LoadSettings();
  SeedRandom();
  FillTrackRequest();
  LoadSkin(window);
  UpdateLayout(window);
  SetTimer(window, ClockTimerId, 1000, ClockTimerProc);
  if (skin.skinMetrics.logoAnimated == 1) StartLogoAnimation();
  popupMenu = BuildPopupMenu();
  NewField(window);
  CreateThread(nullptr, 0, RepaintLoop, nullptr, 0, nullptr);
  // Only now: F1-F3 in the start-up skin chooser would act on a game with
  // no skin and no layout.
  keyHook = SetWindowsHookExA(WH_KEYBOARD, HotKeyHook, nullptr, GetCurrentThreadId());
}

void EndGame(HWND window) {
  if (keyHook != nullptr) UnhookWindowsHookEx(keyHook);
  ReleasePlugins();
  DeleteObject(skin.BackgroundBrush);
  DeleteObject(skin.FieldBrush);
  KillTimer(window, ClockTimerId);
  TerminateThread(animationThread, 0);
  DestroyMenu(popupMenu);
  PostQuitMessage(0);
}

}  // namespace

int RunGame(HINSTANCE instance) {
  instanceHandle = instance;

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
  PaintWholeWindow(mainWindow);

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
      StartGame(window);
      return 1;
    case WM_HOTKEY:
      HandleHotKey(window, wParam);
      return 1;
    case WM_COMMAND:
      HandleCommand(window, wParam);
      return 1;
    case WM_MOUSEMOVE:
      PointerOnFrame(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_ERASEBKGND:
      // The frame covers the whole window: a grey erase first would only
      // flash, and, the children unclipped, over the field too.
      if (FrameReady()) return 1;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      PaintFrame(window, logoFrame.load(std::memory_order_relaxed));
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // No caption: a press on the frame drags the window as if by one.
      PostMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
      return 1;
    case ChordRequest:
      if (wParam == ChordRequestTag) ChordCell(game, static_cast<int32_t>(lParam));
      return 1;
    case CellQueueRequest:
      RunCellQueue();
      return 1;
    case WM_DESTROY:
      EndGame(window);
      return 1;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

DWORD WINAPI RepaintLoop(LPVOID) {
  // The clock, the counter and the logo change by themselves; the window
  // asks for everything else it needs painted.
  for (;;) {
    RepaintFrameChanges(mainWindow, logoFrame.load(std::memory_order_relaxed));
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
  const int32_t frames = skin.skinMetrics.logoFrames >= 1 && skin.skinMetrics.logoFrames <= 0x7FFFFFFF
                             ? static_cast<int32_t>(skin.skinMetrics.logoFrames)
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
