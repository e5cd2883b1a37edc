#include <cstring>

#include "platform/posix/native_name.h"
#include "platform/text_codec.h"

namespace vexlo::posix {
namespace {

constexpr std::uint32_t kEscapeBase = 0xDC00;

bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

}  // namespace

std::optional<std::string> EncodeName(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        // A wide character is a code point here, never a signed byte.
        const auto cp = static_cast<std::uint32_t>(wc);  // NOLINT(bugprone-signed-char-misuse)
        if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF) {
            out.push_back(static_cast<char>(cp - kEscapeBase));
        } else if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            return std::nullopt;
        } else if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::wstring DecodeName(std::string_view bytes) {
    std::wstring out;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = in[i];
        int need = 0;
        std::uint32_t cp = 0;
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF)
            need = 1, cp = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF)
            need = 2, cp = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF4)
            need = 3, cp = b & 0x07;
        bool ok = need > 0 && i + static_cast<std::size_t>(need) < n;
        for (int k = 1; ok && k <= need; ++k) {
            ok = IsContinuation(in[i + k]);
            if (ok) cp = (cp << 6) | (in[i + k] & 0x3F);
        }
        const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= minimum[need] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!ok) {
            out.push_back(static_cast<wchar_t>(kEscapeBase + b));
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += static_cast<std::size_t>(need) + 1;
    }
    return out;
}

std::string NativeName(const std::wstring& path) {
    auto name = EncodeName(path);
    return name ? *name : std::string();
}

std::wstring ErrorText(int error) { return DecodeName(std::strerror(error)); }

}  // namespace vexlo::posix
