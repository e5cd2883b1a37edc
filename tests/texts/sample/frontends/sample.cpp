// What the check of spelled texts finds and passes over (tests/texts/sample_test.cmake runs
// it on this folder and compares what it says with findings.txt). Never compiled.
#include "Some Header With Words.h"

/* "A sentence in a block comment" */
// "A sentence in a line comment"
const char* kNarrow = "Two words";
const wchar_t* kWide = L"Copy";
const char8_t* kUtf8 = u8"utf8 sentence here";
const char* kRaw = R"x(Raw "quoted" words)x";
const char* kEscaped = "say \"Hello\"";
const wchar_t* kAccelerator = L"Select &All\tCtrl+A";
const int kThousand = 1'000;
const char kQuote = '"';
const char* kAfterQuote = "Still found";
const char* kAllowed = "Allowed Name";
const char* kSingle = "word";
const char* kIdentifier = "RichEdit20W";
const char* kPath = "/dev/null";
const char* kFormat = "%s: %s";
const char* kOption = "--out-dir";
const char* kEnvironment = "XDG_RUNTIME_DIR";
const char* kEscapes = "\x1bHello";
const char* kTerminal = "A\r\x1b[J";
