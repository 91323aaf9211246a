// Exceptions and small text helpers of the platform layer.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The base of every error the layer raises. The application's default
// error report shows Message() in a message box, and the program goes on.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A text that is not a number where one was required.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

std::string IntToStr(long long value);
// Decimal (optional blanks and sign) or hexadecimal after "$", "0x", "0X".
// Raises EConvertError ("'%s' is not a valid integer value").
int StrToInt(const std::string& text);
// The same without raising: false when the text is not a number.
bool TryStrToInt(const std::string& text, int& value);
// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Upper case of one character by the rules of the user's locale
// (Unicode-aware: a umlaut becomes its capital).
char32_t UpperChar(char32_t c);
// The mapping UpperChar uses: the C library's of "C.UTF-8" unless a
// backend whose C library maps otherwise sets its own (nullptr: back to
// that one).
void SetUpperCaseMapping(char32_t (*upper)(char32_t));

// UTF-8 helpers.
std::u32string Utf8ToU32(const std::string& utf8);
std::string U32ToUtf8(const std::u32string& text);
std::string U32ToUtf8(char32_t c);
// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(const std::string& utf8);
