#include "base/text.hpp"

#include <cstring>

int32_t ParseDecimal(const char* text) {
  bool negative = false;
  if (*text == '-') {
    negative = true;
    ++text;
  }
  uint32_t accumulator = 0;
  for (; *text != '\0'; ++text) {
    const uint8_t digit = static_cast<uint8_t>(static_cast<uint8_t>(*text) - '0');
    accumulator = 10u * accumulator + digit;
  }
  return static_cast<int32_t>(negative ? 0u - accumulator : accumulator);
}

void FormatDecimal(int32_t value, char* buffer) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *buffer++ = '-';
    magnitude = 0u - magnitude;
  }
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  while (count > 0) *buffer++ = digits[--count];
  *buffer = '\0';
}

void CopyBlock(void* to, const void* from, size_t count) { std::memcpy(to, from, count); }

void ZeroBlock(void* to, size_t count) { std::memset(to, 0, count); }
