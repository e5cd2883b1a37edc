/*
 * Decodes log bytes into wide characters one sequence at a time, or passes a byte through as the
 * character of its own value. The same two checks, on lead bytes and on continuation bytes, also
 * drive UnfinishedUtf8Tail. A caller can therefore tell a sequence cut short at the end of a chunk
 * from a broken one.
 */
#include "core/monitor/utf8.h"

#include <cstdint>

namespace vexlo {
namespace {

// With a 16-bit wchar_t, code points above U+FFFF become a surrogate pair: U+1F600 minus 0x10000
// is 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void AppendCodePoint(std::wstring& out, std::uint32_t cp) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
            return;
        }
    }
    out.push_back(static_cast<wchar_t>(cp));
}

// The number of continuation bytes a lead byte asks for, 0 for a byte that cannot lead.
int ContinuationCount(unsigned char lead) {
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and above would pass
    // U+10FFFF, so these return 0 here.
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return 0;
}

// Whether `byte` may follow `lead` at position `index` (1-based) of a sequence; the
// second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
bool ValidContinuation(unsigned char lead, int index, unsigned char byte) {
    if (byte < 0x80 || byte > 0xBF) return false;
    if (index != 1) return true;
    switch (lead) {
        case 0xE0:
            return byte >= 0xA0;
        case 0xED:
            return byte <= 0x9F;
        case 0xF0:
            return byte >= 0x90;
        case 0xF4:
            return byte <= 0x8F;
        default:
            return true;
    }
}

}  // namespace

void DecodeLogBytes(const char* bytes, std::size_t count, std::wstring& out) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    out.reserve(out.size() + count);
    std::size_t i = 0;
    while (i < count) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        const int need = ContinuationCount(b);
        // The last continuation byte sits at i + need, so that index must be below count; a
        // sequence cut off by the end of the input takes the single-byte path.
        bool valid = need > 0 && i + static_cast<std::size_t>(need) < count;
        for (int k = 1; valid && k <= need; ++k) valid = ValidContinuation(b, k, in[i + k]);
        if (!valid) {
            // Only the lead byte is given out here; the bytes after it are examined again, so a
            // valid sequence right behind a bad lead still decodes.
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        // 0x3F >> need keeps the lead's payload bits (0x1F, 0x0F or 0x07). For E2 82 AC: 0x2, then
        // (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
        std::uint32_t cp = b & (0x3F >> need);
        for (int k = 1; k <= need; ++k) cp = (cp << 6) | (in[i + k] & 0x3F);
        AppendCodePoint(out, cp);
        i += static_cast<std::size_t>(need) + 1;
    }
}

std::size_t UnfinishedUtf8Tail(const std::string& bytes) {
    const std::size_t size = bytes.size();
    // Looks back at most three bytes, skipping continuation bytes, for a lead. The tail counts
    // only if the lead asks for more bytes than follow it: C3 alone gives 1, and C3 A9 gives 0
    // because need 1 < back 2.
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto lead = static_cast<unsigned char>(bytes[size - back]);
        if (lead >= 0x80 && lead <= 0xBF) continue;  // a continuation byte: look further back
        const int need = ContinuationCount(lead);
        if (need == 0 || static_cast<std::size_t>(need) < back) return 0;
        for (std::size_t k = 1; k < back; ++k) {
            if (!ValidContinuation(lead, static_cast<int>(k),
                                   static_cast<unsigned char>(bytes[size - back + k]))) {
                return 0;
            }
        }
        return back;
    }
    return 0;
}

}  // namespace vexlo
