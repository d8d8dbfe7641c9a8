// Text and memory helpers shared by the whole game program.
#pragma once

#include <cstddef>
#include <cstdint>

// Decimal text to a number. A leading '-' negates; every other character
// counts as a digit of value (c - '0') taken as an unsigned byte, and the
// sum wraps modulo 2^32. Stored settings rely on exactly this reading.
int32_t ParseDecimal(const char* text);

// The decimal text of a number into a buffer of at least FormatDecimalSize
// bytes, zero-terminated.
constexpr size_t FormatDecimalSize = 12;
void FormatDecimal(int32_t value, char* buffer);

// Copies count bytes between places that do not overlap.
void CopyBlock(void* to, const void* from, size_t count);
void ZeroBlock(void* to, size_t count);
