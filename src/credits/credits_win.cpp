#include "credits/credits_win.hpp"

#include <string>

#include "app/app_state.hpp"
#include "base/fatal_error.hpp"
#include "credits/credits_scene.hpp"
#include "plugins/plugin_host_win.hpp"
#include "settings/settings.hpp"
#include "settings/settings_win.hpp"
#include "skin/skin_win.hpp"

namespace {

constexpr const char* CreditsClass = "Credits";
constexpr int32_t SceneWidth = 230;
constexpr int32_t SceneHeight = 110;

// The layers' bitmap description: top-down rows, 8 bits, the scene's palette.
struct LayerBitmapInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[PaletteSize];
};
static_assert(sizeof(RGBQUAD) == sizeof(PaletteEntry));

HDC layerContexts[LayerCount];
HBITMAP layerBitmaps[LayerCount];
HDC frameContext;
HBITMAP FrameBitmap;
// Where a layer lives when its section could not be made: the scene then
// animates unseen rather than writing through a null pointer.
uint8_t spareLayers[LayerCount][LayerBytes];

// Reads exactly size bytes (in pieces a DWORD can count).
bool ReadWhole(HANDLE file, void* into, uint64_t size) {
  auto* bytes = static_cast<uint8_t*>(into);
  while (size > 0) {
    const DWORD piece = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD read = 0;
    if (!ReadFile(file, bytes, piece, &read, nullptr) || read != piece) return false;
    bytes += piece;
    size -= piece;
  }
  return true;
}

LayerBitmapInfo LayerDescription() {
  LayerBitmapInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = LayerWidth;
  info.header.biHeight = -static_cast<LONG>(LayerHeight);
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  info.header.biXPelsPerMeter = 100;
  info.header.biYPelsPerMeter = 100;
  info.header.biClrUsed = PaletteSize;
  info.header.biClrImportant = PaletteSize;
  for (int32_t i = 0; i < PaletteSize; ++i) {
    const PaletteEntry& entry = CreditsPalette[i];
    info.colours[i] = {entry.blue, entry.green, entry.red, entry.reserved};
  }
  return info;
}

VOID CALLBACK OnScrollTimer(HWND, UINT, UINT_PTR, DWORD) { StepScroll(); }
VOID CALLBACK OnNoiseTimer(HWND, UINT, UINT_PTR, DWORD) { FillNoise(); }
VOID CALLBACK OnDotsTimer(HWND, UINT, UINT_PTR, DWORD) { StepEdgeDots(); }
VOID CALLBACK OnFadeTimer(HWND, UINT, UINT_PTR id, DWORD) { FadeLayer(static_cast<uint32_t>(id)); }

void OpenScene(HWND window) {
  if (!fontLoaded) LoadCreditsFont();
  // The open count was raised before this thread started.
  LoadPointModel();
  CreateLayers(window);
  highScoreText = BuildHighScoreTable();
  StartSceneMusic();
  SetTimer(window, PictureTimer, PicturePeriodMs, nullptr);
  SetTimer(window, ScrollTimer, ScrollPeriodMs, OnScrollTimer);
  SetTimer(window, NoiseTimer, NoisePeriodMs, OnNoiseTimer);
  SetTimer(window, DotsTimer, DotsPeriodMs, OnDotsTimer);
  SetTimer(window, DotsFadeTimer, DotsFadePeriodMs, OnFadeTimer);
  SetTimer(window, ModelFadeTimer, ModelFadePeriodMs, OnFadeTimer);
  EnableWindow(mainWindow, FALSE);
}

void CloseScene(HWND window) {
  ReleaseLayers();
  ResetSceneForClosing();
  if (highScoreText != nullptr) HeapFree(GetProcessHeap(), 0, const_cast<char*>(highScoreText));
  highScoreText = nullptr;
  StopSceneMusic();
  startedMusic = false;
  EnableWindow(mainWindow, TRUE);
  // Only now may another scene start: it shares every piece of this one's
  // state, which has just been put back. Destroying the window touches none
  // of it (and can take a while on some systems).
  openCount -= 1;
  DestroyWindow(window);
}

void PaintScene(HWND window) {
  PAINTSTRUCT paint;
  HDC target = BeginPaint(window, &paint);
  ComposeFrame();
  BitBlt(target, 0, 0, LayerWidth, LayerHeight, frameContext, 0, 0, SRCCOPY);
  EndPaint(window, &paint);
}

}  // namespace

void OpenCreditsScene() {
  int32_t closed = 0;
  if (!openCount.compare_exchange_strong(closed, 1)) return;
  HANDLE thread = CreateThread(nullptr, 0, RunCreditsThread, nullptr, 0, nullptr);
  if (thread == nullptr) {
    openCount -= 1;
    return;
  }
  CloseHandle(thread);
}

DWORD WINAPI RunCreditsThread(LPVOID) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = CreditsWindowProc;
  windowClass.cbWndExtra = DLGWINDOWEXTRA;
  windowClass.hInstance = instanceHandle;
  // The program carries no resources under this id: the class ends up with
  // neither icon nor cursor.
  windowClass.hIcon = LoadIconA(instanceHandle, MAKEINTRESOURCEA(32512));
  windowClass.hCursor = LoadCursorA(instanceHandle, MAKEINTRESOURCEA(32512));
  windowClass.lpszClassName = CreditsClass;
  RegisterClassExA(&windowClass);  // already there from an earlier opening: fine

  RECT game{};
  GetWindowRect(mainWindow, &game);
  const ScenePlace place = CreditsWindowPlace(game.left, game.top, frameLayout.windowWidth, frameLayout.windowHeight);
  HWND window = CreateWindowExA(0, CreditsClass, nullptr, WS_POPUPWINDOW | WS_VISIBLE, place.left, place.top,
                                SceneWidth, SceneHeight, mainWindow, nullptr, instanceHandle, nullptr);
  if (window == nullptr) {
    openCount -= 1;
    return 0;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);

  MSG message;
  while (GetMessageA(&message, window, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

LRESULT CALLBACK CreditsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OpenScene(window);
      return 1;
    case WM_TIMER:
      InvalidateRect(window, nullptr, FALSE);
      return 1;
    case WM_PAINT:
      PaintScene(window);
      return 1;
    case WM_LBUTTONDOWN:
      PostMessageA(window, WM_CLOSE, 0, 0);
      return 1;
    case WM_CLOSE:
      CloseScene(window);
      return 1;
    case WM_CTLCOLORDLG:
      return reinterpret_cast<LRESULT>(BackgroundBrush);
    default:
      return DefDlgProcA(window, message, wParam, lParam);
  }
}

void LoadCreditsFont() {
  HANDLE file = OpenForReading(std::string(settings.SkinFolder) + "\\font.bin");
  if (file == INVALID_HANDLE_VALUE) FatalError(FatalCode::FontNotOpened);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart != static_cast<LONGLONG>(CreditsFontSize)) {
    FatalError(FatalCode::FontBadSize);
  }
  if (!ReadWhole(file, CreditsFont, CreditsFontSize)) FatalError(FatalCode::FontNotRead);
  CloseHandle(file);
  fontLoaded = true;
}

void LoadPointModel() {
  HANDLE file = OpenForReading(std::string(settings.SkinFolder) + "\\model.bin");
  if (file == INVALID_HANDLE_VALUE) FatalError(FatalCode::ModelNotOpened);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) FatalError(FatalCode::ModelNotRead);
  const uint64_t bytes = static_cast<uint64_t>(size.QuadPart);
  if (!IsPointModelSize(bytes)) FatalError(FatalCode::ModelBadSize);
  // A model too large to hold cannot be read either.
  void* block = bytes / sizeof(ModelPoint) <= 0xFFFFFFFFu ? AllocateModelBlock(bytes) : nullptr;
  if (block == nullptr) FatalError(FatalCode::ModelNotRead);
  if (!ReadWhole(file, block, bytes)) FatalError(FatalCode::ModelNotRead);
  CloseHandle(file);
  AdoptPointModel(block, bytes);
}

void CreateLayers(HWND window) {
  BuildPalette();
  const LayerBitmapInfo info = LayerDescription();
  HDC screen = GetDC(window);
  uint8_t* pixels[LayerCount];
  for (int32_t i = 0; i < LayerCount; ++i) {
    layerContexts[i] = CreateCompatibleDC(screen);
    void* bits = nullptr;
    layerBitmaps[i] = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                       nullptr, 0);
    if (layerBitmaps[i] == nullptr || bits == nullptr) {
      bits = spareLayers[i];
      ZeroMemory(bits, LayerBytes);
    }
    pixels[i] = static_cast<uint8_t*>(bits);
    SelectObject(layerContexts[i], layerBitmaps[i]);
  }
  AttachLayers(pixels[NoiseLayerIndex], pixels[TextLayerIndex], pixels[DotsLayerIndex], pixels[ModelLayerIndex]);
  frameContext = CreateCompatibleDC(screen);
  FrameBitmap = CreateCompatibleBitmap(screen, LayerWidth, LayerHeight);
  SelectObject(frameContext, FrameBitmap);
  ReleaseDC(window, screen);
  ResetSceneForOpening();
}

void ReleaseLayers() {
  GdiFlush();
  // A context goes before its bitmap, so no bitmap is deleted while selected.
  for (int32_t i = 0; i < LayerCount; ++i) {
    DeleteDC(layerContexts[i]);
    DeleteObject(layerBitmaps[i]);
    layerContexts[i] = nullptr;
    layerBitmaps[i] = nullptr;
  }
  DeleteDC(frameContext);
  DeleteObject(FrameBitmap);
  frameContext = nullptr;
  FrameBitmap = nullptr;
  AttachLayers(spareLayers[NoiseLayerIndex], spareLayers[TextLayerIndex], spareLayers[DotsLayerIndex],
               spareLayers[ModelLayerIndex]);
}

void ComposeFrame() {
  ComposeLayers();
  BitBlt(frameContext, 0, 0, LayerWidth, LayerHeight, layerContexts[NoiseLayerIndex], 0, 0, SRCCOPY);
  BitBlt(frameContext, 0, 0, LayerWidth, LayerHeight, layerContexts[TextLayerIndex], 0, 0, SRCPAINT);
  // The timers write the layers' bytes directly next; the copies must be done.
  GdiFlush();
}

void StartSceneMusic() {
  const int32_t status = GetMusicStatus();
  if (status == 0 || status == 2) {
    startedMusic = false;
    return;
  }
  const std::string path = std::string(settings.SkinFolder) + "\\music.xm";
  PlayMusicFile(path.c_str());
  startedMusic = true;
}

void StopSceneMusic() {
  if (startedMusic) StopMusic();
}
