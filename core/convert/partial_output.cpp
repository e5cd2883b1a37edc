#include "core/convert/partial_output.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "core/common/utf8.h"
#include "core/convert/job_paths.h"

namespace vexlo {
namespace {

// The longest name a folder holds on the usual file systems: 255 bytes on Linux, 255
// UTF-16 units on Windows. A name's UTF-8 bytes are never fewer than either count.
constexpr std::size_t kLongestName = 255;

bool FitsAsName(std::wstring_view name) { return NameBytes(name).size() <= kLongestName; }

// SHA-256 (FIPS 180-4) of `bytes`: a mark no one can make two names share.
std::array<std::uint32_t, 8> Sha256(const std::string& bytes) {
    static constexpr std::array<std::uint32_t, 64> kRound{
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    std::array<std::uint32_t, 8> h{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string message = bytes;
    message.push_back(static_cast<char>(0x80));
    while (message.size() % 64 != 56) message.push_back('\0');
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    for (int shift = 56; shift >= 0; shift -= 8) {
        message.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
    for (std::size_t block = 0; block < message.size(); block += 64) {
        std::array<std::uint32_t, 64> w{};
        for (std::size_t i = 0; i < 16; ++i) {
            for (std::size_t b = 0; b < 4; ++b) {
                w[i] = (w[i] << 8) | static_cast<unsigned char>(message[block + i * 4 + b]);
            }
        }
        for (std::size_t i = 16; i < 64; ++i) {
            const std::uint32_t s0 =
                std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 =
                std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::array<std::uint32_t, 8> v = h;
        for (std::size_t i = 0; i < 64; ++i) {
            const std::uint32_t s1 = std::rotr(v[4], 6) ^ std::rotr(v[4], 11) ^ std::rotr(v[4], 25);
            const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const std::uint32_t t1 = v[7] + s1 + choice + kRound[i] + w[i];
            const std::uint32_t s0 = std::rotr(v[0], 2) ^ std::rotr(v[0], 13) ^ std::rotr(v[0], 22);
            const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            v = {t1 + s0 + majority, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
        }
        for (std::size_t i = 0; i < 8; ++i) h[i] += v[i];
    }
    return h;
}

// The same for every run (a run killed outright leaves its partial output for the next one
// into that destination to find), and different for any two names: the first 128 bits of
// the SHA-256 of the name's bytes, in hexadecimal.
std::wstring NameHash(std::wstring_view name) {
    const std::array<std::uint32_t, 8> hash = Sha256(NameBytes(name));
    std::wstring text;
    for (std::size_t i = 0; i < 4; ++i) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            text.push_back(L"0123456789abcdef"[(hash[i] >> shift) & 0xF]);
        }
    }
    return text;
}

// A hidden name beside the destination: a dot, its name, then `suffix`.
std::wstring HiddenBeside(const std::wstring& destination, const wchar_t* suffix, HostStyle style) {
    const std::wstring name = NamePart(destination, style);
    // The folder as written, its separator included (DirectoryPart drops it).
    const std::wstring folder = destination.substr(0, destination.size() - name.size());
    std::wstring hidden = L"." + name + suffix;
    if (FitsAsName(hidden)) return folder + hidden;
    // A destination named near the limit: the beginning of its name and a mark of the whole.
    const std::wstring mark = L"~" + NameHash(name) + suffix;
    std::size_t kept = std::min(name.size(), kLongestName);
    do {
        hidden = L"." + name.substr(0, kept) + mark;
    } while (!FitsAsName(hidden) && kept-- > 0);
    // Never half of a UTF-16 pair, which no name may end with.
    if (kept > 0 && name[kept - 1] >= 0xD800 && name[kept - 1] < 0xDC00) {
        hidden = L"." + name.substr(0, kept - 1) + mark;
    }
    return folder + hidden;
}

}  // namespace

std::wstring PartialOutputPath(const std::wstring& destination, HostStyle style) {
    return HiddenBeside(destination, kPartialSuffix, style);
}

std::wstring SetAsidePath(const std::wstring& destination, HostStyle style) {
    return HiddenBeside(destination, kSetAsideSuffix, style);
}

}  // namespace vexlo
