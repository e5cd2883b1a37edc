// File names on Linux are bytes. Text from the system is decoded as UTF-8, a byte that
// is not valid UTF-8 kept as a character U+DC80..U+DCFF, so that it encodes back to the
// very same byte and names the same file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace vexlo::posix {

std::optional<std::string> EncodeName(std::wstring_view text);
std::wstring DecodeName(std::string_view bytes);

// For the system calls: a name that cannot be encoded names no file at all.
std::string NativeName(const std::wstring& path);

std::wstring ErrorText(int error);

// FileSystem::WhyOthersMayRename on a name as the system takes it (files_posix.cpp).
RenameRisk WhyOthersMayRename(const std::string& directory);
RenameRisk WhyOthersMayRedirect(const std::string& path);
// A conversion's output file, made new as `name` in `folder` (AT_FDCWD: where the program
// stands): only the user may read it until it takes the destination's place, so that what a
// private destination will hold is never readable by others meanwhile.
WriteOutcome MakeOutputFile(int folder, const std::string& name);
// Gives an output that takes the place of no earlier file the mode a new file of the user's
// gets (0666 less the umask).
void GiveNewFileMode(int folder, const std::string& name, const FileIdentity& made);
// FileSystem::HoldFolder on a name as the system takes it (held_folder_posix.cpp).
std::unique_ptr<HeldFolder> HoldFolder(const std::string& folder, std::wstring& reason);

// The text codec of Linux: names and the converter script in the names' own bytes.
class NameCodec final : public TextCodec {
public:
    std::optional<std::string> ToEightBit(std::wstring_view text) const override;
    std::wstring FromEightBit(std::string_view bytes) const override;
};

}  // namespace vexlo::posix
