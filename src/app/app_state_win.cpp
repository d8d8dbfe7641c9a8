#include "app/app_state.hpp"

HINSTANCE instanceHandle = nullptr;
HWND mainWindow = nullptr;
